// The bike's part of the run report, and the CSV trace of every physics step.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bike/bike_report.h"
#include "bike_world.h"

namespace mt::biketest {
namespace {

using BikeReport = ProvingGround;

TEST_F(BikeReport, TheStateAtTheEnd) {
    play("proving_full_throttle");
    seconds(3);
    const auto r = bikeReport(world);
    ASSERT_TRUE(r.is_object());
    std::vector<std::string> keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"position", "speed", "gear", "neutral", "motorRPM", "powerShift",
                                              "grounded", "crash", "upright"}));
    EXPECT_NEAR(r["position"][2].get<float>(), position().z, 1e-4f);
    EXPECT_GT(r["position"][2].get<float>(), 1);
    EXPECT_EQ(r["speed"].get<float>(), bike->speed);
    EXPECT_EQ(r["gear"].get<int>(), bike->currentGear);
    EXPECT_FALSE(r["neutral"].get<bool>());
    EXPECT_EQ(r["motorRPM"].get<float>(), bike->motorRPM);
    EXPECT_EQ(r["powerShift"].get<float>(), 100);
    EXPECT_TRUE(r["grounded"].get<bool>());
    EXPECT_FALSE(r["crash"].get<bool>());
    EXPECT_TRUE(r["upright"].get<bool>());

    // Lying on its side it is no longer upright.
    moveBikeTo({-20, 30, 300});
    bike->setEnabled(false);  // no roll hold
    bike->transform().setRotation(euler(0, 0, 50));
    EXPECT_FALSE(bikeReport(world)["upright"].get<bool>());
}

TEST(BikeReportWithoutBike, IsNull) {
    World world;
    EXPECT_TRUE(bikeReport(world).is_null());
}

TEST(BikeTraceFile, HasOneRowPerPhysicsStep) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("mt_bike_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".csv");
    float weight = 0;
    {
        World world;
        CurrentWorld current(world);
        installHeadless(world, contentDir());
        ASSERT_TRUE(world.service<SceneManager>()->loadNow("proving_ground"));
        weight = world.find("Bike")->getComponent<Rigidbody>()->mass * 9.81f;
        auto& trace = world.addService<BikeTrace>(file);  // after the physics, as the runner adds it
        ASSERT_TRUE(trace.ok()) << trace.error();
        for (int i = 0; i < 50; ++i) world.frame(0.02f);
    }  // the world ends, the file is complete
    std::ifstream in(file);
    std::string header, line, last;
    std::getline(in, header);
    // The first twelve columns keep their order; the wheels' columns follow.
    EXPECT_EQ(header,
              "time,x,y,z,speed,gear,neutral,motorRPM,powerShift,grounded,crash,upright,pitch,vy,shifting,"
              "frontGrounded,frontSlip,frontSideSlip,frontLoad,rearGrounded,rearSlip,rearSideSlip,rearLoad");
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, 50);
    std::stringstream cells(last);
    std::vector<std::string> values;
    for (std::string v; std::getline(cells, v, ',');) values.push_back(v);
    ASSERT_EQ(values.size(), 23u);
    EXPECT_EQ(values[0], "1.00");   // the step's game time
    EXPECT_EQ(values[5], "0");      // standing in reverse, the automatic box's start
    EXPECT_EQ(values[9], "1");      // grounded
    EXPECT_EQ(values[11], "1");     // upright
    EXPECT_EQ(values[15], "1");     // front wheel down
    EXPECT_EQ(values[19], "1");     // rear wheel down
    // Standing, the two loads carry the bike's weight.
    EXPECT_NEAR(std::stof(values[18]) + std::stof(values[22]), weight, 0.05f * weight);
    std::filesystem::remove(file);
}

TEST(BikeTraceFile, AFileThatCannotBeWrittenSaysWhy) {
    BikeTrace bad("/nonexistent-folder/trace.csv");
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(bad.error().empty());
}

}  // namespace
}  // namespace mt::biketest
