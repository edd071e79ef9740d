/*
 * Locates the per-user data folders and holds the product and maker XML settings documents. Each
 * document is held in a unique_ptr that productDocument or makerDocument fill on first use through
 * loadDocument. loadDocument reads a bounded regular file, falls back to an empty element with the
 * expected tag, and can rebuild it with sorted attributes. Typed getters read attributes of the
 * held document; setters change it in memory, and it reaches disk only through saveSettings or
 * saveGlobalSettings. Every path derives from getDataHome, and the folder getters create missing
 * folders along the way.
 */
#include "GlobalSettings.h"

#include "SafeFiles.h"
#include "XmlText.h"

#include <algorithm>
#include <pwd.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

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

// The home folder of the account the process runs as; getpwuid_r, since any thread may ask.
juce::String accountHome()
{
    // getpwuid_r writes the record's strings into this buffer; if they do not fit, the call fails
    // and the empty string is returned.
    std::vector<char> buffer (16384);
    passwd entry {};
    passwd* found = nullptr;

    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return juce::String::fromUTF8 (found->pw_dir);

    return {};
}

// Bools are stored as the integers 0 and 1; doubles in JUCE's round-trip form.
juce::String boolText (bool value) { return value ? "1" : "0"; }
juce::String doubleText (double value) { return juce::var (value).toString(); }

// "nan" in a hand-edited file would pass every clamp; it reads as the default instead.
double finiteOr (double value, double defaultValue) { return std::isnan (value) ? defaultValue : value; }

// Our settings files hold a few dozen short values; anything far larger is not one of them.
constexpr size_t maxSettingsFileBytes = 256 * 1024;

juce::String escapedAttributeValue (const juce::String& value)
{
    juce::String escaped;
    escaped.preallocateBytes (value.getNumBytesAsUTF8() + 16);

    // Walks whole code points, so multi-byte characters are copied intact; a character below 32
    // becomes a numeric reference, for example a newline becomes "&#10;".
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '&':  escaped << "&amp;"; break;
            case '<':  escaped << "&lt;"; break;
            case '>':  escaped << "&gt;"; break;
            case '"':  escaped << "&quot;"; break;
            default:
                if (c < 32)
                    escaped << "&#" << (int) c << ';';
                else
                    escaped += c;
        }
    }

    return escaped;
}

// The element with its attributes in case-insensitive alphabetical order (the first of equal
// names wins). Built as text and parsed once: JUCE's element appends an attribute only after
// searching for it, which is quadratic in their number.
std::unique_ptr<juce::XmlElement> sortedByName (const juce::XmlElement& element)
{
    juce::NamedValueSet values;
    values.setFromXmlAttributes (element);   // one walk of the attribute list

    std::vector<std::pair<juce::String, juce::String>> attributes;
    std::unordered_set<juce::String> seen;

    for (const auto& value : values)
    {
        // The walk decodes "base64:" attributes into binary values; they are written back as found.
        auto name = value.name.toString();
        const auto* block = value.value.getBinaryData();

        if (block != nullptr)
            name = "base64:" + name;

        if (seen.insert (name).second)
            attributes.emplace_back (name, block != nullptr ? block->toBase64Encoding() : value.value.toString());
    }

    // compareIgnoreCase puts "Alpha" before "beta"; stable_sort keeps names that differ only in
    // case in the order the walk gave them.
    std::stable_sort (attributes.begin(), attributes.end(), [] (const auto& a, const auto& b)
    {
        return a.first.compareIgnoreCase (b.first) < 0;
    });

    juce::MemoryOutputStream text;
    text << "<" << element.getTagName();

    for (const auto& [name, value] : attributes)
        text << " " << name << "=\"" << escapedAttributeValue (value) << "\"";

    text << "/>";

    // If the assembled text fails to parse, an element with the same tag and no attributes is
    // returned, so the caller never gets null.
    if (auto sorted = XmlText::parseText (text.toString()))
        return sorted;

    return std::make_unique<juce::XmlElement> (element.getTagName());
}

void loadDocument (std::unique_ptr<juce::XmlElement>& held, const juce::File& file,
                   const juce::String& tag, bool sortAttributes)
{
    // A missing file is created empty so that it exists before the first save; the empty read then
    // yields no document and the tag-only element below is used.
    if (! file.existsAsFile())
        file.create();

    // A file that is not a regular file, or far too large, is refused like a malformed one:
    // the defaults apply, and the next save replaces it.
    juce::MemoryBlock bytes;
    // Assigning held destroys the previously held document, so a pointer returned by an earlier
    // load stops being valid after any reload.
    held = SafeFiles::readRegularFile (file, bytes, maxSettingsFileBytes)
               ? XmlText::parse (bytes.getData(), bytes.getSize())
               : nullptr;

    if (held == nullptr)
        held = std::make_unique<juce::XmlElement> (tag);

    if (sortAttributes)
        held = sortedByName (*held);
}
} // namespace

// Spaces are removed once here, so every path and tag built later has none: "A B" gives "AB".
GlobalSettings::GlobalSettings (const juce::String& product, const juce::String& maker)
    : productName (product.removeCharacters (" ")),
      makerName (maker.removeCharacters (" "))
{
}

GlobalSettings::~GlobalSettings() = default;

//==============================================================================
juce::File GlobalSettings::getDataHome()
{
    // The XDG rules ignore a relative XDG_DATA_HOME; a blank one counts as unset.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // Only an absolute value counts: "/data" is used as it is, while "data" or a blank value falls
    // through to HOME.
    if (xdg.startsWithChar ('/'))
        return juce::File (xdg);

    // HOME may be unset or blank in a host started by a service; the account's home stands in.
    auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    if (! home.startsWithChar ('/'))
        home = accountHome();

    // With neither an absolute HOME nor an account home, an empty File comes back.
    return home.startsWithChar ('/') ? juce::File (home).getChildFile (".local/share") : juce::File();
}

juce::File GlobalSettings::getDataFolder() const
{
    return existingFolder (getDataHome().getChildFile (makerName));
}

juce::File GlobalSettings::getSettingsFolder() const
{
    // Each subfolder getter chains through getDataFolder, so every call reads the environment
    // again and may create several folders.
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
    // loadSettings re-reads the product file and replaces the held document, so values set without
    // saveNow and not yet saved are lost by this call, and so by getSamplesFolder.
    auto path = loadSettings (true)->getStringAttribute (customSamplesKey);

    if (path.contains ("||"))
    {
        // A stored "/music/pads||x" becomes "/music/pads" and is saved at once.
        path = path.upToFirstOccurrenceOf ("||", false, false);
        setString (customSamplesKey, path, true);
    }

    return path;
}

//==============================================================================
juce::XmlElement* GlobalSettings::loadSettings (bool sortAttributes)
{
    // The root tag derives from the space-free product name, for example "AB_GLOBAL_SETTINGS".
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
    // When nothing has been loaded yet, productDocument reads the file first, so saving before any
    // load writes back its current content, with its attributes sorted.
    return productDocument().writeTo (juce::File (getSettingsFile()));
}

void GlobalSettings::saveGlobalSettings()
{
    makerDocument().writeTo (juce::File (getGlobalSettingsFile()));
}

juce::XmlElement& GlobalSettings::productDocument()
{
    // The first access loads with sorting, so either document is reordered by name before any get
    // or set.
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
    // Reads the "1" or "0" that setBool writes.
    return productDocument().getBoolAttribute (key, defaultValue);
}

int GlobalSettings::getInt (const juce::String& key, int defaultValue)
{
    return productDocument().getIntAttribute (key, defaultValue);
}

double GlobalSettings::getDouble (const juce::String& key, double defaultValue)
{
    // Only NaN is replaced: a stored "nan" gives defaultValue, while "1.5" gives 1.5.
    return finiteOr (productDocument().getDoubleAttribute (key, defaultValue), defaultValue);
}

void GlobalSettings::setString (const juce::String& key, const juce::String& value, bool saveNow)
{
    // The change lives only in memory until a save, so a reload before then discards it.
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
    // The same NaN rule as getDouble, applied to the maker-wide document.
    return finiteOr (makerDocument().getDoubleAttribute (key, defaultValue), defaultValue);
}

void GlobalSettings::setGlobalString (const juce::String& key, const juce::String& value, bool saveNow)
{
    // As with setString, but for the maker-wide document; other instances see the value only after
    // it is saved and they reload.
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
