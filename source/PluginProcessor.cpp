#include "PluginProcessor.h"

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
    return new juce::GenericAudioProcessorEditor (*this);
}

bool PreampAudioProcessor::hasEditor() const { return true; }

int PreampAudioProcessor::getNumPrograms() { return 1; }
int PreampAudioProcessor::getCurrentProgram() { return 0; }
void PreampAudioProcessor::setCurrentProgram (int) {}
const juce::String PreampAudioProcessor::getProgramName (int) { return {}; }
void PreampAudioProcessor::changeProgramName (int, const juce::String&) {}

void PreampAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream (destData, true);
    apvts.state.writeToStream (stream);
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
