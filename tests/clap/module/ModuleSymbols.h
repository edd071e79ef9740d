// The function names of a loaded module, from its symbol table (read with nm, which keeps the
// local symbols that the dynamic linker cannot see), so that the test can tell where an address
// of the module lies and print call stacks by name. Empty when nm or the symbols are missing.
// Built and used on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ModuleSymbols
{
public:
    // `addressInModule`: any address inside the loaded module, to find where it was loaded.
    ModuleSymbols (const std::string& path, const void* addressInModule);

    bool isEmpty() const { return functions.empty(); }

    struct Range
    {
        uintptr_t start = 0, end = 0;
    };
    // The loaded code of every function whose demangled name begins with `name`.
    std::vector<Range> rangesOf (const std::string& name) const;

    // From the first function's start to the last one's end, as loaded.
    Range code() const;

    // "name+offset" for an address in the module, else "module+offset" or the address.
    std::string describe (const void* address) const;
    std::string describe (const std::vector<void*>& stack) const;

private:
    struct Function
    {
        uintptr_t start, size;
        std::string name;
    };
    std::vector<Function> functions;   // by start address, loaded addresses
    uintptr_t base = 0;
};
