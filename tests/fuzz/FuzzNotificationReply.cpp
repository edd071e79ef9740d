// A notification service reply as the fetch thread handles it: the bytes taken as text, checked by
// torvix::PluginNotifications::parseDocument, and when accepted written to the cache file and
// turned into items by parseNewsFile. No fetch is ever started.
#include "FuzzSupport.h"
#include "PluginNotifications.h"
#include "XmlText.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::process();
    static auto* notifications = new torvix::PluginNotifications ("Quirvale", "http://127.0.0.1:9/");  // lives until exit, like the process set-up
    static const juce::File cacheFile (torvix::GlobalSettings ("Quirvale", "Orvalis").getNewsFile());

    juce::String text;
    if (! XmlText::toText (data, size, text))
        return 0;

    if (text.containsIgnoreCase ("error") || torvix::PluginNotifications::parseDocument (text) == nullptr)
        return 0;

    if (cacheFile.replaceWithText (text, false, false, "\r\n"))
        notifications->parseNewsFile();
    for (const auto& item : notifications->getItems())
        (void) item.title.length();
    return 0;
}
