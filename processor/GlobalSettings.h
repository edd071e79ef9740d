// The per-user data folders and the two XML settings files: one for this product
// ("<product>.ovs", root "<product>_GLOBAL_SETTINGS") and one shared by every product of the
// maker ("Orvalis.ovs", root "ORVALIS_GLOBAL_SETTINGS"), both under "<data folder>/Settings".
//
// Threading: every document operation runs on the message thread; the class takes no lock.
// The folder and file-name getters may be called from any thread: they form paths and create
// missing folders but never touch a document.
// Ownership: each owner (processor, editor window, notification service) builds its own
// instance; instances never share their documents. A document is read lazily by the first
// accessor, re-read by every explicit load, and written whole by a save.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace torvix
{

class GlobalSettings
{
public:
    // Both names have their spaces removed ("Quirvale", "Orvalis").
    GlobalSettings (const juce::String& productName, const juce::String& makerName);
    ~GlobalSettings();

    const juce::String& getProductName() const noexcept { return productName; }
    const juce::String& getMakerName() const noexcept { return makerName; }

    // The user's data home by the freedesktop.org rule: $XDG_DATA_HOME when it is an absolute
    // path, else ~/.local/share (the home from $HOME when absolute, else the account's). An empty
    // file when no home is known. Nothing is created. [any]
    static juce::File getDataHome();

    // Folders. Each getter follows a symbolic link at its path and creates the folder when
    // missing (a folder that cannot be created is returned all the same). [any]
    juce::File getDataFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getTempFolder() const;
    juce::File getNewsFolder() const;
    juce::File getPresetsFolder() const;
    // The presets folder of another product of the same maker. [any]
    juce::File getPresetsFolder (const juce::String& otherProductName) const;
    // Path only; the folder is created by getSamplesFolder. [any]
    juce::String getDefaultSamplesFolder() const;

    // File paths; nothing is read or created beyond the folders. [any]
    juce::String getSettingsFile() const;
    juce::String getGlobalSettingsFile() const;
    juce::String getNewsFile() const;

    // "CustomSamplesPath" when set (never created), else the default samples folder (created). [message]
    juce::File getSamplesFolder();
    // Re-reads the product file; a value holding "||" is cut before it and written back. [message]
    juce::String getCustomSamplesPath();

    // Re-read the file (created empty when missing) and return the held document, never null.
    // A missing, empty or malformed file gives an empty element with the file's tag. With
    // sortAttributes the attributes are reordered by name, ignoring case. [message]
    juce::XmlElement* loadSettings (bool sortAttributes);
    juce::XmlElement* loadGlobalSettings (bool sortAttributes);

    // Write the held document (loading one first when none is held). saveSettings returns
    // false when the file could not be written. [message]
    bool saveSettings();
    void saveGlobalSettings();

    // Typed values of the product file; getters give the default for an absent key (getDouble
    // also for a value that reads as NaN). [message]
    juce::String getString (const juce::String& key, const juce::String& defaultValue);
    bool getBool (const juce::String& key, bool defaultValue);
    int getInt (const juce::String& key, int defaultValue);
    double getDouble (const juce::String& key, double defaultValue);
    void setString (const juce::String& key, const juce::String& value, bool saveNow);
    void setBool (const juce::String& key, bool value, bool saveNow);   // stored as 0 or 1
    void setDouble (const juce::String& key, double value, bool saveNow);

    // The same for the maker-wide file. [message]
    juce::String getGlobalString (const juce::String& key, const juce::String& defaultValue);
    bool getGlobalBool (const juce::String& key, bool defaultValue);
    int getGlobalInt (const juce::String& key, int defaultValue);
    double getGlobalDouble (const juce::String& key, double defaultValue);
    void setGlobalString (const juce::String& key, const juce::String& value, bool saveNow);
    void setGlobalBool (const juce::String& key, bool value, bool saveNow);
    void setGlobalDouble (const juce::String& key, double value, bool saveNow);

private:
    juce::XmlElement& productDocument();
    juce::XmlElement& makerDocument();

    juce::String productName;
    juce::String makerName;
    std::unique_ptr<juce::XmlElement> productSettings;   // null until first loaded
    std::unique_ptr<juce::XmlElement> makerSettings;     // null until first loaded

    JUCE_DECLARE_NON_COPYABLE (GlobalSettings)
};

} // namespace torvix
