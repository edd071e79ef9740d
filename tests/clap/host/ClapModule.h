// A CLAP plug-in library opened with dlopen, reached only through its exported clap_entry.
// init is called on load and deinit before the library is closed. Main thread only.
#pragma once

#include "ClapExtensions.h"

#include <string>

class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();
    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    bool isLoaded() const { return entry != nullptr; }
    const std::string& getError() const { return error; }
    const clap_plugin_entry_t* getEntry() const { return entry; }
    void* getHandle() const { return handle; }

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    std::string error;
};
