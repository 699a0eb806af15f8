#include <iostream>

#include "app/command_line.h"
#include "app/game_app.h"
#include "engine/core/float_mode.h"

// Under the leak checker: libdbus, which SDL's video start connects to the session bus through,
// keeps a buffer for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    mt::flushDenormals();
    mt::AppOptions options;
    if (auto exitCode = mt::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *exitCode;
    mt::GameApp app(std::move(options));
    return app.run();
}
