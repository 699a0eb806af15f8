#pragma once
// A shared library opened the first time one of its functions is called, not at the program's
// start: a headless run never calls SDL, OpenAL, FreeType, fontconfig or libepoxy, so it never pays
// for loading them and the few dozen libraries they bring (X11, Wayland, PulseAudio, ALSA …).
//
// The build writes one header per such library (cmake/lazy_library.cmake) that turns every name
// the library exports into MT_LAZY_SYMBOL(library, name). A source includes the library's own
// headers first and that header last; its calls then read as before.

#include <atomic>

namespace mt {

class LazyLibrary {
public:
    constexpr explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    const char* soname() const { return soname_; }
    // Opens the library if it is not open yet; false (and the loader's reason in error()) when it
    // cannot be opened.
    bool load();
    const char* error() const;
    // The address of an exported function or variable. A library or name that cannot be found is
    // an installation fault the game cannot go on from: one line on stderr and exit status 1.
    void* symbol(const char* name);

private:
    const char* soname_;
    std::atomic<void*> handle_{nullptr};
};

}  // namespace mt

// Each place that names the symbol looks it up once and keeps the address.
#define MT_LAZY_SYMBOL(library, name)                                                          \
    (*[]() noexcept {                                                                          \
        static const auto address = reinterpret_cast<decltype(&::name)>((library).symbol(#name)); \
        return address;                                                                        \
    }())
