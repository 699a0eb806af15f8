#include <iostream>

#include "app/command_line.h"
#include "app/game_app.h"

int main(int argc, char** argv) {
    mt::AppOptions options;
    if (auto exitCode = mt::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *exitCode;
    mt::GameApp app(std::move(options));
    return app.run();
}
