#pragma once

#include <JuceHeader.h>

#include "ParameterIDs.h"
#include "dsp/SignalChain.h"
#include "dsp/SnapGrid.h"

class PreampAudioProcessor final : public juce::AudioProcessor
{
public:
    PreampAudioProcessor();
    ~PreampAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState apvts;
    juce::AudioParameterBool* preampEnabledParameter = nullptr;

    /** The chain's memory, which only processBlock changes: for tests and tools to inspect. */
    qrv::ChainState chainState() noexcept;

private:
    // All memory exactly zero: silence in gives silence out and changes nothing.
    bool isAtRest() noexcept;


    juce::AudioParameterFloat* scaleParameter = nullptr;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    // The chain's memory, one slot per channel: zero at construction and never reset (only a
    // non-finite value is cleared, see processBlock).
    qrv::BiquadState eq200State;
    qrv::BiquadState eq3915State;
    qrv::BiquadState eq800State;
    qrv::BiquadState eq11000State;
    qrv::BiquadState eq1300State;
    qrv::BiquadState eq10State;
    qrv::BiquadState eq4500State;
    float tubeFeedback[2] {};
    qrv::BiquadState preFilterState;

    // The largest block the oversampler was last prepared for; 0 until the first prepareToPlay.
    std::size_t preparedBlockSize = 0;

    // Where the oversampler's and the chain's decayed memory is cleared, counted from preparation.
    qrv::SnapGrid snapGrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreampAudioProcessor)
};
