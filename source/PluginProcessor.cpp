#include "PluginProcessor.h"

#include "PluginEditor.h"

namespace
{
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const ParameterTable::Stepped& p)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { p.id },
                                                        p.hostName,
                                                        juce::NormalisableRange<float> { p.start, p.end, p.step, 1.0f },
                                                        p.defaultValue,
                                                        juce::AudioParameterFloatAttributes {});
}

bool lastSamplesAreFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto last = block.getNumSamples() - 1;

    for (std::size_t ch = 0; ch < block.getNumChannels(); ++ch)
        if (! std::isfinite (block.getChannelPointer (ch)[last]))
            return false;

    return true;
}

// The first sample from `start` on that is not zero in some channel, or the block's length.
std::size_t firstSound (const juce::dsp::AudioBlock<float>& block, std::size_t start) noexcept
{
    for (auto i = start; i < block.getNumSamples(); ++i)
        for (std::size_t ch = 0; ch < block.getNumChannels(); ++ch)
            if (std::fpclassify (block.getChannelPointer (ch)[i]) != FP_ZERO)
                return i;

    return block.getNumSamples();
}
} // namespace

PreampAudioProcessor::PreampAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("I", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("O", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "X", createParameterLayout())
{
    preampEnabledParameter = dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter (ParameterIDs::preampEnabled));
    scaleParameter = dynamic_cast<juce::AudioParameterFloat*> (apvts.getParameter (ParameterIDs::scale));

    // Two stages of two-times polyphase IIR half-band filters, maximum quality, no latency
    // compensation: four times the host rate.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (2,
                                                                    2,
                                                                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                    true,
                                                                    false);
    // Its tiny filter memory is cleared on the snap grid, not wherever a host block happens to end.
    oversampler->setSnapsToZeroAtBlockEnd (false);
}

PreampAudioProcessor::~PreampAudioProcessor()
{
    oversampler.reset();
}

juce::AudioProcessorValueTreeState::ParameterLayout PreampAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::preampEnabled },
                                                                      ParameterTable::preampEnabledHostName,
                                                                      ParameterTable::preampEnabledDefault,
                                                                      juce::AudioParameterBoolAttributes {}));
    parameters.push_back (makeFloatParameter (ParameterTable::mix));
    parameters.push_back (makeFloatParameter (ParameterTable::input));
    parameters.push_back (makeFloatParameter (ParameterTable::output));
    parameters.push_back (makeFloatParameter (ParameterTable::scale));

    return { parameters.begin(), parameters.end() };
}

const juce::String PreampAudioProcessor::getName() const { return "X"; }

void PreampAudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    // A host announcing no samples still gets a usable oversampler: blocks are cut to this size.
    preparedBlockSize = static_cast<std::size_t> (juce::jmax (1, maximumExpectedSamplesPerBlock));
    oversampler->initProcessing (preparedBlockSize);
    snapGrid.reset (isAtRest());
}

void PreampAudioProcessor::releaseResources()
{
    oversampler->reset();
    snapGrid.reset (isAtRest());
}

bool PreampAudioProcessor::isAtRest() noexcept
{
    return qrv::isClear (chainState()) && oversampler->isMemoryClear();
}

qrv::ChainState PreampAudioProcessor::chainState() noexcept
{
    return { preFilterState,
             { &eq10State, &eq200State, &eq800State, &eq1300State, &eq11000State, &eq3915State, &eq4500State },
             tubeFeedback };
}

void PreampAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Before the first preparation the oversampler is not ready and the block passes untouched.
    if (preparedBlockSize == 0)
        return;

    // The buses are mono or stereo; the oversampler holds two channels and nothing beyond them is
    // ever touched.
    const auto numChannels = static_cast<std::size_t> (juce::jmin (buffer.getNumChannels(), 2));
    const auto numSamples = static_cast<std::size_t> (buffer.getNumSamples());

    if (numChannels == 0 || numSamples == 0)
        return;

    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), numChannels, numSamples);

    const float mix = apvts.getRawParameterValue (ParameterIDs::mix)->load();
    const float inputDb = apvts.getRawParameterValue (ParameterIDs::input)->load();
    const float outputDb = apvts.getRawParameterValue (ParameterIDs::output)->load();
    const bool tubeOn = preampEnabledParameter->get(); // on at a value of 0.5 or more

    const auto coefficients = qrv::designChain (static_cast<float> (getSampleRate()), mix);

    qrv::ChainSettings settings;
    settings.tubeOn = tubeOn;
    settings.voicingOn = mix > 0.0f;

    if (tubeOn)
    {
        settings.inputGain = juce::Decibels::decibelsToGain (inputDb);
        settings.outputGain = juce::Decibels::decibelsToGain (-outputDb);
    }

    auto state = chainState();

    // A host that sends more than it announced gets the block in pieces the oversampler can hold,
    // all with this block's parameters; pieces also end on the snap grid, where the filters' decayed
    // memory is cleared, so the output is the same however the host cuts the stream into blocks.
    for (std::size_t start = 0; start < numSamples;)
    {
        if (snapGrid.isResting())
        {
            // Silence at rest stays silence; the grid starts again at the first sound.
            const auto sound = firstSound (hostBlock, start);
            hostBlock.getSubBlock (start, sound - start).clear();
            start = sound;

            if (start == numSamples)
                break;

            snapGrid.wake();
        }

        const auto length = snapGrid.pieceLength (juce::jmin (preparedBlockSize, numSamples - start));
        auto piece = hostBlock.getSubBlock (start, length);
        start += length;

        auto oversampled = oversampler->processSamplesUp (piece);

        qrv::processOversampledBlock<qrv::FastTubeMath> (oversampled.getChannelPointer (0),
                                                          oversampled.getChannelPointer (1),
                                                          oversampled.getNumSamples(),
                                                          coefficients,
                                                          settings,
                                                          state);

        const bool chainOutputFinite = lastSamplesAreFinite (oversampled);
        oversampler->processSamplesDown (piece);

        if (snapGrid.advance (length))
        {
            qrv::flushSubnormals (state);
            oversampler->snapToZero();

            if (isAtRest())
                snapGrid.rest();
        }

        // A NaN or infinity never dies out of a recursive filter by itself. Once one has got in,
        // clear it from the chain's memory and the oversampler's filters so that the next block
        // starts clean. Every such value shows in the chain's memory or in the last sample of a
        // channel, and none of this touches a block that stayed finite.
        if (qrv::clearNonFinite (state) || ! chainOutputFinite || ! lastSamplesAreFinite (piece))
            oversampler->reset();
    }
}

double PreampAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool PreampAudioProcessor::acceptsMidi() const { return false; }
bool PreampAudioProcessor::producesMidi() const { return false; }
bool PreampAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PreampAudioProcessor::createEditor()
{
    return new PreampAudioProcessorEditor (*this);
}

bool PreampAudioProcessor::hasEditor() const { return true; }

int PreampAudioProcessor::getNumPrograms() { return 1; }
int PreampAudioProcessor::getCurrentProgram() { return 0; }
void PreampAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program in their program menus (the VST3 layer publishes it as a program
// list), where an empty name shows as a blank entry.
const juce::String PreampAudioProcessor::getProgramName (int) { return "Default"; }
void PreampAudioProcessor::changeProgramName (int, const juce::String&) {}

void PreampAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState() first copies every parameter's current value into the tree; the live tree alone
    // lags behind by up to one tick of the parameter tree's timer, and a host that saves right after
    // a change would store the old value.
    juce::MemoryOutputStream stream (destData, true);
    apvts.copyState().writeToStream (stream);
}

void PreampAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size would widen to an enormous unsigned one and read far past the bytes.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    juce::MemoryInputStream stream (data, static_cast<size_t> (sizeInBytes), false);
    auto tree = juce::ValueTree::readFromStream (stream);

    if (! tree.isValid())
        return;

    // The parameter tree hands a stored "value" to its parameter unchecked: a NaN would pass the
    // range's clamping and reach the gains and filters, and a double beyond the float range
    // overflows the conversion. A non-finite value keeps the parameter as it is; a huge finite one
    // is clamped to the range, as the parameter would clamp it anyway.
    const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    for (auto entry : tree)
    {
        auto* parameter = apvts.getParameter (entry.getProperty (idProperty).toString());

        if (parameter == nullptr || ! entry.hasProperty (valueProperty))
            continue;

        const auto stored = static_cast<double> (entry.getProperty (valueProperty));
        const auto& range = parameter->getNormalisableRange();

        if (! std::isfinite (stored))
            entry.setProperty (valueProperty, static_cast<double> (parameter->convertFrom0to1 (parameter->getValue())), nullptr);
        else if (std::abs (stored) > static_cast<double> (std::numeric_limits<float>::max()))
            entry.setProperty (valueProperty, juce::jlimit<double> (range.start, range.end, stored), nullptr);
    }

    // A parameter the loaded tree has no entry for keeps its value. Left alone, the parameter tree
    // would create the entry empty and so reset the parameter to its default.
    for (auto* id : { ParameterIDs::input, ParameterIDs::mix, ParameterIDs::output,
                      ParameterIDs::preampEnabled, ParameterIDs::scale })
    {
        if (! tree.getChildWithProperty ("id", id).isValid())
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                          { "value", apvts.getRawParameterValue (id)->load() } }),
                              nullptr);
    }

    apvts.replaceState (tree);
}

bool PreampAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PreampAudioProcessor();
}
