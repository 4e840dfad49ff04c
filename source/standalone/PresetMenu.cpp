/*
 * Builds the presets' part of the app's menu and carries out its items. addTo numbers the items
 * from a base ID and keeps a snapshot of the user folder's files. handle maps a chosen ID back to
 * a factory preset, a file in that snapshot or the save item. Loads go into whatever processor
 * currentProcessor returns, and saves go through a modal name dialog. Each outcome is reported as
 * one line, and failures also appear in a warning box. lastLoaded ticks the matching items and
 * suggests the name to save under.
 */
#include "PresetMenu.h"

#include <ParameterIDs.h>
#include <presets/PresetLibrary.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Item IDs are relative to the base: save at 0, factory presets from 1, and user presets right
// after them. With a base of 100 and three factory presets, the factory items are 101 to 103 and
// the user's start at 104.
constexpr int saveItemOffset = 0;
constexpr int factoryItemOffset = 1;
constexpr int userItemOffset = factoryItemOffset + static_cast<int> (factoryPresets.size());

// "TUBE on, EQ 1.5, INPUT 6 dB, OUTPUT 0 dB", read from the processor's parameters.
juce::String describeKnobs (juce::AudioProcessor& processor)
{
    juce::String text;
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (id == nullptr || id->paramID == ParameterIDs::scale)
            continue;

        const auto isSwitch = id->paramID == ParameterIDs::preampEnabled, isEq = id->paramID == ParameterIDs::mix;
        const auto label = isSwitch ? juce::String ("TUBE") : isEq ? juce::String ("EQ") : id->paramID.toUpperCase();
        const auto value = parameter->getText (parameter->getValue(), 16);
        // The switch reads "on" at half its normalised range or above. The EQ shows its text as it
        // is, and every other parameter gets " dB" appended.
        const auto shown = isSwitch ? juce::String (parameter->getValue() >= 0.5f ? "on" : "off") : isEq ? value : value + " dB";
        text << (text.isEmpty() ? "" : ", ") << label << " " << shown;
    }
    return text;
}
} // namespace

PresetMenu::PresetMenu (std::function<juce::AudioProcessor*()> processor, std::function<void (const juce::String&)> reportTo)
    : currentProcessor (std::move (processor)), report (std::move (reportTo))
{
}

void PresetMenu::addTo (juce::PopupMenu& menu, int firstItemID)
{
    firstID = firstItemID;
    menu.addSectionHeader ("Factory presets");
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        menu.addItem (firstID + factoryItemOffset + static_cast<int> (i), factoryPresets[i].name, true, lastLoaded == factoryPresets[i].name);

    // The list is kept so that handle maps an ID to the same file that was shown, even if the
    // folder changes while the menu is open.
    userPresetsShown = PresetLibrary::userPresets();
    menu.addSectionHeader ("Your presets");
    if (userPresetsShown.isEmpty())
        menu.addItem (-1, "(none saved yet)", false);
    for (int i = 0; i < userPresetsShown.size(); ++i)
    {
        const auto name = userPresetsShown[i].getFileNameWithoutExtension();
        menu.addItem (firstID + userItemOffset + i, name, true, lastLoaded == name);
    }
    menu.addSeparator();
    menu.addItem (firstID + saveItemOffset, "Save current settings as a preset...");
}

bool PresetMenu::handle (int itemID, juce::Component* dialogParent)
{
    // Items of other menus fall outside every range below and give false, as the framework's IDs 1
    // to 4 do with a base of 100.
    const auto index = itemID - firstID;
    if (index == saveItemOffset)
    {
        askForNameAndSave (dialogParent);
        return true;
    }

    if (index >= factoryItemOffset && index < userItemOffset)
    {
        const auto& preset = factoryPresets[static_cast<size_t> (index - factoryItemOffset)];
        load (preset.name, PresetLibrary::factoryPresetFile (preset), dialogParent);
        return true;
    }

    if (index >= userItemOffset && index < userItemOffset + userPresetsShown.size())
    {
        const auto& file = userPresetsShown.getReference (index - userItemOffset);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        load (file.getFileNameWithoutExtension(), bytes, dialogParent);
        return true;
    }
    return false;
}

void PresetMenu::load (const juce::String& name, const juce::MemoryBlock& file, juce::Component* dialogParent)
{
    auto* processor = currentProcessor();
    // The error starts as the message for a missing processor; PresetLibrary::load replaces it
    // with its own reason when it refuses the file.
    juce::String error = "the app has no processor";
    if (processor == nullptr || ! PresetLibrary::load (*processor, file, error))
    {
        report ("preset \"" + name + "\" not loaded: " + error + "; nothing changed");
        tell (dialogParent, "Preset not loaded",
              "The preset \"" + name + "\" was not loaded: " + error + ".\n\nThe settings are as they were.");
        return;
    }

    // Only a successful load changes the ticked item and the name suggested for saving.
    lastLoaded = name;
    report ("preset \"" + name + "\" loaded: " + describeKnobs (*processor));
}

void PresetMenu::askForNameAndSave (juce::Component* dialogParent)
{
    nameDialog = std::make_unique<juce::AlertWindow> ("Save current settings as a preset",
                                                      "The preset goes into " + PresetLibrary::userFolder().getFullPathName()
                                                          + ", where VST3 hosts find it too.",
                                                      juce::MessageBoxIconType::NoIcon, dialogParent);
    nameDialog->addTextEditor ("name", lastLoaded.isNotEmpty() ? lastLoaded : juce::String ("My preset"), "Name:");
    nameDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    nameDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    nameDialog->enterModalState (true, juce::ModalCallbackFunction::create ([this, dialogParent] (int button) {
        // The name is read before reset destroys the dialog and its editor. Cancel and Escape give
        // 0 and save nothing.
        const auto name = nameDialog->getTextEditorContents ("name").trim();
        nameDialog.reset();
        if (button == 1)
            save (name, dialogParent);
    }));

    // Typing replaces the suggested name at once.
    if (auto* editor = nameDialog->getTextEditor ("name"))
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

void PresetMenu::save (const juce::String& name, juce::Component* dialogParent)
{
    // Characters not allowed in file names are dropped, so the saved name can differ from the
    // typed one.
    const auto fileName = juce::File::createLegalFileName (name);
    const auto file = PresetLibrary::userFolder().getChildFile (fileName + ".vstpreset");
    auto* processor = currentProcessor();
    const auto bytes = processor != nullptr ? PresetLibrary::save (*processor) : juce::MemoryBlock();

    // This fails on an empty legal name, on no processor (empty bytes), or on a folder or file
    // that cannot be written. An existing preset of the same name is replaced without asking.
    if (fileName.isEmpty() || bytes.isEmpty() || ! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        report ("preset \"" + name + "\" not saved: cannot write " + file.getFullPathName());
        tell (dialogParent, "Preset not saved", "The preset could not be written to " + file.getFullPathName() + ".");
        return;
    }

    // The legal name is stored because the menu lists the file under it, so the new preset shows
    // as ticked.
    lastLoaded = fileName;
    report ("preset \"" + fileName + "\" saved: " + file.getFullPathName());
}

void PresetMenu::tell (juce::Component* dialogParent, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (dialogParent),
                                  nullptr);
}
