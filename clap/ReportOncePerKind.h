// Remembers which kinds of report have been made, so that a host that repeats a misbehaviour
// (process from a thread it does not call its audio thread, block after block) leaves one line
// in its log rather than one per call. A report's kind is its text with the digits left out: a
// frame count or an index that changes from call to call does not make a new kind.
//
// Threads: [any], the audio thread included: a fixed table of hashes claimed with atomics, no
// allocation and no lock. forgetAll runs when the host activates the plug-in. Once the table
// is full, reports of kinds not in it are made every time (the kinds the checking layer knows
// fit several times over).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class ReportOncePerKind
{
public:
    static constexpr int tableSize = 256;

    ReportOncePerKind() noexcept { forgetAll(); }

    // True the first time a report of this kind is offered since the last forgetAll.     [any]
    bool isFirst (const char* text) noexcept;
    // Every kind may be reported once more.                                               [any]
    void forgetAll() noexcept;

    // The kind of a report: FNV-1a over its non-digit bytes, never 0 (0 marks a free slot).
    static uint64_t kindOf (const char* text) noexcept;

private:
    std::array<std::atomic<uint64_t>, tableSize> seen;
};
