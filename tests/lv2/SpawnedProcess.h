#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A program started by a test, ended when it goes out of scope: SIGTERM first, so that a JACK
// server or client cleans up after itself, then SIGKILL if it has not ended within a few seconds.
// Its standard input is an open pipe (console hosts read commands from it until it closes); its
// output goes to a log file.
class SpawnedProcess
{
public:
    SpawnedProcess (const std::vector<std::string>& arguments, const std::string& logFile);
    ~SpawnedProcess();

    SpawnedProcess (const SpawnedProcess&) = delete;
    SpawnedProcess& operator= (const SpawnedProcess&) = delete;

    bool isRunning();

    // Waits up to `seconds` for the program to end by itself; its exit status, or -1.
    int waitForExit (double seconds);

    void terminate();

    // Sends it a signal (SIGUSR1, say) while it runs; false if it has already ended.
    bool sendSignal (int signalNumber);

private:
    pid_t pid = -1;
    int stdinPipe = -1;
    int status = -1;
};

// Runs a program to completion (at most `seconds`) and returns its exit status, or -1.
int runProgram (const std::vector<std::string>& arguments, double seconds, const std::string& logFile = "/dev/null");
