// The run report's "state_hash": the same ride gives the same value, run after run; a ride that
// differs by one steering tap gives another.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_app.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using namespace mt::test;

namespace {

std::string hashOf(const TempDir& dir, const std::string& events) {
    const auto script = dir / "ride.json";
    std::ofstream(script) << R"({"events": [)" << events << "]}";
    AppOptions o;
    o.scene = "proving_ground";
    o.host = "recording";
    o.headless = true;
    o.seconds = 3;
    o.prefs = dir / "prefs.db";
    o.input = script;
    GameApp app(o);
    app.world().log().setEcho(false);
    EXPECT_EQ(app.run(), 0);
    const RunReport report = app.report();
    const auto& json = report.json();
    EXPECT_TRUE(json.contains("state_hash"));
    return json.value("state_hash", "");
}

}  // namespace

TEST(StateHash, TheSameRideHashesTheSameAndAnotherRideOtherwise) {
    TempDir dir;
    const std::string ride = R"({"t": 0.0, "key": "up", "down": true})";
    const std::string first = hashOf(dir, ride);
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(hashOf(dir, ride), first);
    EXPECT_NE(hashOf(dir, ride + R"(, {"t": 1.5, "key": "right", "down": true}, {"t": 1.6, "key": "right", "down": false})"),
              first);
}
