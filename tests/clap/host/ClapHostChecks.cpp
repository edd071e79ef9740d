/*
 * Runs three plug-in checks over the CLAP C interface and returns each fault as a message:
 * value-text round trips, a save and load between two fresh instances under strict test hosts, and
 * editor resize hints. Small helpers format messages, gather parameter infos, choose which
 * parameters are walked in whole steps and wrap value_to_text. The state check makes and destroys
 * its own instances and watches the order of host calls the load triggers.
 */
#include "ClapHostChecks.h"

#include "ClapMemoryStreams.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"

#include <cmath>
#include <random>
#include <sstream>

namespace ClapHostChecks
{

namespace
{
// Folds every piece into one stream; a precision of 9 keeps enough digits to tell close values
// apart, e.g. 0.333333333.
template <typename... Pieces>
std::string text (const Pieces&... pieces)
{
    std::ostringstream out;
    out.precision (9);
    (out << ... << pieces);
    return out.str();
}

std::vector<clap_param_info_t> parameterInfos (const clap_plugin_t& plugin, const clap_plugin_params_t& params)
{
    std::vector<clap_param_info_t> infos;
    // Indices whose get_info fails are skipped, so the result may hold fewer infos than count
    // reports.
    for (uint32_t i = 0; i < params.count (&plugin); ++i)
    {
        clap_param_info_t info {};
        if (params.get_info (&plugin, i, &info))
            infos.push_back (info);
    }
    return infos;
}

// Whole values only: a stepped parameter, or one whose CLAP value is an item index.
bool takesWholeValues (const clap_param_info_t& info)
{
    // Any range wider than 1.0 counts as whole-valued even without the stepped flag: 0..100 is
    // walked as 0, 1, ..., 100, while an unstepped 0..1 gets the fine grid.
    return (info.flags & CLAP_PARAM_IS_STEPPED) != 0 || info.max_value - info.min_value > 1.0;
}

struct TextResult
{
    bool ok = false;
    std::string text;
};

TextResult valueToText (const clap_plugin_t& plugin, const clap_plugin_params_t& params, clap_id id, double value)
{
    // Zeroed so that a plug-in that writes nothing leaves an empty string, which the caller treats
    // as no text.
    char display[256] = {};
    const bool ok = params.value_to_text (&plugin, id, value, display, sizeof (display));
    return { ok, display };
}
} // namespace

std::vector<std::string> valueTextsRoundTrip (const clap_plugin_t& plugin,
                                              const std::map<std::string, std::vector<std::string>>& typedTexts)
{
    std::vector<std::string> faults;
    const auto* params = pluginExtension<clap_plugin_params_t> (&plugin, CLAP_EXT_PARAMS);
    if (params == nullptr)
        return { "no params extension" };

    // 4000 steps give 4001 values including both ends, e.g. 0.00025 apart for a 0..1 range.
    constexpr int gridSteps = 4000;
    constexpr size_t faultsPerParameter = 5;

    for (const auto& info : parameterInfos (plugin, *params))
    {
        size_t found = 0;
        // Only the first five faults of a parameter become messages; found still counts all of
        // them for the summary line.
        auto fault = [&] (const std::string& message)
        {
            if (found++ < faultsPerParameter)
                faults.push_back (std::string (info.name) + ": " + message);
        };

        // The text of a value read back must show the same text.
        std::vector<double> values;
        if (takesWholeValues (info))
            for (double v = info.min_value; v <= info.max_value; v += 1.0)
                values.push_back (v);
        else
            for (int i = 0; i <= gridSteps; ++i)
                values.push_back (info.min_value + (info.max_value - info.min_value) * i / gridSteps);

        for (const auto value : values)
        {
            const auto first = valueToText (plugin, *params, info.id, value);
            if (! first.ok || first.text.empty())
            {
                fault (text ("value_to_text (", value, ") gave no text"));
                continue;
            }
            double readBack = 0.0;
            // A refused text skips the second conversion, since there is no value to show.
            if (! params->text_to_value (&plugin, info.id, first.text.c_str(), &readBack))
            {
                fault (text ("its own text \"", first.text, "\" of ", value, " is refused by text_to_value"));
                continue;
            }
            const auto second = valueToText (plugin, *params, info.id, readBack);
            // Only texts are compared, so a value that reads back slightly different still passes
            // when it shows the same text.
            if (second.text != first.text)
                fault (text (value, " shows \"", first.text, "\", which reads back as ", readBack, " showing \"", second.text, "\""));
        }

        // What a user types within the parameter's resolution comes back as typed.
        if (const auto typed = typedTexts.find (info.name); typed != typedTexts.end())
        {
            for (const auto& typedText : typed->second)
            {
                double value = 0.0;
                if (! params->text_to_value (&plugin, info.id, typedText.c_str(), &value))
                {
                    fault (text ("the typed text \"", typedText, "\" is refused"));
                    continue;
                }
                const auto shown = valueToText (plugin, *params, info.id, value);
                if (shown.text != typedText)
                    fault (text ("typing \"", typedText, "\" gives ", value, ", which shows \"", shown.text, "\""));
            }
        }

        // E.g. eight faults give five messages followed by "3 more faults".
        if (found > faultsPerParameter)
            faults.push_back (text (info.name, ": ", found - faultsPerParameter, " more faults"));
    }
    return faults;
}

std::vector<std::string> stateRoundTrip (const clap_plugin_entry_t& entry, unsigned seed,
                                         const std::function<std::string (const std::vector<unsigned char>&)>& normalise)
{
    std::vector<std::string> faults;
    std::mt19937 random (seed);
    // Strict makes both hosts record rule breaks as violations and refuse main-thread-only calls
    // from other threads.
    HostOptions strict;
    strict.strict = true;

    // The first instance: random values through params.flush, then a save.
    ClapTestHost firstHost (strict);
    const auto* first = createFirstPlugin (entry, firstHost.clapHost());
    if (first == nullptr || ! firstHost.initPlugin (first))
        return { "the first instance could not be created" };
    // Lets timers, descriptors and callback requests made during init run before any parameter is
    // set.
    firstHost.pumpMainThread();

    const auto* params = pluginExtension<clap_plugin_params_t> (first, CLAP_EXT_PARAMS);
    const auto* state = pluginExtension<clap_plugin_state_t> (first, CLAP_EXT_STATE);
    if (params == nullptr || state == nullptr)
    {
        first->destroy (first);
        return { "no params or state extension" };
    }

    ClapEventList in, out;
    const auto infos = parameterInfos (*first, *params);
    for (const auto& info : infos)
    {
        // Uniform over the whole range, rounded for whole-valued parameters so that the value is a
        // valid step; the seed makes the values repeatable.
        double value = std::uniform_real_distribution<double> (info.min_value, info.max_value) (random);
        if (takesWholeValues (info))
            value = std::round (value);
        in.pushParamValue (info.id, value);
    }
    // A flush outside processing applies the queued values; the pump after it answers any callback
    // the change requested.
    params->flush (first, in.in(), out.out());
    firstHost.pumpMainThread();

    std::map<clap_id, double> saved;
    // The values are read back after the flush, so the later comparison uses what the plug-in made
    // of each random value rather than the value sent.
    for (const auto& info : infos)
        params->get_value (first, info.id, &saved[info.id]);
    ClapMemoryOStream firstSave;
    if (! state->save (first, &firstSave.stream))
        faults.push_back ("the first save failed");
    for (const auto& violation : firstHost.violations())
        faults.push_back ("first instance: " + violation);
    first->destroy (first);

    // The second instance loads it.
    ClapTestHost secondHost (strict);
    const auto* second = createFirstPlugin (entry, secondHost.clapHost());
    if (second == nullptr || ! secondHost.initPlugin (second))
        return { "the second instance could not be created" };
    secondHost.pumpMainThread();
    params = pluginExtension<clap_plugin_params_t> (second, CLAP_EXT_PARAMS);
    state = pluginExtension<clap_plugin_state_t> (second, CLAP_EXT_STATE);

    // Taken after init and its pump, so only flush requests made by the load or by the pumps after
    // it count.
    const int flushRequestsBefore = secondHost.flushRequests;
    // Clears the calls made during init, so callOrder then holds only what follows the load.
    secondHost.clearCallOrder();
    ClapMemoryIStream stream (firstSave.bytes);
    if (! state->load (second, &stream.stream))
        faults.push_back ("the load failed");
    // Puts a marker in the call order: calls made inside load come before it, and calls answered
    // later come after it.
    secondHost.note ("load returned");
    // Three pumps give a request made in load, and one made again from on_main_thread, a turn to
    // be answered, since each pump runs on_main_thread at most once.
    for (int i = 0; i < 3; ++i)
        secondHost.pumpMainThread();

    // The loaded values differ from the fresh instance's: validators ask for a values rescan,
    // and a host that still holds the fresh values inside the load would take one sent there
    // for an edit. No dirty mark and no flush: the load is the host's own.
    const std::vector<std::string> expectedCalls { "request_callback", "load returned", "rescan values" };
    if (const auto calls = secondHost.callOrder(); calls != expectedCalls)
    {
        std::string list;
        for (const auto& call : calls)
            list += (list.empty() ? "" : ", ") + call;
        faults.push_back ("the load was answered with " + list + " instead of a values rescan after it returned");
    }
    if (secondHost.dirtyMarks != 0)
        faults.push_back ("the load marked the state dirty");
    if (secondHost.flushRequests != flushRequestsBefore)
        faults.push_back (text ("the load requested ", secondHost.flushRequests - flushRequestsBefore, " flushes"));

    in.clear();
    out.clear();
    // A flush with empty input lets any parameter events queued by the load come out now; none are
    // expected.
    params->flush (second, in.in(), out.out());
    if (out.size() > 0)
        faults.push_back (text ("the load sent ", out.size(), " parameter events back, the first of type ", out.get (0)->type));

    for (const auto& info : infos)
    {
        double restored = 0.0;
        params->get_value (second, info.id, &restored);
        // The tolerance is relative with a floor of 1: a saved 5000 allows 0.005, while a saved
        // 0.3 allows 0.000001.
        if (std::abs (restored - saved[info.id]) > 1.0e-6 * std::max (1.0, std::abs (saved[info.id])))
            faults.push_back (text (info.name, " was saved as ", saved[info.id], " and restored as ", restored));
    }

    // The saves are compared after normalise, and both normalised texts go into the message so the
    // difference can be read.
    ClapMemoryOStream secondSave;
    if (! state->save (second, &secondSave.stream))
        faults.push_back ("the second save failed");
    else if (normalise (secondSave.bytes) != normalise (firstSave.bytes))
        faults.push_back ("the second save differs from the first:\n" + normalise (firstSave.bytes) + "\n" + normalise (secondSave.bytes));

    for (const auto& violation : secondHost.violations())
        faults.push_back ("second instance: " + violation);
    second->destroy (second);
    return faults;
}

std::vector<std::string> resizeHints (const clap_plugin_t& plugin, const std::vector<std::pair<uint32_t, uint32_t>>& hostSizes)
{
    std::vector<std::string> faults;
    const auto* gui = pluginExtension<clap_plugin_gui_t> (&plugin, CLAP_EXT_GUI);
    if (gui == nullptr)
        return { "no gui extension" };

    clap_gui_resize_hints_t hints {};
    if (! gui->get_resize_hints (&plugin, &hints))
        return { "could not get the resize hints" };
    // A resizable editor must hint both directions as resizable and a fixed one neither, so any
    // mismatch with can_resize is a fault.
    const bool resizable = gui->can_resize (&plugin);
    if (hints.can_resize_horizontally != resizable || hints.can_resize_vertically != resizable)
        faults.push_back (text ("the hints say horizontally ", hints.can_resize_horizontally, ", vertically ",
                                hints.can_resize_vertically, " but can_resize says ", resizable));
    if (hints.preserve_aspect_ratio && (hints.aspect_ratio_width == 0 || hints.aspect_ratio_height == 0))
        faults.push_back ("an aspect ratio with a zero term");
    // Fixed-size editors are not asked to adjust sizes.
    if (! resizable)
        return faults;

    for (const auto& [hostWidth, hostHeight] : hostSizes)
    {
        uint32_t width = hostWidth, height = hostHeight;
        const auto size = text (hostWidth, "x", hostHeight);
        // The aspect test after this cross-multiplies to avoid division: |width*h - height*w| <= w
        // means the height is within one pixel of width*h/w. For 16:9 at width 1000, a height of
        // 562 passes (|9000-8992| = 8 <= 16) and 561 fails (24).
        if (! gui->adjust_size (&plugin, &width, &height))
        {
            faults.push_back ("adjust_size refused " + size);
            continue;
        }
        // Whole pixels: the ratio holds to within one pixel of the height.
        if (hints.preserve_aspect_ratio
            && std::abs ((double) width * hints.aspect_ratio_height - (double) height * hints.aspect_ratio_width)
                   > (double) hints.aspect_ratio_width)
            faults.push_back (text (size, " became ", width, "x", height, ", not ", hints.aspect_ratio_width, ":", hints.aspect_ratio_height));

        uint32_t again = width, againHeight = height;
        // Each size is adjusted twice; a size that moves again on the second pass means
        // adjust_size does not settle on one answer.
        if (! gui->adjust_size (&plugin, &again, &againHeight) || again != width || againHeight != height)
            faults.push_back (text (size, " became ", width, "x", height, ", which adjusts to ", again, "x", againHeight));
        if (! gui->set_size (&plugin, width, height))
            faults.push_back (text ("set_size refused the adjusted ", width, "x", height));
        uint32_t actualWidth = 0, actualHeight = 0;
        // A failing get_size is not reported; only a successful one that disagrees with the size
        // set is.
        if (gui->get_size (&plugin, &actualWidth, &actualHeight) && (actualWidth != width || actualHeight != height))
            faults.push_back (text ("set_size (", width, "x", height, ") left the editor at ", actualWidth, "x", actualHeight));
    }
    return faults;
}

} // namespace ClapHostChecks
