/*
 * Declares the options with CLI11, lets it parse argv, and then applies the rules that span
 * several options. Most values are bound straight to the fields of the caller's AppOptions, so the
 * parse itself fills them and a default left there stands when its option is absent. The
 * validators run on the raw text during the parse and give their own range messages. Whatever
 * needs to know that an option was given, not just its value, goes through the option's count
 * afterwards.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace mt {

namespace {

constexpr long long kMaxScreen = 16384;

// Validators see the text before it is converted, so they parse it themselves.
bool readSeconds(const std::string& s, double& v) {
    // strtod leaves `end` at the first character it could not use. Requiring it to be the end of
    // the text refuses "1.5s", which strtod would read as 1.5; isfinite refuses "inf" and "nan",
    // which strtod accepts.
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

// Ranges in which a run means something: a frame between a tenth of a millisecond and a second
// (the world runs at most a third of a second of physics per frame anyway), and a run of up to a
// million seconds or a billion frames (eleven days either way at 60 frames a second).
constexpr double kMinFrameDt = 1e-4, kMaxFrameDt = 1;
constexpr double kMaxSeconds = 1e6;
constexpr long long kMaxFrames = 1000000000;

// A stream prints up to six significant digits without trailing zeros: 0.0001 stays "0.0001" and a
// million becomes "1e+06".
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// CLI11 takes an empty string from a validator as acceptance and other text as the error message.
// `loIncluded` decides whether `lo` itself passes, and the message follows it with "from" or
// "above".
CLI::Validator secondsIn(double lo, double hi, bool loIncluded) {
    return CLI::Validator(
        [=](std::string& s) -> std::string {
            double v;
            if (readSeconds(s, v) && (loIncluded ? v >= lo : v > lo) && v <= hi) return "";
            return "must be a number of seconds " + std::string(loIncluded ? "from " : "above ") + number(lo) + " to " +
                   number(hi) + ", not " + s;
        },
        "SECONDS");
}

// A whole number in lo … hi; `what` names the unit for the message.
CLI::Validator wholeNumber(long long lo, long long hi, const std::string& what) {
    return CLI::Validator(
        [=](std::string& s) -> std::string {
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left
            // by an earlier call would otherwise refuse a good number.
            errno = 0;
            long long v = std::strtoll(s.c_str(), &end, 10);
            // "12x" and "1e3" stop before the end of the text and are refused. A number too large
            // for long long comes back clamped to the limit, and ERANGE tells it from a real one.
            if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || v < lo || v > hi)
                return "must be a whole number of " + what + " from " + std::to_string(lo) +
                       (hi == std::numeric_limits<long long>::max() ? " up" : " to " + std::to_string(hi)) +
                       ", not " + s;
            return "";
        },
        "N");
}

// CLI11's messages may hold line breaks; the caller is promised a single line on `err`.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& o,
                                    std::ostream& out, std::ostream& err) {
    CLI::App app{"MotoTrial: a 3D motorbike trial game.", "mototrial"};

    app.add_flag("--headless", o.headless, "run without window or sound, frames of fixed duration");
    // Plain locals receive these two because the fields are optionals that must stay empty when
    // the option is absent. They are copied after the parse.
    long long frames = 0;
    double seconds = 0;
    auto* framesOpt = app.add_option("--frames", frames, "number of frames to run (a window without it or --seconds runs until closed)")
                          ->check(wholeNumber(0, kMaxFrames, "frames"));
    // Giving both --seconds and --frames is a parse error, so at most one of the two optionals is
    // ever set here.
    auto* secondsOpt = app.add_option("--seconds", seconds, "seconds to run: simulated headless, real in the window")
                           ->check(secondsIn(0, kMaxSeconds, true))
                           ->excludes(framesOpt);
    auto* frameDtOpt = app.add_option("--frame-dt", o.frameDt,
                                      "duration of one headless frame in seconds; given with a window, its frames too")
                           ->check(secondsIn(kMinFrameDt, kMaxFrameDt, true))
                           ->capture_default_str();
    app.add_option("--report", o.report, "write the JSON run report to this file");
    app.add_option("--trace", o.trace, "write the bike's state after every physics step to this CSV file");
    app.add_option("--prefs", o.prefs, "preference file (default: in the user's data folder)");
    app.add_option("--width", o.width, "screen width in pixels")
        ->check(wholeNumber(1, kMaxScreen, "pixels"))
        ->capture_default_str();
    app.add_option("--height", o.height, "screen height in pixels")
        ->check(wholeNumber(1, kMaxScreen, "pixels"))
        ->capture_default_str();
    // The default of -1 lies outside the accepted range, so the renderer's own choice is had only
    // by leaving the option out.
    app.add_option("--msaa", o.msaa, "multisampling: samples per pixel, 0 for none (default: the renderer's choice, none on a software renderer)")
        ->check(wholeNumber(0, 16, "samples"));
    auto* fullscreenOpt = app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles it)");

    app.add_option("--scene", o.scene, "scene to start in (default: the start scene)");
    app.add_option("--content", o.content, "content folder (default: the game's own)");
    app.add_option("--input", o.input, "input script to play")->check(CLI::ExistingFile);
    app.add_option("--record", o.record, "write the live input of the run to this input script");
    auto* screenshotOpt = app.add_option("--screenshot", o.screenshot, "write a PNG of the last frame (window mode)");
    app.add_option("--font", o.font, "font file for the UI texts (default: the CJK font fontconfig finds)")
        ->check(CLI::ExistingFile);
    app.add_flag("--synth-sounds", o.synthSounds, "headless too, synthesise the game's sounds (a window always does)");
    app.add_option("--host", o.host, "host bridge: desktop (answers like the phone), recording or none")
        ->check(CLI::IsMember({"desktop", "recording", "none"}))
        ->capture_default_str();
    app.add_option("--host-policy", o.hostPolicy, "how the desktop host answers videos: watched, cancelled or silent")
        ->check(CLI::IsMember({"watched", "cancelled", "silent"}))
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as an exception too, with exit code 0; app.exit then prints the
        // help to `out` and returns 0.
        if (e.get_exit_code() == 0) return app.exit(e, out, err);
        err << "mototrial: " << oneLine(e.what()) << " (see --help)\n";
        return 2;
    }

    // The count keeps "--frames 0" apart from no --frames: the first sets the optional to 0, the
    // second leaves it empty.
    if (framesOpt->count() > 0) o.frames = frames;
    if (secondsOpt->count() > 0) o.seconds = seconds;
    // Depends on the option being present, not on its value: --frame-dt with the default duration
    // still fixes a window's frames.
    o.fixedFrames = frameDtOpt->count() > 0;
    if (o.headless) {
        // There is no window to close in a headless run, so it must be given its length. A length
        // of 0 counts as given.
        if (!o.frames && !o.seconds) {
            err << "mototrial: --headless needs --frames N or --seconds S\n";
            return 2;
        }
        // Headless frames are never drawn, so there is no picture to write.
        if (screenshotOpt->count() > 0) {
            err << "mototrial: --screenshot needs the window; run without --headless (under xvfb-run where there is no display)\n";
            return 2;
        }
        if (fullscreenOpt->count() > 0) {
            err << "mototrial: --fullscreen needs the window; run without --headless\n";
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace mt
