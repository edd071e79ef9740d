// Host-side CLAP state streams over memory that move at most `chunk` bytes per call and can be
// told to fail (-1) or stall (0) at a given call, as real hosts and files sometimes do.
#pragma once

#include "ClapExtensions.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct ClapMemoryOStream
{
    explicit ClapMemoryOStream (size_t maxChunk = 1u << 30) : chunk (maxChunk)
    {
        stream.ctx = this;
        stream.write = [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<ClapMemoryOStream*> (s->ctx);
            if (self.calls++ == self.failAtCall)
                return self.failureResult;
            const auto n = std::min<uint64_t> (size, self.chunk);
            const auto* bytes = static_cast<const unsigned char*> (data);
            self.bytes.insert (self.bytes.end(), bytes, bytes + n);
            return (int64_t) (n + self.overReport);
        };
    }

    clap_ostream_t stream {};
    std::vector<unsigned char> bytes;
    size_t chunk;
    int calls = 0;
    int failAtCall = -1;
    int64_t failureResult = -1;
    uint64_t overReport = 0;   // added to every answer, to claim more than was asked
};

struct ClapMemoryIStream
{
    ClapMemoryIStream (std::vector<unsigned char> content, size_t maxChunk = 1u << 30)
        : bytes (std::move (content)), chunk (maxChunk)
    {
        stream.ctx = this;
        stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<ClapMemoryIStream*> (s->ctx);
            if (self.calls++ == self.failAtCall)
                return -1;
            const auto n = std::min<uint64_t> ({ size, self.chunk, (uint64_t) (self.bytes.size() - self.position) });
            if (n > 0)
                std::memcpy (buffer, self.bytes.data() + self.position, n);
            self.position += n;
            return (int64_t) n;
        };
    }

    clap_istream_t stream {};
    std::vector<unsigned char> bytes;
    size_t position = 0;
    size_t chunk;
    int calls = 0;
    int failAtCall = -1;
};
