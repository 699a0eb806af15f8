// One OpenGL backend shared by the pixel tests: SDL's offscreen driver first (no display needed);
// failing that, an Xvfb the tests start themselves on a free display number.
#pragma once

#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace mt::test {

// Null (with the reason in `why`) when no context can be had on this machine.
RenderBackend* sharedGlBackend(std::string* why);
void releaseSharedGlBackend();
// A backend of its own, opened the way the shared one was (call sharedGlBackend first); with
// `gles` on an OpenGL ES 3.0 context.
std::unique_ptr<RenderBackend> openGlBackend(bool gles = false, std::string* error = nullptr);

}  // namespace mt::test
