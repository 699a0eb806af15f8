/*
 * Gives the pixel tests one OpenGL backend, made on the first request and kept until it is
 * released. If the offscreen attempt fails, a virtual X server is started and the backend is tried
 * again with a hidden window. The outcome is kept in file-level variables, so later calls repeat
 * it without trying again, and openGlBackend() follows the same choice. None of this state is
 * locked.
 */
#include "tests/render/gl_context.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

// Under the leak checker: SDL's X11 video driver starts D-Bus, which keeps a buffer for good.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace mt::test {

namespace {

std::unique_ptr<RenderBackend> backend;
std::string failure;
bool offscreenWorks = true;
bool tried = false;
// Zero while no server of ours is running; kill() on 0 would signal the tests' own process group.
pid_t xvfb = 0;

WindowOptions options(bool offscreen) {
    WindowOptions o;
    o.width = 96;
    o.height = 64;
    o.resizable = false;
    o.vsync = false;
    o.hidden = !offscreen;
    o.offscreen = offscreen;
    return o;
}

std::string findXvfb() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::filesystem::path p = std::filesystem::path(dir) / "Xvfb";
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// Starts Xvfb on the first display number with no server and waits for its socket.
bool startXvfb(std::string* why) {
    const std::string exe = findXvfb();
    if (exe.empty()) {
        *why += "; no Xvfb installed";
        return false;
    }
    for (int n = 90; n < 140; ++n) {
        const std::string num = std::to_string(n);
        const std::string sock = std::string("/tmp/.X11-unix/X").append(num);
        const std::string lock = std::string("/tmp/.X").append(num).append("-lock");
        // Either file marks the number as taken, even if its server is long gone.
        if (std::filesystem::exists(sock) || std::filesystem::exists(lock)) continue;
        const std::string display = std::string(":").append(num);
        std::vector<std::string> args = {exe, display, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn
        // is done.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&xvfb, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) continue;
        // Waits at most 100 × 50 ms, five seconds, for each display number.
        for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::filesystem::exists(sock)) {
            setenv("DISPLAY", display.c_str(), 1);
            return true;
        }
        kill(xvfb, SIGTERM);
        // Collects the ended process so that it does not linger as a zombie.
        waitpid(xvfb, nullptr, 0);
        xvfb = 0;
    }
    *why += "; Xvfb did not start";
    return false;
}

}  // namespace

RenderBackend* sharedGlBackend(std::string* why) {
    if (!tried) {
        // Set before the attempt, so a failure is remembered too.
        tried = true;
        std::string error;
        // MT_RENDER_TEST_XVFB=1 skips the offscreen driver, to exercise the fallback.
        const char* forceXvfb = std::getenv("MT_RENDER_TEST_XVFB");
        if (!forceXvfb || std::string(forceXvfb) != "1") backend = makeGlBackend(options(true), &error);
        else error = "skipped by MT_RENDER_TEST_XVFB";
        if (!backend) {
            failure = "offscreen driver: " + error;
            offscreenWorks = false;
            if (startXvfb(&failure)) {
                backend = makeGlBackend(options(false), &error);
                if (!backend) failure += "; under Xvfb: " + error;
            }
        }
    }
    if (!backend && why) *why = failure;
    return backend.get();
}

std::unique_ptr<RenderBackend> openGlBackend(bool gles, std::string* error) {
    WindowOptions o = options(offscreenWorks);
    o.gles = gles;
    return makeGlBackend(o, error);
}

void releaseSharedGlBackend() {
    // The backend goes first, while the display it may be connected to is still served.
    backend.reset();
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
        xvfb = 0;
    }
}

}  // namespace mt::test
