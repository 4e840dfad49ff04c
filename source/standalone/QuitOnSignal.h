#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

// Turns SIGTERM and SIGINT into a call on the message thread, so that a desktop session, a
// terminal's Ctrl+C or `kill` stop the app the way its close button does: state saved, exit
// status 0. (Left alone, SIGTERM ends the process on the spot and the framework's own SIGINT
// handler quits without saving the plug-in's state.)
//
// The handler only writes a byte into a pipe that the message loop watches; that wakes the loop
// whichever thread the signal lands on.
class QuitOnSignal final
{
public:
    explicit QuitOnSignal (std::function<void()> onQuitRequested);
    ~QuitOnSignal();

private:
    std::function<void()> onQuit;
    int pipeEnds[2] { -1, -1 };
    struct sigaction previousTerm {}, previousInt {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitOnSignal)
};
