/*
 * Reads and rewrites the plug-in's own state inside the states that hosts save. For LV2 it
 * searches the Turtle text for the state key and the quoted Base64 text after it, and for
 * per-parameter float literals. For VST3 it works on the IComponent child of XML stored in the
 * framework's binary XML form. When the expected text is not found, the readers return an empty
 * block or nothing.
 */
#include "SessionState.h"

namespace SessionState
{
namespace
{
// Where the quoted text stored under the plug-in's state key lies in the Turtle text.
juce::Range<int> lv2StateTextRange (const juce::String& turtle)
{
    const auto key = turtle.indexOf (juce::String (QRV_LV2_URI) + ":StateString>");
    // Each search starts from the previous hit, and a miss carries -1 onward, so a missing key,
    // opening quote or closing quote gives an empty range; for `...:StateString> "QUJD"` the range
    // covers QUJD.
    const auto open = key < 0 ? -1 : turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}
} // namespace

juce::MemoryBlock lv2ProcessorState (const juce::MemoryBlock& hostState)
{
    const auto turtle = hostState.toString();
    juce::MemoryBlock bytes;

    // An empty range leaves the block empty instead of decoding anything.
    if (const auto range = lv2StateTextRange (turtle); ! range.isEmpty())
        bytes.fromBase64Encoding (turtle.substring (range.getStart(), range.getEnd()));

    return bytes;
}

juce::MemoryBlock lv2WithProcessorState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& processorState)
{
    const auto turtle = hostState.toString();
    const auto range = lv2StateTextRange (turtle);
    const auto replaced = turtle.replaceSection (range.getStart(), range.getLength(), processorState.toBase64Encoding());
    // The result holds the UTF-8 bytes without a terminating null.
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}

std::optional<float> lv2StoredValue (const juce::MemoryBlock& hostState, const juce::String& parameterID)
{
    // lilv writes it as a typed literal: <URI:id> "2.29999995"^^xsd:float
    const auto turtle = hostState.toString();
    // The key includes the closing '>' and the opening quote, so an ID that is a prefix of another
    // ID does not match it.
    const auto key = turtle.indexOf (juce::String (QRV_LV2_URI) + ":" + parameterID + "> \"");
    if (key < 0)
        return std::nullopt;

    const auto open = turtle.indexOfChar (key, '"');
    const auto close = turtle.indexOfChar (open + 1, '"');
    // Only a literal typed ^^xsd:float counts; an untyped literal or one of any other type gives
    // nothing.
    if (close < 0 || ! turtle.substring (close).startsWith ("\"^^xsd:float"))
        return std::nullopt;

    return turtle.substring (open + 1, close).getFloatValue();
}

juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock bytes;

    // getXmlFromBinary gives null for bytes not in the form copyXmlToBinary writes, so such states
    // yield an empty block.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* component = xml->getChildByName ("IComponent"))
            bytes.fromBase64Encoding (component->getAllSubText());

    return bytes;
}

juce::MemoryBlock vst3WithComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    // Stores it in the framework's binary XML form, which vst3ComponentState reads back.
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}
} // namespace SessionState
