// The dashboard refresh: speed digits, gear text and colour, tachometer needle, boost bar.
#include "bike/bike_camera_relay.h"
#include "bike_camera_fixture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace mt;
using namespace mt::cameratest;

namespace {

// Puts a needle, a boost bar and two texts under one panel and hands them to the camera. Most
// tests set fields of the bike record and call ShowBikeUI directly, so no frame has to pass
// between input and check; the last leaves the refresh to the relay.
class Dashboard : public CameraWorld {
protected:
    void SetUp() override {
        // Must run first: the base creates the camera, which is still null before it.
        CameraWorld::SetUp();
        GameObject* panel = world.createObject("Dashboard");
        needle = world.createObject("Needle", &panel->transform())->addComponent<Image>();
        bar = world.createObject("BoostBar", &panel->transform())->addComponent<Image>();
        speedText = world.createObject("Speed", &panel->transform())->addComponent<Text>();
        gearText = world.createObject("Gear", &panel->transform())->addComponent<Text>();
        // The widgets' own rotation and scale are what the refresh sets, whatever the panel does.
        panel->transform().setRotation(euler(0, 0, 30));
        // Filled by position: needle and bar are both Image pointers, so swapping them would go
        // unnoticed here.
        camera->BikeUI = {needle, bar, speedText, gearText};
        frames(1);
    }

    Image* needle = nullptr;
    Image* bar = nullptr;
    Text* speedText = nullptr;
    Text* gearText = nullptr;
};

// The first four fields are the input, the last two the expected display. The rows are filled by
// position, so keep the two bools in this order.
struct GearCase {
    bool automatic;
    bool neutral;
    int gear;
    float speed;
    const char* text;
    Color colour;
};

}  // namespace

TEST_F(Dashboard, NeedleTurnsWithEngineSpeedWithinItsStops) {
    // Expected z is 175 - rpm / 20, held at -90: 4000 gives 175 - 200 = -25, 5300 just reaches the
    // stop, and 5500 would give -100 without it.
    const std::pair<float, float> cases[] = {
        {0, 175}, {4000, -25}, {5300, -90}, {5500, -90}, {9000, -90}, {3500, 0}};
    for (auto [rpm, z] : cases) {
        bike->motorRPM = rpm;
        camera->ShowBikeUI();
        EXPECT_FLOAT_EQ(camera->thisAngle, -z) << "rpm " << rpm;
        // Compares the world rotation, so the panel's 30 degree tilt must not show; thisAngle
        // holds the same angle with the opposite sign.
        EXPECT_LT(angleBetween(needle->transform().rotation(), euler(0, 0, z)), 0.01f) << "rpm " << rpm;
    }
}

TEST_F(Dashboard, SpeedShowsWholeUnitsAndTheBarTheBoostReserve) {
    // The fraction is cut towards zero, not rounded: 87.99 shows 87 and -3.7 shows -3, not -4.
    const std::pair<float, const char*> speeds[] = {{0, "0"}, {0.9f, "0"}, {87.99f, "87"}, {152.5f, "152"}, {-3.7f, "-3"}};
    for (auto [speed, text] : speeds) {
        bike->speed = speed;
        camera->ShowBikeUI();
        EXPECT_EQ(speedText->text, text) << "speed " << speed;
    }
    // The reserve counts to 100 and scales x only: 40 gives 0.4.
    bike->powerShift = 40;
    camera->ShowBikeUI();
    expectNear(bar->transform().localScale(), {0.4f, 1, 1}, 1e-6f);
    bike->powerShift = 100;
    camera->ShowBikeUI();
    expectNear(bar->transform().localScale(), {1, 1, 1}, 1e-6f);
}

TEST_F(Dashboard, GearTextAndColourFollowTheGearbox) {
    const Color green = Color::green(), red = Color::red(), white = Color::white();
    const GearCase cases[] = {
        // Automatic: the gear only while rolling; R for rolling in gear 0.
        {true, false, 1, 0, "N", white},
        {true, false, 1, 0.5f, "N", white},
        {true, false, 1, 1.5f, "1", green},
        {true, false, 4, 80, "4", green},
        {true, false, 0, 20, "R", red},
        {true, false, 0, 0, "N", white},
        // Manual: neutral, reverse (gear 0 out of neutral) or the gear, at any speed.
        {false, true, 0, 0, "N", white},
        {false, true, 0, 30, "N", white},
        {false, false, 0, 0, "R", red},
        {false, false, 2, 0, "2", green},
        {false, false, 5, 120, "5", green},
    };
    // Each row sets all four inputs, so no case depends on the one before.
    for (const GearCase& c : cases) {
        bike->bikeSetting.automaticGear = c.automatic;
        bike->NeutralGear = c.neutral;
        bike->currentGear = c.gear;
        bike->speed = c.speed;
        camera->ShowBikeUI();
        SCOPED_TRACE(::testing::Message() << (c.automatic ? "automatic" : "manual") << " gear " << c.gear
                                          << (c.neutral ? " neutral" : "") << " speed " << c.speed);
        EXPECT_EQ(gearText->text, c.text);
        EXPECT_EQ(gearText->color, c.colour);
        // The gear number is stored even when the text shows N, as in the first row with gear 1.
        EXPECT_EQ(camera->gearst, c.gear);
    }
}

TEST_F(Dashboard, TheCanvasRelayRefreshesItEveryFrame) {
    world.createObject("GameplayCanvas")->addComponent<BikeCameraRelay>();
    bike->speed = 42.6f;
    frames(1);
    EXPECT_EQ(speedText->text, "42");
    // A second value shows that the refresh repeats, rather than happening once when the relay
    // starts.
    bike->speed = 43.1f;
    frames(1);
    EXPECT_EQ(speedText->text, "43");
}
