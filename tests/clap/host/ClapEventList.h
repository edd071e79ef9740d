// A list of CLAP events usable both as the host's input list and as its output list.
// Events are copied in whole; used by one thread at a time.
#pragma once

#include "ClapExtensions.h"

#include <cstring>
#include <vector>

// Events live packed in one byte vector, each padded to a multiple of 8 bytes, with the start
// offset of each kept in offsets; input and output are the CLAP-facing function tables, and their
// ctx points back at this object.
class ClapEventList
{
public:
    // Captureless lambdas are needed because CLAP takes plain function pointers; each one reaches
    // the list through ctx.
    ClapEventList()
    {
        input.ctx = this;
        input.size = [] (const clap_input_events_t* list) { return (uint32_t) self (list).offsets.size(); };
        input.get = [] (const clap_input_events_t* list, uint32_t index) { return self (list).get (index); };
        output.ctx = this;
        output.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event)
        {
            auto& events = *static_cast<ClapEventList*> (list->ctx);
            // A capacity of 0 means no limit; otherwise a push fails once the size reaches it,
            // e.g. capacity 2 accepts two events and refuses the third.
            if (events.capacity > 0 && events.offsets.size() >= events.capacity)
                return false;
            events.push (*event);
            return true;
        };
    }

    // Copies are deleted because the copied ctx fields would still point at the original list.
    ClapEventList (const ClapEventList&) = delete;
    ClapEventList& operator= (const ClapEventList&) = delete;

    void push (const clap_event_header_t& event)
    {
        const auto offset = storage.size();
        // Rounds each slot up to a multiple of 8 so every event starts aligned: a 20-byte event
        // takes 24 bytes and a 56-byte one takes 56. Offsets are kept instead of pointers because
        // resize may move storage.
        storage.resize (offset + ((event.size + 7) / 8) * 8);
        // event.size must cover the whole event that starts at this header, since that many bytes
        // are copied from its address.
        std::memcpy (storage.data() + offset, &event, event.size);
        offsets.push_back (offset);
    }

    void pushParamValue (clap_id id, double value, uint32_t time = 0, void* cookie = nullptr)
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        event.cookie = cookie;
        event.note_id = -1;
        event.port_index = event.channel = event.key = -1;
        event.value = value;
        push (event.header);
    }

    void pushNote (uint16_t type, int16_t key, uint32_t time, double velocity = 1.0)
    {
        clap_event_note_t event {};
        event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.note_id = -1;
        event.key = key;
        event.velocity = velocity;
        push (event.header);
    }

    const clap_event_header_t* get (uint32_t index) const
    {
        // An out-of-range index gives null; a later push may move storage, and the returned
        // pointer then moves with it.
        return index < offsets.size() ? reinterpret_cast<const clap_event_header_t*> (storage.data() + offsets[index]) : nullptr;
    }

    template <typename Event>
    const Event& as (uint32_t index) const { return *reinterpret_cast<const Event*> (get (index)); }

    // Room for this many events of up to 64 bytes, so that pushes do not allocate.
    void reserve (size_t events)
    {
        storage.reserve (events * 64);
        offsets.reserve (events);
    }

    uint32_t size() const { return (uint32_t) offsets.size(); }
    void clear() { storage.clear(); offsets.clear(); }
    // Output pushes beyond this many events fail (0: no limit).
    void setCapacity (size_t maxEvents) { capacity = maxEvents; }

    const clap_input_events_t* in() const { return &input; }
    const clap_output_events_t* out() const { return &output; }

private:
    static const ClapEventList& self (const clap_input_events_t* list) { return *static_cast<const ClapEventList*> (list->ctx); }

    std::vector<unsigned char> storage;
    std::vector<size_t> offsets;
    size_t capacity = 0;
    clap_input_events_t input {};
    clap_output_events_t output {};
};
