// Registers the render module's components, records and enums with the registry, so scenes can
// create and configure them by name.
#pragma once

namespace mt {

// Safe to call more than once.
void registerRenderTypes();

}  // namespace mt
