/*
 * Reads and writes VST3 preset files for this plug-in. write appends the framework's private
 * trailer to the processor's bytes, then lays out the header, that component state and a two-entry
 * chunk list. readProcessorState checks the header, the class ID and the list against the file's
 * bounds and takes the first "Comp" chunk. It strips the trailer and accepts the result only if it
 * parses as this processor's tree.
 */
#include "Vst3PresetFile.h"

#include <ParameterIDs.h>

namespace Vst3PresetFile
{
namespace
{
// The header holds "VST3" at 0, a 32-bit version at 4, the 32-character class ID at 8 and the
// chunk list's 64-bit offset at 40, 48 bytes in all. Each list entry is a 4-byte tag, a 64-bit
// offset and a 64-bit size.
constexpr size_t headerSize = 48, classIDOffset = 8, classIDSize = 32, listOffsetField = 40;
constexpr size_t listEntrySize = 4 + 8 + 8;
constexpr const char* trailerMagic = "JUCEPrivateData";
constexpr size_t magicSize = 15;

// There is no bounds check here: callers make sure that offset plus 8 lies within the block.
juce::int64 readInt64 (const juce::MemoryBlock& bytes, size_t offset)
{
    return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (bytes.getData()) + offset));
}

bool hasTag (const juce::MemoryBlock& bytes, size_t offset, const char* tag)
{
    return offset + 4 <= bytes.getSize() && std::memcmp (static_cast<const char*> (bytes.getData()) + offset, tag, 4) == 0;
}

// The framework's VST3 layer appends to the processor's bytes: a zero (64 bits), its private tree,
// that trailer's size (64 bits) and the magic word. Whatever does not end so is the processor's alone.
juce::MemoryBlock withoutPrivateTrailer (const juce::MemoryBlock& component)
{
    const auto size = component.getSize();
    if (size < magicSize + 8 || std::memcmp (static_cast<const char*> (component.getData()) + size - magicSize, trailerMagic, magicSize) != 0)
        return component;

    // The size field sits just before the magic word. What is kept is everything before the stored
    // size, the size field and the magic. A stored size larger than what lies before the field
    // leaves the block whole.
    const auto trailerSize = static_cast<juce::uint64> (readInt64 (component, size - magicSize - 8));
    const auto room = static_cast<juce::uint64> (size - magicSize - 8);
    if (trailerSize > room)
        return component;

    return { component.getData(), static_cast<size_t> (room - trailerSize) };
}

// The processor's own tree, as it saves it: its root type, and an entry for at least one parameter.
bool holdsProcessorState (const juce::MemoryBlock& state)
{
    juce::MemoryInputStream stream (state, false);
    const auto tree = juce::ValueTree::readFromStream (stream);
    if (! tree.hasType ("X"))
        return false;

    for (const auto* id : { ParameterIDs::preampEnabled, ParameterIDs::mix, ParameterIDs::input, ParameterIDs::output, ParameterIDs::scale })
        if (tree.getChildWithProperty ("id", id).isValid())
            return true;
    return false;
}

juce::MemoryBlock privateTrailer()
{
    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    juce::ValueTree privateData (trailerMagic);
    privateData.setProperty ("Bypass", false, nullptr);
    privateData.writeToStream (trailer);
    // At this point the field holds the length written after the leading zero, that is, the tree's
    // bytes.
    trailer.writeInt64 (static_cast<juce::int64> (trailer.getDataSize() - sizeof (juce::int64)));
    trailer.write (trailerMagic, magicSize);
    return trailer.getMemoryBlock();
}
} // namespace

std::optional<juce::MemoryBlock> readProcessorState (const juce::MemoryBlock& file, juce::String& error)
{
    if (file.getSize() < headerSize || ! hasTag (file, 0, "VST3"))
    {
        error = "it is not a VST3 preset file";
        return std::nullopt;
    }

    const juce::String classID (static_cast<const char*> (file.getData()) + classIDOffset, classIDSize);
    if (! classID.equalsIgnoreCase (componentClassID))
    {
        error = "it is a preset of another plug-in";
        return std::nullopt;
    }

    // The chunk list, and in it the component's state, both within the file.
    const auto listOffset = readInt64 (file, listOffsetField);
    const auto fileSize = static_cast<juce::int64> (file.getSize());
    // The list must start after the header and leave room for its tag and 32-bit count, so reading
    // the count cannot run off the end.
    if (listOffset < (juce::int64) headerSize || listOffset > fileSize - 8 || ! hasTag (file, (size_t) listOffset, "List"))
    {
        error = "it is damaged: its list of contents is missing";
        return std::nullopt;
    }

    const auto count = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (file.getData()) + listOffset + 4));
    const auto firstEntry = listOffset + 8;
    // Every entry must fit in the file. With 1000 bytes and the list at 900, entries start at 908
    // and at most (1000 - 908) / 20 = 4 fit, which keeps every read of an entry's tag, offset and
    // size in bounds.
    if (count < 0 || count > (fileSize - firstEntry) / (juce::int64) listEntrySize)
    {
        error = "it is damaged: its list of contents is cut off";
        return std::nullopt;
    }

    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto entry = static_cast<size_t> (firstEntry + i * (juce::int64) listEntrySize);
        if (! hasTag (file, entry, "Comp"))
            continue;

        const auto offset = readInt64 (file, entry + 4), size = readInt64 (file, entry + 12);
        // The state must lie between the header and the list. Only the first "Comp" entry is used,
        // whether or not it passes.
        if (offset < (juce::int64) headerSize || size <= 0 || size > listOffset - offset)
        {
            error = "it is damaged: its settings lie outside the file";
            return std::nullopt;
        }

        auto state = withoutPrivateTrailer ({ static_cast<const char*> (file.getData()) + offset, static_cast<size_t> (size) });
        if (! holdsProcessorState (state))
        {
            error = "it is damaged: it holds no settings of this plug-in";
            return std::nullopt;
        }
        return state;
    }

    error = "it is damaged: it holds no settings";
    return std::nullopt;
}

juce::MemoryBlock write (const juce::MemoryBlock& processorState)
{
    auto component = processorState;
    const auto trailer = privateTrailer();
    component.append (trailer.getData(), trailer.getSize());

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (componentClassID, classIDSize);
    // The list follows the state: 100 bytes of processor state plus a trailer of T bytes put it at
    // 148 + T.
    const auto listOffset = static_cast<juce::int64> (headerSize + component.getSize());
    out.writeInt64 (listOffset);
    out << component;

    out.write ("List", 4);
    // There are two entries: "Comp" for the state at offset 48, and "Cont" for an empty controller
    // state at the list's own offset.
    out.writeInt (2);
    out.write ("Comp", 4);
    out.writeInt64 ((juce::int64) headerSize);
    out.writeInt64 ((juce::int64) component.getSize());
    out.write ("Cont", 4);
    out.writeInt64 (listOffset);
    out.writeInt64 (0);
    return out.getMemoryBlock();
}
} // namespace Vst3PresetFile
