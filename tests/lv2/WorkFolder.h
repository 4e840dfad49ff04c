#pragma once

// A folder of its own for a test suite that starts hosts and servers, for their logs and
// recordings.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

// <temporary folder>/<prefix><process id>, created.
inline juce::File makeWorkFolder (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + juce::String (getpid()));
    folder.createDirectory();
    return folder;
}

// For a suite's tear-down: the logs and recordings stay for a look when the suite failed.
inline void removeWorkFolderUnlessFailed (const juce::File& folder)
{
    if (const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite(); suite != nullptr && suite->Failed())
        std::printf ("kept %s\n", folder.getFullPathName().toRawUTF8());
    else
        folder.deleteRecursively();
}
