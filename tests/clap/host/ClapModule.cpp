/*
 * Opens a CLAP library with dlopen, finds and initialises its clap_entry, and undoes both in the
 * destructor.
 */
#include "ClapModule.h"

#include <dlfcn.h>

ClapModule::ClapModule (const std::string& path)
{
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }
    auto* found = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    // entry stays null when init fails, so the destructor skips deinit yet still closes the
    // library.
    if (found == nullptr || ! found->init (path.c_str()))
    {
        error = "no usable clap_entry";
        return;
    }
    entry = found;
}

ClapModule::~ClapModule()
{
    if (entry != nullptr)
        entry->deinit();
    if (handle != nullptr)
        dlclose (handle);
}
