// Settings file bytes: the first byte picks the product file ("Quirvale.ovs") or the maker-wide
// file ("Orvalis.ovs"), the rest is its content. The processor reads its settings from it, the
// custom samples path is read (and repaired when it holds "||"), and a value is written back.
#include "FuzzSupport.h"
#include "QuirvaleProcessor.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    fuzz::process();
    static auto* processor = new QuirvaleProcessor();  // lives until exit, like the process set-up
    torvix::GlobalSettings settings ("Quirvale", "Orvalis");

    const bool makerFile = (data[0] & 1) != 0;
    const juce::File file (makerFile ? settings.getGlobalSettingsFile() : settings.getSettingsFile());
    file.replaceWithData (data + 1, size - 1);

    processor->loadGlobalSettings();
    settings.getCustomSamplesPath();
    settings.getDouble ("WindowSize", 1.0);
    settings.getGlobalInt ("OV-pn1", 1);
    settings.setDouble ("WindowSize", 1.25, true);
    settings.loadSettings (false);

    // Keep the notification fetch off for the next input.
    file.deleteFile();
    settings.setGlobalBool ("OV-pn1", false, true);
    return 0;
}
