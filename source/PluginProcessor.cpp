#include "PluginProcessor.h"

#include "PluginEditor.h"

namespace
{
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const char* id, const char* name,
                                                               float start, float end, float step,
                                                               float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id },
                                                        name,
                                                        juce::NormalisableRange<float> { start, end, step, 1.0f },
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes {});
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
}

PreampAudioProcessor::~PreampAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PreampAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::preampEnabled },
                                                                      "E",
                                                                      true,
                                                                      juce::AudioParameterBoolAttributes {}));
    parameters.push_back (makeFloatParameter (ParameterIDs::mix, "M", 0.0f, 4.0f, 0.1f, 0.0f));
    parameters.push_back (makeFloatParameter (ParameterIDs::input, "I", 0.0f, 10.0f, 1.0f, 0.0f));
    parameters.push_back (makeFloatParameter (ParameterIDs::output, "O", 0.0f, 10.0f, 1.0f, 0.0f));
    // 0.65f + 0.35f is exactly 1.0f, so 0.65 and 1.0 are the only legal values.
    parameters.push_back (makeFloatParameter (ParameterIDs::scale, "S", 0.65f, 1.0f, 0.35f, 0.65f));

    return { parameters.begin(), parameters.end() };
}

const juce::String PreampAudioProcessor::getName() const { return "X"; }

void PreampAudioProcessor::prepareToPlay (double, int) {}

void PreampAudioProcessor::releaseResources() {}

void PreampAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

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
const juce::String PreampAudioProcessor::getProgramName (int) { return {}; }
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
