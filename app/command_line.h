// Reads the command line into AppOptions.
#pragma once

#include <optional>
#include <ostream>

#include "app/app_options.h"

namespace mt {

// Fills `options` from argv. Returns an exit code when the program should end at once: 0 after
// printing the help, 2 after printing one line about a bad option or value to `err`.
std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& options,
                                    std::ostream& out, std::ostream& err);

}  // namespace mt
