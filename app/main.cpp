#include <malloc.h>
#include <stdlib.h>

#include <iostream>

#include "app/command_line.h"
#include "app/game_app.h"
#include "engine/core/float_mode.h"

// Under the leak checker: libdbus, which SDL's video start connects to the session bus through,
// keeps a buffer for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for all threads. Each thread that allocates (the renderer's rasterising threads,
    // the clip and model loaders) would get a heap of its own otherwise, and the pages freed in
    // one are not reused by another: about 3 MB resident in a window for few allocations each.
    mallopt(M_ARENA_MAX, 1);
#endif
    mt::flushDenormals();
    mt::AppOptions options;
    if (auto exitCode = mt::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *exitCode;
    // The game takes no typed text, so the input method X opens with the window need not read the
    // locale's table of compose sequences (thousands of lines, a tenth of the start before the
    // window). Set before any thread starts; a table the player chose is kept.
    if (!options.headless) setenv("XCOMPOSEFILE", "/dev/null", 0);
    mt::GameApp app(std::move(options));
    return app.run();
}
