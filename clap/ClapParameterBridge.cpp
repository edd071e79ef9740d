#include "ClapParameterBridge.h"

#include <cmath>

namespace
{
// The host change being applied on this thread: a host value reaching the listeners of one
// parameter, or a host state load (every parameter). Per thread, so a change made meanwhile on
// another thread is still sent; per parameter, so a listener that changes another parameter in
// answer to a host value has that change sent.
struct HostChangeScope
{
    const ClapParameterBridge* bridge = nullptr;
    int parameterIndex = -1;   // -1: every parameter
};
thread_local HostChangeScope applyingHostChange;

void copyText (const juce::String& text, char* destination, size_t size) noexcept
{
    text.copyToUTF8 (destination, size);
}

// Whether the parameter's own parser can make sense of the text, so that text_to_value can
// refuse what would otherwise silently become some default value.
bool isReadableText (const juce::AudioProcessorParameter& parameter, const juce::String& rawText)
{
    const auto text = rawText.trim();
    if (text.isEmpty())
        return false;

    for (const auto& valueText : parameter.getAllValueStrings())
        if (valueText.trim().equalsIgnoreCase (text))
            return true;

    if (parameter.isBoolean())
    {
        static const juce::StringArray words { "true", "enable", "enabled", "on", "yes", "1",
                                               "false", "disable", "disabled", "off", "no", "0" };
        return words.contains (text, true);
    }

    if (parameter.isDiscrete())
        return false;

    // A word the parameter itself writes ("OFF", "WIDE") reads back as itself.
    if (parameter.getText (parameter.getValueForText (text), 256).trim().equalsIgnoreCase (text))
        return true;

    const auto first = text[0];
    const bool numberStart = juce::CharacterFunctions::isDigit (first) || first == '-' || first == '+' || first == '.';
    return numberStart && (text.containsAnyOf ("0123456789") || text.containsIgnoreCase ("inf"));
}

juce::String modulePath (juce::AudioProcessor& processor, juce::AudioProcessorParameter* parameter)
{
    const auto groups = processor.getParameterTree().getGroupsForParameter (parameter);
    if (groups.isEmpty())
        return {};

    juce::String path;
    for (auto* group = groups.getLast(); group != nullptr;)
    {
        auto* parent = group->getParent();
        if (parent == nullptr || parent->getName().isEmpty())
            break;
        path = group->getName() + "/" + path;
        group = parent;
    }
    return path.isEmpty() ? path : "/" + path;
}
} // namespace

ClapParameterBridge::ClapParameterBridge (juce::AudioProcessor& p)
    : processor (p), juceParameters (p.getParameters()),
      gesturesQueued (new int[(size_t) juce::jmax (1, p.getParameters().size())] {}),
      gesturesSent (new int[(size_t) juce::jmax (1, p.getParameters().size())] {}),
      hostChangePending (new std::atomic<bool>[(size_t) juce::jmax (1, p.getParameters().size())])
{
    for (int i = 0; i < juce::jmax (1, juceParameters.size()); ++i)
        hostChangePending[(size_t) i] = false;

    for (auto* parameter : juceParameters)
    {
        juce::String idText;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            idText = hosted->getParameterID();

        const auto id = clapIdFor (idText);
        allClapIds.insert (id);
        paramByClapId[id] = ParamRecord { parameter, dynamic_cast<juce::RangedAudioParameter*> (parameter) };
        clapIdByParam[parameter] = id;
    }
}

clap_id ClapParameterBridge::clapIdFor (const juce::String& parameterId) noexcept
{
    return (clap_id) (uint32_t) parameterId.hashCode();
}

clap_id ClapParameterBridge::idForIndex (int index) const noexcept
{
    auto* parameter = juceParameters[index];
    const auto found = clapIdByParam.find (parameter);
    return found != clapIdByParam.end() ? found->second : CLAP_INVALID_ID;
}

const ClapParameterBridge::ParamRecord* ClapParameterBridge::recordFor (clap_id id) const noexcept
{
    const auto found = paramByClapId.find (id);
    return found != paramByClapId.end() ? &found->second : nullptr;
}

bool ClapParameterBridge::usesPlainValues (const ParamRecord& record) noexcept
{
    return record.rangedParameter != nullptr && record.parameter->isDiscrete();
}

float ClapParameterBridge::toClapDomain (const ParamRecord& record, float normalised) noexcept
{
    return usesPlainValues (record) ? record.rangedParameter->convertFrom0to1 (normalised) : normalised;
}

float ClapParameterBridge::fromClapDomain (const ParamRecord& record, float clapValue) noexcept
{
    return usesPlainValues (record) ? record.rangedParameter->convertTo0to1 (clapValue) : clapValue;
}

bool ClapParameterBridge::info (uint32_t index, clap_param_info_t& result) const noexcept
{
    const auto id = idForIndex ((int) index);
    const auto* record = recordFor (id);
    if (record == nullptr)
        return false;

    auto& parameter = *record->parameter;
    result = {};
    result.id = id;
    result.cookie = const_cast<ParamRecord*> (record);
    if (parameter.isAutomatable())
        result.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    if (parameter.isBoolean())
        result.flags |= CLAP_PARAM_IS_STEPPED;

    copyText (parameter.getName (CLAP_NAME_SIZE), result.name, sizeof (result.name));
    copyText (modulePath (processor, record->parameter), result.module, sizeof (result.module));

    if (usesPlainValues (*record))
    {
        const auto& range = record->rangedParameter->getNormalisableRange();
        result.min_value = range.start;
        result.max_value = range.end;
        result.default_value = record->rangedParameter->convertFrom0to1 (parameter.getDefaultValue());
    }
    else
    {
        result.min_value = 0.0;
        result.max_value = 1.0;
        result.default_value = parameter.getDefaultValue();
    }
    return true;
}

bool ClapParameterBridge::value (clap_id id, double& result) const noexcept
{
    const auto* record = recordFor (id);
    if (record == nullptr)
        return false;
    result = toClapDomain (*record, record->parameter->getValue());
    return true;
}

bool ClapParameterBridge::valueToText (clap_id id, double clapValue, char* display, uint32_t size) const noexcept
{
    const auto* record = recordFor (id);
    if (record == nullptr || display == nullptr || size == 0)
        return false;
    const auto normalised = juce::jlimit (0.0f, 1.0f, fromClapDomain (*record, (float) clapValue));
    copyText (record->parameter->getText (normalised, (int) size), display, size);
    return true;
}

bool ClapParameterBridge::textToValue (clap_id id, const char* text, double& result) const noexcept
{
    const auto* record = recordFor (id);
    if (record == nullptr || text == nullptr)
        return false;

    const auto juceText = juce::String::fromUTF8 (text);
    if (! isReadableText (*record->parameter, juceText))
        return false;

    result = toClapDomain (*record, record->parameter->getValueForText (juceText));
    return true;
}

void ClapParameterBridge::applyHostValue (const clap_event_param_value_t& event) noexcept
{
    const auto* record = event.cookie != nullptr ? static_cast<const ParamRecord*> (event.cookie)
                                                 : recordFor (event.param_id);
    if (record == nullptr || ! std::isfinite (event.value))
        return;

    float normalised;
    if (usesPlainValues (*record))
    {
        const auto& range = record->rangedParameter->getNormalisableRange();
        normalised = record->rangedParameter->convertTo0to1 (juce::jlimit (range.start, range.end, (float) event.value));
    }
    else
    {
        normalised = (float) event.value;
    }
    normalised = juce::jlimit (0.0f, 1.0f, normalised);

    auto& parameter = *record->parameter;
    if (normalised == parameter.getValue())
        return;

    // setValue stores the value and lets the processor know; the listeners hear of it on the
    // message thread, as their locks are no place for the audio thread to wait.
    parameter.setValue (normalised);

    const int index = parameter.getParameterIndex();
    if (juce::isPositiveAndBelow (index, juceParameters.size()))
    {
        hostChangePending[(size_t) index].store (true, std::memory_order_release);
        anyHostChangePending.store (true, std::memory_order_release);
    }
}

void ClapParameterBridge::notifyListenersOfHostChanges()
{
    if (! anyHostChangePending.exchange (false, std::memory_order_acq_rel))
        return;

    const auto previous = applyingHostChange;
    for (int i = 0; i < juceParameters.size(); ++i)
    {
        if (! hostChangePending[(size_t) i].exchange (false, std::memory_order_acq_rel))
            continue;
        applyingHostChange = { this, i };
        juceParameters[i]->sendValueChangedMessageToListeners (juceParameters[i]->getValue());
    }
    applyingHostChange = previous;
}

bool ClapParameterBridge::isApplyingHostChange (int parameterIndex) const noexcept
{
    return applyingHostChange.bridge == this
           && (applyingHostChange.parameterIndex < 0 || applyingHostChange.parameterIndex == parameterIndex);
}

ClapParameterBridge::ScopedHostStateLoad::ScopedHostStateLoad (ClapParameterBridge& bridge) noexcept
    : previousBridge (applyingHostChange.bridge), previousIndex (applyingHostChange.parameterIndex)
{
    applyingHostChange = { &bridge, -1 };
    bridge.staleBefore.store (bridge.entriesWritten.load (std::memory_order_acquire), std::memory_order_release);
}

ClapParameterBridge::ScopedHostStateLoad::~ScopedHostStateLoad()
{
    applyingHostChange = { previousBridge, previousIndex };
}

bool ClapParameterBridge::queueChange (ChangeType type, int parameterIndex, float normalisedValue) noexcept
{
    const auto id = idForIndex (parameterIndex);
    const auto* record = recordFor (id);
    if (record == nullptr)
        return false;

    auto& queuedHere = gesturesQueued[(size_t) parameterIndex];
    // Free slots needed: the entry itself, the end of every gesture still open in the queue and,
    // for a begin, its own end. An end whose begin was dropped is dropped as well.
    int needed = 1 + openGesturesQueued;
    if (type == ChangeType::gestureBegin)
        ++needed;
    else if (type == ChangeType::gestureEnd)
    {
        if (queuedHere == 0)
            return false;
        needed = 1;
    }
    if (paramChangeQueue.getFreeSpace() < needed)
        return false;

    const auto scope = paramChangeQueue.write (1);
    if (scope.blockSize1 < 1)
        return false;

    queueSlots[scope.startIndex1] = ParamChangeEntry { (uint32_t) type, 0, id, toClapDomain (*record, normalisedValue) };
    entriesWritten.fetch_add (1, std::memory_order_release);

    if (type == ChangeType::gestureBegin)
        ++queuedHere, ++openGesturesQueued;
    else if (type == ChangeType::gestureEnd)
        --queuedHere, --openGesturesQueued;
    return true;
}

void ClapParameterBridge::drainTo (const clap_output_events_t& out) noexcept
{
    for (;;)
    {
        int start1, size1, start2, size2;
        paramChangeQueue.prepareToRead (1, start1, size1, start2, size2);
        if (size1 < 1)
            return;
        const ParamChangeEntry entry = queueSlots[start1];

        // An event queued before the last host state load would undo the loaded value in the
        // host's view, or record a touch without a value: only the end of a gesture whose begin
        // already reached the host still goes, so that it ends.
        const bool stale = entriesRead.load (std::memory_order_relaxed) < staleBefore.load (std::memory_order_acquire);
        int* sentHere = nullptr;
        if (const auto* record = recordFor (entry.clapId); record != nullptr)
            if (const int index = record->parameter->getParameterIndex(); juce::isPositiveAndBelow (index, juceParameters.size()))
                sentHere = &gesturesSent[(size_t) index];

        if (entry.type == CLAP_EVENT_PARAM_VALUE)
        {
            if (! stale)
            {
                clap_event_param_value_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, entry.flags };
                event.param_id = entry.clapId;
                event.value = entry.value;
                out.try_push (&out, &event.header);
            }
        }
        else if (entry.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || entry.type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            const bool begin = entry.type == CLAP_EVENT_PARAM_GESTURE_BEGIN;
            if (sentHere != nullptr && ! (begin ? stale : *sentHere == 0))
            {
                clap_event_param_gesture_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, (uint16_t) entry.type, entry.flags };
                event.param_id = entry.clapId;
                const bool taken = out.try_push (&out, &event.header);
                // A begin the host's full list refused is not open there: its end stays away too.
                // An end it refused leaves the touch open there: it stays first in the queue for
                // the next list, and what follows it waits, so the host hears it in order.
                if (begin)
                    *sentHere += taken ? 1 : 0;
                else if (taken)
                    --*sentHere;
                else
                    return;
            }
        }

        paramChangeQueue.finishedRead (1);
        entriesRead.fetch_add (1, std::memory_order_relaxed);
    }
}
