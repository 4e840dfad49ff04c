#pragma once

// Files of a test suite that starts hosts and servers: a folder of its own for their logs and
// recordings, and the recordings read back.

#include <juce_audio_formats/juce_audio_formats.h>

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

// A WAV file's samples; no channels if it cannot be read.
inline juce::AudioBuffer<float> readWavFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
