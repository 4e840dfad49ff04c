// Renders a vocal-like test phrase through the VST3 bundle, loaded as a DAW loads it, and writes
// the dry and processed audio as WAV files.
//
//   qrv_render [--bundle <path.vst3>] [--out <folder>]

#include <PluginHost.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

// A sung "aah": a glottal-like harmonic series on a gliding, vibrato pitch, shaped by three
// vowel formants, with breath noise and a phrase envelope. Deterministic.
juce::AudioBuffer<float> makeVocalPhrase (double seconds)
{
    const int numSamples = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (42);

    const double formants[] = { 730.0, 1090.0, 2440.0 };
    const double formantWidths[] = { 90.0, 110.0, 160.0 };
    double phase = 0.0;

    for (int n = 0; n < numSamples; ++n)
    {
        const double t = n / sampleRate;
        const double pitch = 196.0 * std::pow (2.0, (t / seconds) * 4.0 / 12.0)
                             * (1.0 + 0.012 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t));
        phase += pitch / sampleRate;

        double voice = 0.0;
        for (int h = 1; h * pitch < 8000.0; ++h)
        {
            const double f = h * pitch;
            double gain = 0.0;
            for (int k = 0; k < 3; ++k)
                gain += 1.0 / (1.0 + std::pow ((f - formants[k]) / formantWidths[k], 2.0));
            voice += (gain + 0.05) / h * std::sin (2.0 * juce::MathConstants<double>::pi * h * phase);
        }

        const double envelope = std::sin (juce::MathConstants<double>::pi * std::min (1.0, t / seconds));
        const double breath = 0.01 * (random.nextDouble() * 2.0 - 1.0);
        const auto sample = (float) (0.25 * envelope * voice + breath * envelope);

        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, n, sample);
    }

    return buffer;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

double peakDb (const juce::AudioBuffer<float>& b)
{
    return juce::Decibels::gainToDecibels ((double) b.getMagnitude (0, b.getNumSamples()), -200.0);
}

double rmsDb (const juce::AudioBuffer<float>& b)
{
    return juce::Decibels::gainToDecibels ((double) b.getRMSLevel (0, 0, b.getNumSamples()), -200.0);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String bundle = PluginHost::builtBundlePath();
    juce::File outFolder = juce::File::getCurrentWorkingDirectory();
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String flag (argv[i]);
        if (flag == "--bundle")
            bundle = argv[i + 1];
        else if (flag == "--out")
            outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
    }

    juce::String error;
    auto plugin = PluginHost::load (bundle, sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "qrv_render: " << error << "\n";
        return 1;
    }

    // The voicing cuts fully in, INPUT up 6 dB, OUTPUT down 6 dB, tube on.
    PluginHost::setNormalised (*plugin, 0x2B6BE7C0, 1.0f);
    PluginHost::setNormalised (*plugin, 0x0001A65C, 1.0f);
    PluginHost::setNormalised (*plugin, 0x05FB57CA, 0.6f);
    PluginHost::setNormalised (*plugin, 0x44111901, 0.6f);

    plugin->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto dry = makeVocalPhrase (4.0);
    juce::AudioBuffer<float> wet (dry);
    juce::MidiBuffer midi;
    for (int start = 0; start < wet.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, wet.getNumSamples() - start);
        juce::AudioBuffer<float> block (wet.getArrayOfWritePointers(), numChannels, start, n);
        plugin->processBlock (block, midi);
    }
    plugin->releaseResources();

    outFolder.createDirectory();
    const auto dryFile = outFolder.getChildFile ("qrv-dry.wav");
    const auto wetFile = outFolder.getChildFile ("qrv-processed.wav");
    if (! writeWav (dryFile, dry) || ! writeWav (wetFile, wet))
    {
        std::cerr << "qrv_render: could not write into " << outFolder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "Rendered through " << plugin->getName() << " (" << bundle << ")\n"
              << "  dry:       " << dryFile.getFullPathName() << "  peak " << juce::String (peakDb (dry), 1)
              << " dBFS, RMS " << juce::String (rmsDb (dry), 1) << " dBFS\n"
              << "  processed: " << wetFile.getFullPathName() << "  peak " << juce::String (peakDb (wet), 1)
              << " dBFS, RMS " << juce::String (rmsDb (wet), 1) << " dBFS\n";
    return 0;
}
