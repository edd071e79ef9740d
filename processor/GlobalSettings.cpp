#include "GlobalSettings.h"

#include "XmlText.h"

namespace torvix
{

namespace
{
const char* const makerFileName = "/Orvalis.ovs";
const char* const makerTag = "ORVALIS_GLOBAL_SETTINGS";
const char* const presetsSubPath = "/Presets/";
const char* const samplesSubPath = "/Samples/";
const char* const customSamplesKey = "CustomSamplesPath";

juce::File followLink (const juce::File& f)
{
    return f.isSymbolicLink() ? f.getLinkedTarget() : f;
}

juce::File existingFolder (const juce::File& path)
{
    auto folder = followLink (path);

    if (! folder.exists())
        folder.createDirectory();   // a failure shows up later as a failed read or write

    return folder;
}

// The base of the data folder. XDG_DATA_HOME counts only when it holds an absolute path
// (the XDG rules say a relative one is to be ignored); then HOME; then the shell form of it.
juce::String dataFolderBase()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (xdg.trimStart().isNotEmpty() && xdg.startsWithChar ('/'))
        return xdg + "/";

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    if (home.trimStart().isNotEmpty())
        return home + "/.local/share/";

    return "~/.local/share/";
}

// Bools are stored as the integers 0 and 1; doubles in JUCE's round-trip form.
juce::String boolText (bool value) { return value ? "1" : "0"; }
juce::String doubleText (double value) { return juce::var (value).toString(); }

// "nan" in a hand-edited file would pass every clamp; it reads as the default instead.
double finiteOr (double value, double defaultValue) { return std::isnan (value) ? defaultValue : value; }

void loadDocument (std::unique_ptr<juce::XmlElement>& held, const juce::File& file,
                   const juce::String& tag, bool sortAttributes)
{
    if (! file.existsAsFile())
        file.create();

    held = XmlText::parseFile (file);

    if (held == nullptr)
        held = std::make_unique<juce::XmlElement> (tag);

    if (! sortAttributes)
        return;

    juce::StringArray names;

    for (int i = 0; i < held->getNumAttributes(); ++i)
        names.add (held->getAttributeName (i));

    names.sort (true);

    auto sorted = std::make_unique<juce::XmlElement> (held->getTagName());

    for (const auto& name : names)
        sorted->setAttribute (name, held->getStringAttribute (name));

    held = std::move (sorted);
}
} // namespace

GlobalSettings::GlobalSettings (const juce::String& product, const juce::String& maker)
    : productName (product.removeCharacters (" ")),
      makerName (maker.removeCharacters (" "))
{
}

GlobalSettings::~GlobalSettings() = default;

//==============================================================================
juce::File GlobalSettings::getDataFolder() const
{
    return existingFolder (juce::File (dataFolderBase() + makerName));
}

juce::File GlobalSettings::getSettingsFolder() const
{
    return existingFolder (juce::File (getDataFolder().getFullPathName() + "/Settings"));
}

juce::File GlobalSettings::getTempFolder() const
{
    return existingFolder (juce::File (getDataFolder().getFullPathName() + "/Temp"));
}

juce::File GlobalSettings::getNewsFolder() const
{
    return existingFolder (juce::File (getTempFolder().getFullPathName() + "/News"));
}

juce::File GlobalSettings::getPresetsFolder() const
{
    return getPresetsFolder (productName);
}

juce::File GlobalSettings::getPresetsFolder (const juce::String& otherProductName) const
{
    return existingFolder (juce::File (getDataFolder().getFullPathName() + presetsSubPath + otherProductName));
}

juce::String GlobalSettings::getDefaultSamplesFolder() const
{
    return getDataFolder().getFullPathName() + samplesSubPath + productName;
}

juce::String GlobalSettings::getSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".ovs";
}

juce::String GlobalSettings::getGlobalSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + makerFileName;
}

juce::String GlobalSettings::getNewsFile() const
{
    return getNewsFolder().getFullPathName() + "/" + productName + ".ovn";
}

juce::File GlobalSettings::getSamplesFolder()
{
    const auto custom = getCustomSamplesPath();

    if (custom.isNotEmpty())
        return followLink (juce::File (custom));

    return existingFolder (juce::File (getDefaultSamplesFolder()));
}

juce::String GlobalSettings::getCustomSamplesPath()
{
    auto path = loadSettings (true)->getStringAttribute (customSamplesKey);

    if (path.contains ("||"))
    {
        path = path.upToFirstOccurrenceOf ("||", false, false);
        setString (customSamplesKey, path, true);
    }

    return path;
}

//==============================================================================
juce::XmlElement* GlobalSettings::loadSettings (bool sortAttributes)
{
    loadDocument (productSettings, juce::File (getSettingsFile()), productName + "_GLOBAL_SETTINGS", sortAttributes);
    return productSettings.get();
}

juce::XmlElement* GlobalSettings::loadGlobalSettings (bool sortAttributes)
{
    loadDocument (makerSettings, juce::File (getGlobalSettingsFile()), makerTag, sortAttributes);
    return makerSettings.get();
}

bool GlobalSettings::saveSettings()
{
    return productDocument().writeTo (juce::File (getSettingsFile()));
}

void GlobalSettings::saveGlobalSettings()
{
    makerDocument().writeTo (juce::File (getGlobalSettingsFile()));
}

juce::XmlElement& GlobalSettings::productDocument()
{
    return productSettings != nullptr ? *productSettings : *loadSettings (true);
}

juce::XmlElement& GlobalSettings::makerDocument()
{
    return makerSettings != nullptr ? *makerSettings : *loadGlobalSettings (true);
}

//==============================================================================
juce::String GlobalSettings::getString (const juce::String& key, const juce::String& defaultValue)
{
    return productDocument().getStringAttribute (key, defaultValue);
}

bool GlobalSettings::getBool (const juce::String& key, bool defaultValue)
{
    return productDocument().getBoolAttribute (key, defaultValue);
}

int GlobalSettings::getInt (const juce::String& key, int defaultValue)
{
    return productDocument().getIntAttribute (key, defaultValue);
}

double GlobalSettings::getDouble (const juce::String& key, double defaultValue)
{
    return finiteOr (productDocument().getDoubleAttribute (key, defaultValue), defaultValue);
}

void GlobalSettings::setString (const juce::String& key, const juce::String& value, bool saveNow)
{
    productDocument().setAttribute (key, value);

    if (saveNow)
        saveSettings();
}

void GlobalSettings::setBool (const juce::String& key, bool value, bool saveNow)
{
    setString (key, boolText (value), saveNow);
}

void GlobalSettings::setDouble (const juce::String& key, double value, bool saveNow)
{
    setString (key, doubleText (value), saveNow);
}

//==============================================================================
juce::String GlobalSettings::getGlobalString (const juce::String& key, const juce::String& defaultValue)
{
    return makerDocument().getStringAttribute (key, defaultValue);
}

bool GlobalSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
    return makerDocument().getBoolAttribute (key, defaultValue);
}

int GlobalSettings::getGlobalInt (const juce::String& key, int defaultValue)
{
    return makerDocument().getIntAttribute (key, defaultValue);
}

double GlobalSettings::getGlobalDouble (const juce::String& key, double defaultValue)
{
    return finiteOr (makerDocument().getDoubleAttribute (key, defaultValue), defaultValue);
}

void GlobalSettings::setGlobalString (const juce::String& key, const juce::String& value, bool saveNow)
{
    makerDocument().setAttribute (key, value);

    if (saveNow)
        saveGlobalSettings();
}

void GlobalSettings::setGlobalBool (const juce::String& key, bool value, bool saveNow)
{
    setGlobalString (key, boolText (value), saveNow);
}

void GlobalSettings::setGlobalDouble (const juce::String& key, double value, bool saveNow)
{
    setGlobalString (key, doubleText (value), saveNow);
}

} // namespace torvix
