// Registers every component type of the engine and the game with the registry, so that scenes,
// delayed calls and messages reach them by name.
#pragma once

namespace mt {
void registerAllTypes();
}  // namespace mt
