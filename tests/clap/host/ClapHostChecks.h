// Checks that hosts and CLAP validators make of a plug-in, run through its C interface only. Each
// returns the faults it found as readable texts (empty when all is well), so a test can show
// them all at once. Main thread only; the plug-ins are created and destroyed by the caller,
// except where a check says it makes its own instances.
#pragma once

#include "ClapExtensions.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ClapTestHost;

namespace ClapHostChecks
{

// For every parameter: each value of a dense grid (every whole value of a stepped or plain-domain
// range) turned into text, that text read back and turned into text again must give the same
// text. `typedTexts` names, per parameter name, texts a user could type that must come back as
// typed.
std::vector<std::string> valueTextsRoundTrip (const clap_plugin_t& plugin,
                                              const std::map<std::string, std::vector<std::string>>& typedTexts = {});

// The state round trip as validators do it: in a fresh instance every parameter gets a random
// value through params.flush and the state is saved; a second fresh instance loads it. The load
// must be answered by one values rescan once it has returned, and by nothing else (no dirty
// mark, parameter event or flush request), give every parameter its saved value, and a save there must equal the first save once `normalise`
// has removed what may differ between two saves. Both instances run under strict test hosts.
std::vector<std::string> stateRoundTrip (const clap_plugin_entry_t& entry, unsigned seed,
                                         const std::function<std::string (const std::vector<unsigned char>&)>& normalise);

// The editor's resize hints and adjust_size for a few host sizes: a resizable editor must say so
// in its hints, and every adjusted size must keep the hinted aspect ratio, be its own adjustment,
// and be accepted by set_size. Needs a created editor.
std::vector<std::string> resizeHints (const clap_plugin_t& plugin, const std::vector<std::pair<uint32_t, uint32_t>>& hostSizes);

} // namespace ClapHostChecks
