/*
 * Starts a program with posix_spawnp, its standard input the read end of a pipe whose write end
 * this object keeps, and its output and errors appended to a log file. isRunning reaps the child
 * without blocking and keeps the status that waitForExit decodes. terminate sends SIGTERM, then
 * SIGKILL after five seconds, and the destructor calls it.
 */
#include "SpawnedProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

SpawnedProcess::SpawnedProcess (const std::vector<std::string>& arguments, const std::string& logFile)
{
    int fds[2];
    if (pipe (fds) != 0)
        throw std::runtime_error ("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[0], STDIN_FILENO);
    // The child must not hold the write end, or its input would never reach end of file once this
    // object closes its copy.
    posix_spawn_file_actions_addclose (&actions, fds[1]);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // This runs after the open above, so errors land in the same log.
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    const auto result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (fds[0]);
    stdinPipe = fds[1];

    if (result != 0)
    {
        close (stdinPipe);
        throw std::runtime_error ("could not start " + arguments.front());
    }
}

SpawnedProcess::~SpawnedProcess()
{
    terminate();
    close (stdinPipe);
}

bool SpawnedProcess::isRunning()
{
    if (pid <= 0)
        return false;

    // Once reaped, pid becomes -1, so later calls neither wait again nor signal a reused id.
    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }

    return true;
}

int SpawnedProcess::waitForExit (double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

    while (isRunning())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // A child ended by a signal has no exit code, so it reports -1, as a timeout does.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

void SpawnedProcess::terminate()
{
    if (! isRunning())
        return;

    kill (pid, SIGTERM);

    if (waitForExit (5.0) == -1 && isRunning())
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        pid = -1;
    }
}

bool SpawnedProcess::sendSignal (int signalNumber)
{
    return isRunning() && kill (pid, signalNumber) == 0;
}

int runProgram (const std::vector<std::string>& arguments, double seconds, const std::string& logFile)
{
    // On timeout the destructor ends the program before -1 is returned.
    SpawnedProcess process (arguments, logFile);
    return process.waitForExit (seconds);
}
