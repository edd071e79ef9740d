#include "PresetDeletion.h"

bool PresetDeletion::canDelete (const juce::String& presetPath)
{
    return presetPath.isNotEmpty() && juce::File::isAbsolutePath (presetPath) && juce::File (presetPath).existsAsFile();
}

juce::String PresetDeletion::question (const juce::String& presetPath)
{
    const auto name = juce::File::isAbsolutePath (presetPath) ? juce::File (presetPath).getFileNameWithoutExtension()
                                                             : juce::String();
    return "Are you sure you want to delete " + name + "?";
}

PresetDeletion::TrashMover PresetDeletion::desktopTrash()
{
    return [] (const juce::File& file) { return file.moveToTrash(); };
}

juce::Result PresetDeletion::moveToTrash (const juce::File& file, const TrashMover& mover)
{
    const auto failure = juce::Result::fail ("\"" + file.getFileNameWithoutExtension()
                                             + "\" could not be moved to the trash.");

    if (! file.existsAsFile() || mover == nullptr || ! mover (file) || file.existsAsFile())
        return failure;

    return juce::Result::ok();
}
