// gtest comes first: the X11 headers that JUCE pulls in define None, which gtest also uses.
#include <gtest/gtest.h>

#include "GlobalSettings.h"
#include "TemporaryDataHome.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each test gets its own temporary data home and a settings object for product Quirvale of maker
// Orvalis.
class GlobalSettingsTest : public ::testing::Test
{
protected:
    // Maker-wide data folder under the redirected data home; the product and maker files live in
    // its Settings folder.
    juce::File data() const { return home.getFolder().getChildFile ("Orvalis"); }
    juce::File productFile() const { return data().getChildFile ("Settings/Quirvale.ovs"); }

    // Declared before settings, so the data home is redirected before settings is constructed and
    // restored only after settings is destroyed.
    TemporaryDataHome home;
    torvix::GlobalSettings settings { "Quirvale", "Orvalis" };
};

} // namespace

TEST_F (GlobalSettingsTest, FirstRunCreatesFoldersAndAnEmptyFileAndReadsDefaults)
{
    EXPECT_EQ (settings.getDataFolder(), data());
    // The product file is named after the product, the shared file after the maker.
    EXPECT_EQ (juce::File (settings.getSettingsFile()), productFile());
    EXPECT_EQ (juce::File (settings.getGlobalSettingsFile()), data().getChildFile ("Settings/Orvalis.ovs"));
    EXPECT_EQ (juce::File (settings.getNewsFile()), data().getChildFile ("Temp/News/Quirvale.ovn"));

    EXPECT_DOUBLE_EQ (settings.getDouble ("WindowSize", 1.0), 1.0);
    EXPECT_TRUE (settings.getBool ("InvertedRoom", true));
    EXPECT_FALSE (settings.getGlobalBool ("OV-LHMouse", false));
    // From an empty file, loadSettings builds a fresh root tagged with the product name; the
    // maker-wide root uses the maker name in capitals.
    EXPECT_EQ (settings.loadSettings (true)->getTagName(), "Quirvale_GLOBAL_SETTINGS");
    EXPECT_EQ (settings.loadGlobalSettings (true)->getTagName(), "ORVALIS_GLOBAL_SETTINGS");

    EXPECT_TRUE (productFile().existsAsFile());
    // Reading the defaults left the newly created product file empty.
    EXPECT_EQ (productFile().getSize(), 0);
    EXPECT_TRUE (settings.getNewsFolder().isDirectory());
    EXPECT_TRUE (settings.getPresetsFolder().isDirectory());
    EXPECT_TRUE (settings.getPresetsFolder().getFullPathName().startsWith (data().getFullPathName()));
}

TEST_F (GlobalSettingsTest, DataFolderBaseFollowsXdgRules)
{
    const auto fakeHome = home.getFolder().getChildFile ("home");
    // HOME points into the temporary folder, so the fallback is checked without touching the real
    // home.
    ScopedEnvironmentVariable scopedHome ("HOME", fakeHome.getFullPathName());
    const auto fromHome = fakeHome.getChildFile (".local/share/Orvalis");

    // Blank counts as unset; a relative path (or one starting with '~') is ignored.
    for (const char* xdg : { "", "   ", "relative/data", "~/data", " /leading/space" })
    {
        // Each of these values must make getDataHome fall back to $HOME/.local/share.
        TemporaryDataHome::set (xdg);
        EXPECT_EQ (torvix::GlobalSettings::getDataHome(), fakeHome.getChildFile (".local/share")) << "XDG_DATA_HOME='" << xdg << "'";
        EXPECT_EQ (settings.getDataFolder(), fromHome) << "XDG_DATA_HOME='" << xdg << "'";
    }
    // getDataFolder creates the folder it returns.
    EXPECT_TRUE (fromHome.isDirectory());

    // An absolute value with a trailing slash is accepted and names the same folder as without it.
    TemporaryDataHome::set (home.getFolder().getFullPathName() + "/");
    EXPECT_EQ (settings.getDataFolder(), data());
    EXPECT_EQ (torvix::GlobalSettings::getDataHome(), home.getFolder());
}

TEST_F (GlobalSettingsTest, DataHomeWithoutAUsableHomeIsTheAccountsHome)
{
    // What a host started without a login environment may see: the account's home stands in.
    const auto* account = ::getpwuid (::getuid());
    // getpwuid reads the account database; if the account has no entry, an empty File is expected.
    const auto expected = account != nullptr ? juce::File (account->pw_dir).getChildFile (".local/share") : juce::File();
    TemporaryDataHome::set ("");

    for (const char* value : { "", "relative/home" })
    {
        // An empty or relative HOME is treated like a missing one.
        ScopedEnvironmentVariable scopedHome ("HOME", value);
        EXPECT_EQ (torvix::GlobalSettings::getDataHome(), expected) << "HOME='" << value << "'";
    }
}

TEST_F (GlobalSettingsTest, ValuesRoundTripThroughTheFiles)
{
    // With false the changes stay in memory until saveSettings writes the product file, while
    // setGlobalBool with true writes the maker file at once.
    settings.setDouble ("Brightness", 0.25, false);
    settings.setBool ("LoadIRinAudioThread", true, false);
    settings.setString ("CustomSamplesPath", "/x y", false);
    ASSERT_TRUE (settings.saveSettings());
    settings.setGlobalBool ("OV-AccelerateGUI", true, true);

    // A fresh instance reads both files, so each value must have reached disk.
    torvix::GlobalSettings other ("Quirvale", "Orvalis");
    EXPECT_DOUBLE_EQ (other.getDouble ("Brightness", 0.0), 0.25);
    EXPECT_TRUE (other.getBool ("LoadIRinAudioThread", false));
    EXPECT_EQ (other.getString ("CustomSamplesPath", {}), "/x y");
    EXPECT_TRUE (other.getGlobalBool ("OV-AccelerateGUI", false));

    auto xml = juce::parseXML (productFile());
    ASSERT_NE (xml, nullptr);
    // Booleans are stored as "1".
    EXPECT_EQ (xml->getStringAttribute ("LoadIRinAudioThread"), "1");
}

TEST_F (GlobalSettingsTest, NumbersThatAreNoNumbersReadAsZeroAndNaNAsTheDefault)
{
    settings.setString ("WindowSize", "large", false);
    settings.setString ("Brightness", "nan", false);
    settings.setGlobalString ("OV-Scale", "NaN", false);
    settings.setString ("Contrast", "inf", false);

    // Text that is no number reads as 0, not as the default; NaN, in either case, gives the
    // default instead.
    EXPECT_EQ (settings.getDouble ("WindowSize", 1.0), 0.0);
    EXPECT_EQ (settings.getDouble ("Brightness", 0.25), 0.25);
    EXPECT_EQ (settings.getGlobalDouble ("OV-Scale", 1.5), 1.5);
    EXPECT_TRUE (std::isinf (settings.getDouble ("Contrast", 0.0)));   // clamped by the reader
}

TEST_F (GlobalSettingsTest, ReloadBeforeWriteKeepsKeysOfOtherInstances)
{
    torvix::GlobalSettings editor ("Quirvale", "Orvalis");
    // This read loads the product file now, before editor writes to it.
    EXPECT_FALSE (settings.getBool ("InvertedRoom", false));   // this instance now holds an old document

    editor.setDouble ("WindowSize", 1.5, true);

    // Re-reading the file picks up editor's WindowSize, so the save that follows writes both keys.
    settings.loadSettings (true);
    settings.setBool ("InvertedRoom", true, true);

    torvix::GlobalSettings reader ("Quirvale", "Orvalis");
    EXPECT_DOUBLE_EQ (reader.getDouble ("WindowSize", 1.0), 1.5);
    EXPECT_TRUE (reader.getBool ("InvertedRoom", false));
}

TEST_F (GlobalSettingsTest, LoadSortsAttributesAndKeepsAForeignTag)
{
    productFile().getParentDirectory().createDirectory();
    // A root tag other than the product's, unsorted attributes and a child element.
    ASSERT_TRUE (productFile().replaceWithText (R"(<?xml version="1.0"?><OTHER b="1" A="2" c="3"><child/></OTHER>)"));

    auto* doc = settings.loadSettings (true);
    doc->setAttribute ("a2", "4");
    ASSERT_TRUE (settings.saveSettings());

    auto xml = juce::parseXML (productFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OTHER");
    ASSERT_EQ (xml->getNumAttributes(), 4);
    // Attributes are sorted on load, and the save keeps the held order.
    EXPECT_EQ (xml->getAttributeName (0), "A");
    EXPECT_EQ (xml->getAttributeName (1), "b");
    EXPECT_EQ (xml->getAttributeName (2), "c");
    EXPECT_EQ (xml->getAttributeName (3), "a2");   // added after the load: appended
}

TEST_F (GlobalSettingsTest, MalformedFileGivesDefaultsAndIsOverwrittenBySave)
{
    productFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (productFile().replaceWithText ("WindowSize=1.5 <<<"));

    EXPECT_DOUBLE_EQ (settings.getDouble ("WindowSize", 1.0), 1.0);
    EXPECT_EQ (settings.loadSettings (true)->getTagName(), "Quirvale_GLOBAL_SETTINGS");
    ASSERT_TRUE (settings.saveSettings());
    EXPECT_NE (juce::parseXML (productFile()), nullptr);
}

TEST_F (GlobalSettingsTest, ManyAttributesLoadSortedAndValuesSurviveALoadSaveCycle)
{
    // 12,000 attributes (about 180 KB), in reverse order, and a value that needs escaping.
    juce::MemoryOutputStream text;   // grows geometrically, unlike a String
    text << "<?xml version=\"1.0\"?><Quirvale_GLOBAL_SETTINGS";
    // Names padded to five digits so that their text order matches their numbers, written from
    // k11999 down to k00000.
    for (int i = 11999; i >= 0; --i)
        text << " k" << juce::String (i).paddedLeft ('0', 5) << "=\"" << i << "\"";
    const auto accent = juce::String::fromUTF8 ("\xc3\xa9");
    // The Odd value mixes named entities, numeric references for newline and tab, and a two-byte
    // UTF-8 character.
    text << " WindowSize=\"1.5\" Odd=\"a&amp;b &lt;c&gt; &quot;d&quot;&#10;&#9;" << accent << "\"/>";
    productFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (productFile().replaceWithText (text.toString()));

    auto* doc = settings.loadSettings (true);
    // 12000 numbered keys plus WindowSize and Odd.
    ASSERT_EQ (doc->getNumAttributes(), 12002);
    EXPECT_EQ (doc->getAttributeName (0), "k00000");
    EXPECT_EQ (doc->getAttributeName (11999), "k11999");
    // Odd follows k11999, and WindowSize comes last at 12001, so the sort ignores case: in ASCII,
    // 'O' sorts before 'k'.
    EXPECT_EQ (doc->getAttributeName (12000), "Odd");
    EXPECT_DOUBLE_EQ (settings.getDouble ("WindowSize", 1.0), 1.5);

    const auto odd = "a&b <c> \"d\"\n\t" + accent;
    EXPECT_EQ (doc->getStringAttribute ("Odd"), odd);
    // The save must escape the value again so that the next load returns it unchanged.
    ASSERT_TRUE (settings.saveSettings());
    EXPECT_EQ (settings.loadSettings (true)->getStringAttribute ("Odd"), odd);
}

TEST_F (GlobalSettingsTest, OversizedAndSpecialFilesAreRefusedKeepingTheDefaults)
{
    // Far larger than any settings file: refused as corrupt, and replaced by the next save.
    juce::MemoryOutputStream text;   // grows geometrically, unlike a String
    text << "<Quirvale_GLOBAL_SETTINGS WindowSize=\"1.5\"";
    // Entries take 7 to 11 bytes each, about 430 KB in all, compared with the roughly 180 KB file
    // that loads in the test above.
    for (int i = 0; i < 40000; ++i)
        text << " k" << i << "=\"1\"";
    text << "/>";
    productFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (productFile().replaceWithText (text.toString()));

    EXPECT_DOUBLE_EQ (settings.getDouble ("WindowSize", 1.0), 1.0);
    // A refused file leaves an empty root, so none of its keys come through.
    EXPECT_EQ (settings.loadSettings (true)->getNumAttributes(), 0);
    settings.setDouble ("WindowSize", 1.25, true);
    // The save replaces the oversized file with one holding only the new value.
    EXPECT_LT (productFile().getSize(), 1000);

    // A FIFO in place of the maker-wide file would block the read until a writer comes.
    const auto makerFile = juce::File (settings.getGlobalSettingsFile());
    ASSERT_TRUE (makerFile.deleteFile());
    // The maker-wide file is deleted first because mkfifo fails on a path that already exists.
    ASSERT_EQ (::mkfifo (makerFile.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_FALSE (settings.getGlobalBool ("OV-LHMouse", false));
    // The pipe is handled like a missing file: default values and a fresh root tag.
    EXPECT_EQ (settings.loadGlobalSettings (true)->getTagName(), "ORVALIS_GLOBAL_SETTINGS");
}

TEST_F (GlobalSettingsTest, UnwritableDataFolderMakesSavesFailQuietly)
{
    const auto blocker = home.getFolder().getChildFile ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    TemporaryDataHome::set (blocker.getFullPathName());   // the data folder cannot exist below a file

    settings.setDouble ("WindowSize", 1.5, false);
    // The save reports failure through its result rather than by throwing.
    EXPECT_FALSE (settings.saveSettings());
    settings.setGlobalBool ("OV-LHMouse", true, true);   // no result; must not crash
    EXPECT_DOUBLE_EQ (settings.getDouble ("WindowSize", 1.0), 1.5);   // the held document stays
}

TEST_F (GlobalSettingsTest, CustomSamplesPathKeepsTheFirstOfJoinedFoldersAndIsNeverCreated)
{
    const auto first = home.getFolder().getChildFile ("missing/first");
    const auto second = home.getFolder().getChildFile ("second");
    // Two folders joined by "||"; only the first is kept, both in memory and in the file that this
    // save writes.
    settings.setString ("CustomSamplesPath", first.getFullPathName() + "||" + second.getFullPathName(), true);

    EXPECT_EQ (settings.getCustomSamplesPath(), first.getFullPathName());
    EXPECT_EQ (juce::parseXML (productFile())->getStringAttribute ("CustomSamplesPath"), first.getFullPathName());

    EXPECT_EQ (settings.getSamplesFolder(), first);
    // A custom samples folder is returned as it is, without being created.
    EXPECT_FALSE (first.exists());

    settings.setString ("CustomSamplesPath", {}, true);
    // With the custom path cleared, the default folder is returned and created.
    const auto defaultFolder = settings.getSamplesFolder();
    EXPECT_EQ (defaultFolder.getFullPathName(), settings.getDefaultSamplesFolder());
    EXPECT_TRUE (defaultFolder.isDirectory());
}

TEST_F (GlobalSettingsTest, SymbolicLinkAtTheDataFolderIsFollowed)
{
    const auto target = home.getFolder().getChildFile ("real");
    ASSERT_TRUE (target.createDirectory());
    // data() is now a link to target; getDataFolder must return the target, and the settings file
    // path is built on it.
    ASSERT_TRUE (target.createSymbolicLink (data(), true));

    EXPECT_EQ (settings.getDataFolder(), target);
    EXPECT_EQ (juce::File (settings.getSettingsFile()), target.getChildFile ("Settings/Quirvale.ovs"));
}
