#pragma once

#include <JuceHeader.h>

#include <cstddef>
#include <vector>

namespace qrvtest
{

/** One path of first-order allpass sections, y = a x + s, s <- x - a y, written out plainly with
    a state row per channel. */
struct PlainAllpassPath
{
    std::vector<float> a;
    std::vector<std::vector<float>> s;

    PlainAllpassPath (std::vector<float> coefficients, std::size_t numChannels)
        : a (std::move (coefficients)), s (numChannels, std::vector<float> (a.size()))
    {
    }

    float run (std::size_t channel, float x)
    {
        for (std::size_t k = 0; k < a.size(); ++k)
        {
            const float y = a[k] * x + s[channel][k];
            s[channel][k] = x - a[k] * y;
            x = y;
        }

        return x;
    }

    void clear()
    {
        for (auto& row : s)
            std::fill (row.begin(), row.end(), 0.0f);
    }

    // What the framework does to its allpass memory after every block (nothing where it is off).
    void snapToZero()
    {
        for (auto& row : s)
            for (auto& v : row)
                juce::dsp::util::snapToZero (v);
    }
};

/** A two-times polyphase half-band stage: the direct path on even, the delayed path on odd
    samples. The coefficients are those the framework designs for the same transition width and
    stop-band level, taken path by path from the design (without the delayed path's leading
    one-sample delay, which the structure itself provides). */
struct PlainHalfBandStage
{
    PlainAllpassPath directUp, delayedUp, directDown, delayedDown;
    std::vector<float> delayDown;
    juce::AudioBuffer<float> buffer;
    bool snapsAtBlockEnd = true;

    PlainHalfBandStage (std::size_t numChannels, float widthUp, float dbUp, float widthDown, float dbDown)
        : directUp (coefficients (widthUp, dbUp, true), numChannels),
          delayedUp (coefficients (widthUp, dbUp, false), numChannels),
          directDown (coefficients (widthDown, dbDown, true), numChannels),
          delayedDown (coefficients (widthDown, dbDown, false), numChannels),
          delayDown (numChannels)
    {
    }

    static std::vector<float> coefficients (float width, float db, bool direct)
    {
        const auto design = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (width, db);
        const auto& path = direct ? design.directPath : design.delayedPath;
        std::vector<float> a;
        for (int i = direct ? 0 : 1; i < path.size(); ++i)
            a.push_back (path.getObjectPointer (i)->coefficients[0]);
        return a;
    }

    void prepare (std::size_t numChannels, std::size_t maxInputSamples)
    {
        buffer.setSize (static_cast<int> (numChannels), static_cast<int> (2 * maxInputSamples));
        reset();
    }

    void reset()
    {
        buffer.clear();
        for (auto* path : { &directUp, &delayedUp, &directDown, &delayedDown })
            path->clear();
        std::fill (delayDown.begin(), delayDown.end(), 0.0f);
    }

    void up (const juce::dsp::AudioBlock<const float>& in)
    {
        for (std::size_t ch = 0; ch < in.getNumChannels(); ++ch)
            for (std::size_t i = 0; i < in.getNumSamples(); ++i)
            {
                const float x = in.getSample (static_cast<int> (ch), static_cast<int> (i));
                buffer.setSample (static_cast<int> (ch), static_cast<int> (2 * i), directUp.run (ch, x));
                buffer.setSample (static_cast<int> (ch), static_cast<int> (2 * i + 1), delayedUp.run (ch, x));
            }

        if (snapsAtBlockEnd)
        {
            directUp.snapToZero();
            delayedUp.snapToZero();
        }
    }

    void down (const juce::dsp::AudioBlock<float>& out)
    {
        for (std::size_t ch = 0; ch < out.getNumChannels(); ++ch)
            for (std::size_t i = 0; i < out.getNumSamples(); ++i)
            {
                const float even = buffer.getSample (static_cast<int> (ch), static_cast<int> (2 * i));
                const float odd = buffer.getSample (static_cast<int> (ch), static_cast<int> (2 * i + 1));
                const float direct = directDown.run (ch, even);
                out.setSample (static_cast<int> (ch), static_cast<int> (i), (delayDown[ch] + direct) * 0.5f);
                delayDown[ch] = delayedDown.run (ch, odd);
            }

        if (snapsAtBlockEnd)
        {
            directDown.snapToZero();
            delayedDown.snapToZero();
        }
    }

    void snapToZero()
    {
        for (auto* path : { &directUp, &delayedUp, &directDown, &delayedDown })
            path->snapToZero();
    }

    juce::dsp::AudioBlock<float> processed (std::size_t numSamples)
    {
        return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples);
    }
};

/** Four times, in two half-band stages, designed as juce::dsp::Oversampling<float> designs them at
    maximum quality (no latency compensation): the same interface for the same use. */
struct PlainOversampler
{
    std::vector<PlainHalfBandStage> stages;

    explicit PlainOversampler (std::size_t numChannels)
    {
        stages.emplace_back (numChannels, 0.05f, -90.0f, 0.06f, -75.0f);
        stages.emplace_back (numChannels, 0.10f, -80.0f, 0.12f, -65.0f);
    }

    void initProcessing (std::size_t maxSamples)
    {
        const auto numChannels = stages[0].delayDown.size();
        stages[0].prepare (numChannels, maxSamples);
        stages[1].prepare (numChannels, 2 * maxSamples);
    }

    void reset()
    {
        for (auto& stage : stages)
            stage.reset();
    }

    // As the framework chains its stages: the second stage takes every channel of the first
    // one's buffer, whatever the number of channels in the block.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& in)
    {
        stages[0].up (in);
        const auto first = stages[0].processed (2 * in.getNumSamples());
        stages[1].up (first);
        return stages[1].processed (4 * in.getNumSamples());
    }

    void processSamplesDown (const juce::dsp::AudioBlock<float>& out)
    {
        stages[1].down (stages[0].processed (2 * out.getNumSamples()));
        stages[0].down (out);
    }

    void setSnapsToZeroAtBlockEnd (bool shouldSnap)
    {
        for (auto& stage : stages)
            stage.snapsAtBlockEnd = shouldSnap;
    }

    void snapToZero()
    {
        for (auto& stage : stages)
            stage.snapToZero();
    }
};

} // namespace qrvtest
