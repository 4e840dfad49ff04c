// The built LV2 bundle in Debian's batch hosts, which offer it no host features and set its knobs
// as control ports: lv2file (-p symbol:value) and GStreamer's lv2 element (a property per port).
// Each renders a spoken take into a file that must equal qrv-render's output with the same
// settings, sample for sample. A host that is not installed is skipped with a message.

#include "SpawnedProcess.h"
#include "SpokenTake.h"
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
juce::File workFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("qrv-lv2-hosts-" + juce::String (getpid()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

std::string path (const juce::File& file) { return file.getFullPathName().toStdString(); }
std::string logFile() { return path (workFolder().getChildFile ("tools.log")); }

bool isInstalled (const std::string& program)
{
    return runProgram ({ "sh", "-c", "command -v " + program }, 10.0) == 0;
}

// A spoken take, quiet enough that no setting drives the output past full scale (lv2file clips
// its output there). Its near-silent gaps between words are where a plug-in whose output depends on
// its host's block size would show it: each host here cuts the file into blocks of its own.
juce::File writeVoice()
{
    const auto file = workFolder().getChildFile ("voice.wav");
    EXPECT_TRUE (writeSpokenTake (file, -14.0, logFile())) << "see " << logFile();
    return file;
}

// A copy of the bundle in a folder of the test's own, which LV2_PATH names alone with the LV2
// specifications: no installed copy can stand in for it.
std::string privateLv2Path()
{
    const auto folder = workFolder().getChildFile ("lv2");
    const juce::File bundle (QRV_LV2_BUNDLE);
    const auto copy = folder.getChildFile (bundle.getFileName().removeCharacters (" "));
    if (! copy.isDirectory())
        bundle.copyDirectoryTo (copy);
    return path (folder) + ":/usr/lib/lv2";
}

struct Knob
{
    const char* symbol;
    const char* renderOption; // qrv-render's option, with its value
    const char* value;
};

juce::AudioBuffer<float> renderWithQrvRender (const juce::File& input, const std::vector<Knob>& knobs, const juce::File& output)
{
    std::vector<std::string> command { QRV_RENDER, "-q", "-f", "--bits", "32f", "-o", path (output) };
    for (const auto& knob : knobs)
    {
        command.push_back (knob.renderOption);
        command.push_back (knob.value);
    }
    command.push_back (path (input));
    EXPECT_EQ (runProgram (command, 60.0, logFile()), 0) << "see " << logFile();
    return readWav (output);
}

void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
    ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.05f) << "silence";

    int differing = 0;
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int n = 0; n < expected.getNumSamples(); ++n)
            if (actual.getSample (channel, n) != expected.getSample (channel, n))
                ++differing;

    EXPECT_EQ (differing, 0);
}

// The settings each host renders, as its own command line names them and as qrv-render does.
const std::vector<std::vector<Knob>> settingsTable {
    { { "input", "--input", "6" } },
    { { "input", "--input", "3" }, { "mix", "--eq", "2.5" }, { "output", "--output", "4" } },
    { { "preampEnabled", "--tube", "off" }, { "output", "--output", "2" } },
};

// The value of a knob as a host takes it: the switch as 0/1 or false/true.
std::string hostValue (const Knob& knob, bool asBoolean)
{
    if (std::string (knob.symbol) != "preampEnabled")
        return knob.value;

    const bool on = std::string (knob.value) == "on";
    return asBoolean ? (on ? "true" : "false") : (on ? "1" : "0");
}

class Lv2BatchHosts : public ::testing::Test
{
protected:
    static void TearDownTestSuite()
    {
        if (const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite(); suite != nullptr && suite->Failed())
            std::printf ("kept %s\n", path (workFolder()).c_str());
        else
            workFolder().deleteRecursively();
    }
};
} // namespace

TEST_F (Lv2BatchHosts, Lv2fileRendersWhatQrvRenderRenders)
{
    if (! isInstalled ("lv2file"))
        GTEST_SKIP() << "lv2file is not installed (Debian package lv2file)";

    const auto input = writeVoice();
    setenv ("LV2_PATH", privateLv2Path().c_str(), 1);

    for (const auto& knobs : settingsTable)
    {
        const auto output = workFolder().getChildFile ("lv2file.wav");
        std::vector<std::string> command { "lv2file", "-i", path (input), "-o", path (output) };
        std::string name;
        for (const auto& knob : knobs)
        {
            command.push_back ("-p");
            command.push_back (std::string (knob.symbol) + ":" + hostValue (knob, false));
            name += " " + command.back();
        }
        command.push_back (QRV_LV2_URI);
        SCOPED_TRACE (name);

        output.deleteFile();
        ASSERT_EQ (runProgram (command, 60.0, logFile()), 0) << "see " << logFile();
        const auto expected = renderWithQrvRender (input, knobs, workFolder().getChildFile ("qrv-render.wav"));
        expectSameSamples (readWav (output), expected);
    }
}

TEST_F (Lv2BatchHosts, GstreamerElementRendersWhatQrvRenderRenders)
{
    if (! isInstalled ("gst-launch-1.0") || ! isInstalled ("gst-inspect-1.0"))
        GTEST_SKIP() << "GStreamer's tools are not installed (Debian package gstreamer1.0-tools)";

    const auto input = writeVoice();
    setenv ("LV2_PATH", privateLv2Path().c_str(), 1);
    // A registry of the test's own, so that the lv2 element scans this LV2_PATH.
    setenv ("GST_REGISTRY", path (workFolder().getChildFile ("gst-registry.bin")).c_str(), 1);

    // The element's name is made from the URI: find it among the lv2 plug-in's elements.
    const auto listing = workFolder().getChildFile ("gst-inspect.txt");
    runProgram ({ "sh", "-c", "gst-inspect-1.0 lv2 > '" + path (listing) + "' 2>&1" }, 120.0);
    juce::String element;
    for (const auto& line : juce::StringArray::fromLines (listing.loadFileAsString()))
        if (line.containsIgnoreCase ("qrv-vocal-preamp") || line.containsIgnoreCase ("QRV Vocal Preamp"))
            element = line.upToFirstOccurrenceOf (":", false, false).trim();

    if (element.isEmpty() && ! listing.loadFileAsString().contains ("Filename"))
        GTEST_SKIP() << "GStreamer's lv2 element is not installed (Debian package gstreamer1.0-plugins-bad)";
    ASSERT_TRUE (element.isNotEmpty()) << "the lv2 element does not offer the plug-in:\n" << listing.loadFileAsString();

    for (const auto& knobs : settingsTable)
    {
        const auto output = workFolder().getChildFile ("gst.wav");
        std::vector<std::string> command { "gst-launch-1.0", "-q", "filesrc", "location=" + path (input), "!", "wavparse", "!",
                                           "audioconvert", "!", "audio/x-raw,format=F32LE", "!", element.toStdString() };
        // GStreamer 1.22's element starts every on/off port at off, whatever its default: without
        // enabled=true it bypasses the plug-in, and the tube needs preampEnabled=true.
        std::vector<std::string> properties { "enabled=true" };
        if (std::none_of (knobs.begin(), knobs.end(), [] (const Knob& k) { return std::string (k.symbol) == "preampEnabled"; }))
            properties.push_back ("preampEnabled=true");
        for (const auto& knob : knobs)
            properties.push_back (std::string (knob.symbol) + "=" + hostValue (knob, true));

        std::string name;
        for (const auto& property : properties)
        {
            command.push_back (property);
            name += " " + property;
        }
        for (const auto* part : { "!", "audioconvert", "!", "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink" })
            command.push_back (part);
        command.push_back ("location=" + path (output));
        SCOPED_TRACE (name);

        output.deleteFile();
        ASSERT_EQ (runProgram (command, 60.0, logFile()), 0) << "see " << logFile();
        const auto expected = renderWithQrvRender (input, knobs, workFolder().getChildFile ("qrv-render.wav"));
        expectSameSamples (readWav (output), expected);
    }
}
