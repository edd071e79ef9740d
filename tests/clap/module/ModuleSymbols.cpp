/*
 * Reads the code symbols of a loaded module by running nm on its file and adding the load base
 * that dladdr reports, then keeps them sorted by start address. rangesOf and code answer from that
 * sorted list, and describe maps an address to a name and offset by binary search, falling back to
 * dladdr outside the list. When dladdr or popen fails the list stays empty and isEmpty is true.
 */
#include "ModuleSymbols.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

ModuleSymbols::ModuleSymbols (const std::string& path, const void* addressInModule)
{
    Dl_info info {};
    // dladdr returns 0 for an address in no loaded object; base and functions then stay empty.
    if (dladdr (addressInModule, &info) == 0 || info.dli_fbase == nullptr)
        return;
    base = (uintptr_t) info.dli_fbase;

    // -C demangles, so callers can match prefixes such as "juce::Thread::", and -S adds the size
    // column that the ranges need; pclose closes the pipe on every return.
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (("nm -C -S --defined-only '" + path + "' 2>/dev/null").c_str(), "r"), pclose);
    if (pipe == nullptr)
        return;

    char line[4096];
    while (fgets (line, sizeof (line), pipe.get()) != nullptr)
    {
        // "address size type name", for code symbols (t or T) only.
        std::istringstream fields (line);
        std::string address, size, type;
        // A line where nm printed no size has its name's first word in `type`, so it is normally
        // dropped here too.
        if (! (fields >> address >> size >> type) || (type != "t" && type != "T"))
            continue;
        std::string name;
        // Reads the rest of the line, since demangled names hold spaces, as in "f(int, char)".
        std::getline (fields >> std::ws, name);
        if (! name.empty() && name.back() == '\n')
            name.pop_back();
        // Example: base 0x7f0000000000 and nm address 1a30 give start 0x7f0000001a30.
        functions.push_back ({ base + (uintptr_t) std::stoull (address, nullptr, 16), (uintptr_t) std::stoull (size, nullptr, 16), name });
    }
    // describe's upper_bound needs this order.
    std::sort (functions.begin(), functions.end(), [] (const Function& a, const Function& b) { return a.start < b.start; });
}

std::vector<ModuleSymbols::Range> ModuleSymbols::rangesOf (const std::string& name) const
{
    std::vector<Range> ranges;
    for (const auto& function : functions)
        if (function.name.compare (0, name.size(), name) == 0)
            ranges.push_back ({ function.start, function.start + function.size });
    return ranges;
}

ModuleSymbols::Range ModuleSymbols::code() const
{
    Range range;
    for (const auto& function : functions)
    {
        // Zero marks "not set yet"; with no functions the result is {0, 0}.
        range.start = range.start == 0 ? function.start : std::min (range.start, function.start);
        range.end = std::max (range.end, function.start + function.size);
    }
    return range;
}

std::string ModuleSymbols::describe (const void* address) const
{
    const auto at = (uintptr_t) address;
    // `after` is the first function starting above `at`, so its predecessor is the last one
    // starting at or below it. Example: functions at 0x1000 (size 0x20) and 0x1040; 0x1010 gives
    // "name+0x10", while 0x1030 lies in the gap and falls through to dladdr.
    const auto after = std::upper_bound (functions.begin(), functions.end(), at,
                                         [] (uintptr_t a, const Function& f) { return a < f.start; });
    std::ostringstream text;
    if (after != functions.begin() && at < std::prev (after)->start + std::prev (after)->size)
    {
        text << std::prev (after)->name << "+0x" << std::hex << at - std::prev (after)->start;
        return text.str();
    }

    // Outside the module: the dynamic symbol, or the library and offset.
    Dl_info info {};
    // The offset is taken from the nearest dynamic symbol when dladdr finds one, else from the
    // library's base; with neither, the raw pointer is printed.
    if (dladdr (address, &info) != 0 && info.dli_fname != nullptr)
        text << (info.dli_sname != nullptr ? info.dli_sname : info.dli_fname) << "+0x" << std::hex
             << at - (uintptr_t) (info.dli_sname != nullptr ? info.dli_saddr : info.dli_fbase);
    else
        text << address;
    return text.str();
}

std::string ModuleSymbols::describe (const std::vector<void*>& stack) const
{
    std::string text;
    for (const auto* frame : stack)
        text += "    " + describe (frame) + "\n";
    return text;
}
