#pragma once
// Whether this process has loaded a shared library, by its file name ("libcrypto.so.3"),
// without loading it.

#include <dlfcn.h>

inline bool libraryLoaded(const char *soname)
{
    void *handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
