#include "engine/core/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace mt {

namespace {
thread_local const char* lastError = nullptr;
}

bool LazyLibrary::load() {
    if (handle_.load(std::memory_order_acquire)) return true;
    // Two threads may both get here; dlopen counts references and returns the same handle.
    void* handle = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        lastError = dlerror();
        return false;
    }
    void* expected = nullptr;
    if (!handle_.compare_exchange_strong(expected, handle, std::memory_order_acq_rel)) dlclose(handle);
    return true;
}

const char* LazyLibrary::error() const { return lastError ? lastError : "no error"; }

void* LazyLibrary::symbol(const char* name) {
    if (!load()) {
        std::fprintf(stderr, "mototrial: cannot load %s: %s\n", soname_, error());
        std::_Exit(1);
    }
    void* address = dlsym(handle_.load(std::memory_order_acquire), name);
    if (!address) {
        std::fprintf(stderr, "mototrial: %s has no %s\n", soname_, name);
        std::_Exit(1);
    }
    return address;
}

}  // namespace mt
