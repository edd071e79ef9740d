#include "ReportOncePerKind.h"

uint64_t ReportOncePerKind::kindOf (const char* text) noexcept
{
    uint64_t hash = 14695981039346656037ull;
    for (auto* c = text; c != nullptr && *c != 0; ++c)
    {
        if (*c >= '0' && *c <= '9')
            continue;
        hash = (hash ^ (unsigned char) *c) * 1099511628211ull;
    }
    return hash != 0 ? hash : 1;
}

bool ReportOncePerKind::isFirst (const char* text) noexcept
{
    const auto kind = kindOf (text);
    for (int probe = 0; probe < tableSize; ++probe)
    {
        auto& slot = seen[(std::size_t) ((kind + (uint64_t) probe) % tableSize)];
        auto held = slot.load (std::memory_order_acquire);
        // A free slot is claimed; losing the claim to another thread that wrote the same kind
        // means this report is a repeat.
        if (held == 0 && slot.compare_exchange_strong (held, kind, std::memory_order_acq_rel))
            return true;
        if (held == kind)
            return false;
    }
    return true;
}

void ReportOncePerKind::forgetAll() noexcept
{
    for (auto& slot : seen)
        slot.store (0, std::memory_order_release);
}
