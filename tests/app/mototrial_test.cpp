// Runs the built executable the way a player, a script or CI does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"
#include "tests/app/run_game.h"

using namespace mt;
using namespace mt::test;
using nlohmann::json;

namespace {

// Starts the executable through runGame with a list of arguments and judges it by its exit code,
// its two output streams and the files it leaves. Each test gets its own temporary folder, where
// the fixture places the report and the preferences; runs within one test share those paths. A
// finished run exits 0, a command line or script refused up front exits 2, and a failure over
// files or during play exits 1. The failing runs are also held to a single line on the error
// stream.
class MototrialTest : public ::testing::Test {
protected:
    // Must stay declared before the two paths, which are built from it during construction.
    test::TempDir dir;
    std::string report = (dir / "report.json").string();
    std::string prefs = (dir / "prefs.db").string();

    // Reads the file afresh on each call, so after a second run it gives that run's report.
    json readReport() { return json::parse(readFile(report)); }
};

}  // namespace

TEST_F(MototrialTest, HeadlessRunReportsFramesTimesLogAndStoredPreferences) {
    {
        // The block ends this World, and its use of the preference file, before the executable
        // opens the same file.
        World w;
        w.log().setEcho(false);
        auto& p = w.addService<PrefsStore>(w, prefs);
        p.setInt("ControlMode", 3);
        p.setString("MusicStatus", "OFF");
        p.setFloat("volume", 0.5f);
    }
    Outcome r = runGame(dir, {"--headless", "--frames", "10", "--report", report, "--prefs", prefs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    json j = readReport();
    // The runner's own keys come first; each module adds its section after them.
    std::vector<std::string> keys;
    // A plain json object sorts its keys, so the order in the file can only be seen through
    // ordered_json.
    const auto ordered = nlohmann::ordered_json::parse(readFile(report));
    for (auto& [k, v] : ordered.items()) keys.push_back(k);
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"frames", "sim_seconds", "wall_seconds", "log"}));
    for (const char* section : {"prefs", "host_calls", "host_callbacks", "scene"})
        EXPECT_TRUE(j.contains(section)) << section;
    EXPECT_EQ(j["frames"], 10);
    EXPECT_NEAR(j["sim_seconds"].get<double>(), 10.0 / 60, 1e-6);
    EXPECT_GE(j["wall_seconds"].get<double>(), 0.0);
    EXPECT_LT(j["wall_seconds"].get<double>(), 60.0);
    EXPECT_TRUE(j["log"].is_array());
    // Whole objects are compared, so an extra preference written by the run would fail too. 0.5
    // has an exact float value and comes back unchanged.
    EXPECT_EQ(j["prefs"], json::parse(R"({"ControlMode": 3, "MusicStatus": "OFF", "volume": 0.5})"));
    // What the run cost: CPU over the frames, when the first frame was done, peak memory.
    EXPECT_GE(j["process"]["cpu_seconds"].get<double>(), 0.0);
    // The bound rules out a time counted from the start of the run: it has to be on the scale of a
    // seconds-since-1970 clock.
    EXPECT_GT(j["process"]["first_frame_at"].get<double>(), 1.7e9);
    EXPECT_GT(j["process"]["peak_rss_mib"].get<double>(), 1.0);
}

// Seconds are turned into whole frames, rounded up: 0.5 s at 0.1 s makes 5, 1 s at the default
// step makes 60, and 0.01 s at 0.02 s still makes 1 frame, so 0.02 s are simulated. Zero frames is
// a valid run that still writes its report.
TEST_F(MototrialTest, SecondsAndFrameDurationSetTheFrameCount) {
    struct Case {
        std::vector<std::string> args;
        int frames;
        double simSeconds;
    } cases[] = {
        {{"--seconds", "0.5", "--frame-dt", "0.1"}, 5, 0.5},
        {{"--seconds", "1"}, 60, 1.0},
        {{"--seconds", "0.01", "--frame-dt", "0.02"}, 1, 0.02},
        {{"--frames", "0"}, 0, 0.0},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--report", report, "--prefs", prefs});
        Outcome r = runGame(dir, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        json j = readReport();
        // The value of the case's first option serves as its label in a failure.
        EXPECT_EQ(j["frames"], c.frames) << c.args[1];
        EXPECT_NEAR(j["sim_seconds"].get<double>(), c.simSeconds, 1e-5) << c.args[1];
    }
}

TEST_F(MototrialTest, DamagedPreferenceFileIsReportedAndTheRunGoesOn) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // run starts.
    std::ofstream(prefs) << "not a database";
    Outcome r = runGame(dir, {"--headless", "--frames", "2", "--report", report, "--prefs", prefs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json j = readReport();
    // Exactly one line: the damage is told once and nothing else is logged. The run then goes on
    // with empty preferences.
    ASSERT_EQ(j["log"].size(), 1u);
    EXPECT_NE(j["log"][0].get<std::string>().find("moved it to"), std::string::npos);
    EXPECT_EQ(j["prefs"], json::object());
}

TEST_F(MototrialTest, PreferencesDefaultToTheUserDataFolder) {
    const std::string data = (dir / "data").string();
    // No --prefs here, so the default path is used; the variable turns it into the temporary
    // folder and away from the user's own data.
    Outcome r = runGame(dir, {"--headless", "--frames", "1"}, {{"XDG_DATA_HOME", data}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "data/mototrial/prefs.db"));
}

TEST_F(MototrialTest, BadCommandLinesPrintOneLineAndExitTwo) {
    // The last four are about size: 10 s at a step of 1e-300 would need 1e301 frames, far beyond
    // any integer type, so the count has to be checked before it is converted.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--headless", "--frames", "ten"},
        {"--headless", "--frames", "-1"},
        {"--headless", "--frames", "1", "--seconds", "1"},
        {"--headless", "--seconds", "-2"},
        {"--headless", "--frames", "1", "--frame-dt", "0"},
        {"--headless", "--frames", "1", "--frame-dt", "nan"},
        {"--headless", "--frames", "1", "--width", "0"},
        {"--headless", "--frames"},
        {"--headless"},
        {"stray", "--headless", "--frames", "1"},
        {"--headless", "--frames", "1", "--screenshot", "shot.png"},
        {"--headless", "--frames", "1", "--host-policy", "maybe"},
        {"--headless", "--frames", "1", "--font", "missing-font.ttf"},
        {"--headless", "--frames", "1", "--scene", "NoSuchScene"},
        {"--headless", "--frames", "1", "--input", "missing-ride.json"},
        {"--headless", "--frames", "1", "--host", "carrier-pigeon"},
        {"--headless", "--frames", "1", "--fullscreen"},
        {"--headless", "--frames", "1", "--msaa", "17"},
        {"--headless", "--seconds", "10", "--frame-dt", "1e-300"},
        {"--headless", "--seconds", "1", "--frame-dt", "1e300"},
        {"--headless", "--seconds", "1e300"},
        {"--headless", "--frames", "1000000000000"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> withReport = args;
        // The report option goes last, so in the case that ends with --frames the next word is
        // --report, not the end of the line.
        withReport.insert(withReport.end(), {"--report", report});
        Outcome r = runGame(dir, withReport);
        std::string shown;
        for (auto& a : args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(lineCount(r.err), 1) << shown << "\n" << r.err;
        // rfind with position 0 can only match at the very start, which makes this a prefix test.
        EXPECT_EQ(r.err.rfind("mototrial: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "") << shown;
        // All cases share this path, so a report left by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(report)) << shown;
    }
}

// The arguments are well formed here and only the folder is absent, hence exit code 1 and not 2.
TEST_F(MototrialTest, UnwritableReportFailsWithOneLine) {
    Outcome r = runGame(dir, {"--headless", "--frames", "1", "--prefs", prefs, "--report",
                          (dir / "missing/report.json").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("report"), std::string::npos) << r.err;
}

// /dev/full opens like any file but refuses every write for lack of space, so these cases pass
// only if errors are noticed while writing or closing, not just on opening.
TEST_F(MototrialTest, OutputsThatCannotBeWrittenFailTheRunWithOneLine) {
    const std::string missing = (dir / "missing/out").string();
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--report", "/dev/full"}, "cannot write the run report to /dev/full"},
        {{"--trace", "/dev/full"}, "cannot write the trace to /dev/full"},
        {{"--record", "/dev/full"}, "cannot write the input recording to /dev/full"},
        // Found before the run, not after the billion frames it asks for.
        {{"--report", missing, "--frames", "1000000000"}, "cannot write the run report to"},
        {{"--record", missing, "--frames", "1000000000"}, "cannot write the input recording to"},
        {{"--trace", missing, "--frames", "1000000000"}, "cannot write the trace to"},
        {{"--report", dir.path().string(), "--frames", "1000000000"}, "is a folder"},
        {{"--content", missing}, "there is no content folder"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--prefs", prefs};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A case without a frame count of its own gets 30, enough for a run that reaches the
        // writing of its outputs.
        if (std::find(args.begin(), args.end(), "--frames") == args.end()) args.insert(args.end(), {"--frames", "30"});
        Outcome r = runGame(dir, args);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A refused path must not have its parent folder created on the way.
        EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    }
}

// 1e400 is valid JSON syntax but lies above the largest double, about 1.8e308. The message has to
// name the place in the script, not just the overflow.
TEST_F(MototrialTest, AnInputScriptWithANumberNoDoubleHoldsIsRefusedWithOneLine) {
    const auto script = dir / "o.json";
    std::ofstream(script) << R"({"events":[{"t":1e400,"key":"up","down":true}]})";
    Outcome r = runGame(dir, {"--headless", "--seconds", "1", "--input", script.string(), "--prefs", prefs});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("events[0].t: number overflow"), std::string::npos) << r.err;
}

TEST_F(MototrialTest, HelpExitsZero) {
    // Help needs neither --headless nor a frame count, and it goes to standard output.
    Outcome r = runGame(dir, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
}

TEST_F(MototrialTest, SceneAndInputScriptDriveTheRun) {
    const std::string content = std::string(MT_SOURCE_DIR) + "/tests/app/data/content";
    const auto script = dir / "ride.json";
    {
        // Half a second is 30 frames at the default step, so the key at 0.1 s and the tap at 0.2
        // s, near frames 6 and 12, both fall within the run.
        std::ofstream(script) << R"({"events": [{"t": 0.1, "key": "up", "down": true},
                                                {"t": 0.2, "tap": "/Canvas/Go"}]})";
    }
    Outcome r = runGame(dir, {"--headless", "--seconds", "0.5", "--content", content, "--scene", "first", "--input",
                              script.string(), "--report", report, "--prefs", prefs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readReport()["scene"], "first");

    // Without --scene the run starts in the scene at position 0.
    r = runGame(dir, {"--headless", "--frames", "2", "--content", content, "--report", report, "--prefs", prefs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readReport()["scene"], "first");

    // A tap on a widget that is not there is an error of the script, reported with its path.
    {
        // Opening the file again empties it, so only the tap on the absent widget is left.
        std::ofstream(script) << R"({"events": [{"t": 0.1, "tap": "/Canvas/Missing"}]})";
    }
    r = runGame(dir, {"--headless", "--seconds", "0.5", "--content", content, "--scene", "second", "--input",
                      script.string(), "--prefs", prefs});
    // The script itself reads well and the tap fails only once it is due, so this is a failed run,
    // code 1, not a refused command line, code 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("/Canvas/Missing"), std::string::npos) << r.err;
}

// The window, sound and font libraries (and the dozens they bring) are opened when a window, a
// sound device or a text layout first needs them; a headless level never loads them.
TEST_F(MototrialTest, AHeadlessRunLoadsNoWindowSoundOrFontLibrary) {
    // LD_DEBUG=files makes the dynamic loader write each library it handles to the error stream,
    // so that stream is searched here and not expected to be empty.
    Outcome r = runGame(dir,
                        {"--headless", "--content", std::string(MT_SOURCE_DIR) + "/content", "--scene", "level1",
                         "--frames", "30", "--prefs", prefs},
                        {{"LD_DEBUG", "files"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The loader's own account of every library it opens, to show the check sees them at all.
    ASSERT_NE(r.err.find("libBulletDynamics"), std::string::npos) << r.err.substr(0, 2000);
    // A name is looked for anywhere in the loader's output, so a library brought in by another one
    // is caught as well.
    for (const char* library : {"libSDL2", "libopenal", "libfreetype", "libfontconfig", "libepoxy", "libX11",
                                "libpulse", "libasound"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library;
}
