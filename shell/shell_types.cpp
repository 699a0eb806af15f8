#include "shell/shell_types.h"

#include "engine/core/reflection.h"

void registerShellTypes() {
    [[maybe_unused]] auto& r = mt::Registry::global();
}
