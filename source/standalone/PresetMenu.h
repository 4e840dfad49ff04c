#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
class AudioProcessor;
}

// The presets in the app's Options menu: the factory presets, the user's own from the per-user
// folder where VST3 hosts save this plug-in's presets, and saving the current settings there. A
// preset that can't be loaded is refused with a message and changes nothing.
class PresetMenu
{
public:
    // `processor` gives the app's processor of the moment (resetting the app makes a new one);
    // `report` receives one line for each thing done, for the terminal the app was started from.
    PresetMenu (std::function<juce::AudioProcessor*()> processor, std::function<void (const juce::String&)> report);

    // Appends the presets' section to the menu, with item IDs from `firstItemID` up.
    void addTo (juce::PopupMenu& menu, int firstItemID);

    // Acts on an item this menu added; false for any other item.
    bool handle (int itemID, juce::Component* dialogParent);

private:
    void load (const juce::String& name, const juce::MemoryBlock& file, juce::Component* dialogParent);
    void askForNameAndSave (juce::Component* dialogParent);
    void save (const juce::String& name, juce::Component* dialogParent);
    void tell (juce::Component* dialogParent, const juce::String& title, const juce::String& message);

    std::function<juce::AudioProcessor*()> currentProcessor;
    std::function<void (const juce::String&)> report;
    int firstID = 0;
    juce::Array<juce::File> userPresetsShown;
    juce::String lastLoaded;
    std::unique_ptr<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenu)
};
