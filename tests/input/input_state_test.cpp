// Keys, axes and touches as components see them frame by frame.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"

using namespace mt;

namespace {
// Feeds raw input to an InputService and checks what a component would read after a frame. Fed
// keys and touches are queued and show once the next frame has run, so the tests alternate between
// feeds and frames. A press or release is visible as an edge for one frame, and a quick press is
// spread over two frames so that it cannot be missed. No UI is set up here; pointerEvents shows
// what one would receive.
struct InputState : ::testing::Test {
    World world;
    InputService& in = world.addService<InputService>();
    InputState() { world.log().setEcho(false); }
    void frame(float dt = 0.05f) { world.frame(dt); }
};
}  // namespace

TEST_F(InputState, KeyDownHeldUpAcrossFrames) {
    in.feedKey(Key::PageUp, true);
    frame();
    EXPECT_TRUE(in.keyDown(Key::PageUp));
    EXPECT_TRUE(in.key(Key::PageUp));
    frame();
    EXPECT_FALSE(in.keyDown(Key::PageUp));
    EXPECT_TRUE(in.key(Key::PageUp));
    in.feedKey(Key::PageUp, false);
    frame();
    EXPECT_TRUE(in.keyUp(Key::PageUp));
    EXPECT_FALSE(in.key(Key::PageUp));
    frame();
    EXPECT_FALSE(in.keyUp(Key::PageUp));
}

TEST_F(InputState, PressAndReleaseWithinOneFrameIsNotLost) {
    in.feedKey(Key::Space, true);
    in.feedKey(Key::Space, false);
    frame();
    EXPECT_TRUE(in.keyDown(Key::Space));
    // Space also answers as the button "Jump", so the button has to show the same two-frame spread
    // as the key.
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_TRUE(in.buttonDown("Jump"));
    frame();
    EXPECT_TRUE(in.keyUp(Key::Space));
    EXPECT_TRUE(in.buttonUp("Jump"));
    EXPECT_FALSE(in.key(Key::Space));
}

TEST_F(InputState, FacadeReadsKeysByNameAndLogsUnknownNamesOnce) {
    in.feedKey(Key::LeftShift, true);
    in.feedKey(Key::Escape, true);
    frame();
    // The static Input calls take no world; this object names the one they read while it is in
    // scope.
    CurrentWorld cw(world);
    EXPECT_TRUE(Input::getKey("left shift"));
    EXPECT_TRUE(Input::getKeyDown("Escape"));
    EXPECT_TRUE(Input::backKeyDown());
    EXPECT_FALSE(Input::getKey("right shift"));
    EXPECT_FALSE(Input::getKey("shiftt"));
    EXPECT_FALSE(Input::getKey("shiftt"));
    EXPECT_EQ(world.log().count("Input Key named: shiftt is unknown"), 1);
    EXPECT_EQ(Input::getAxis("Throttle"), 0.0f);
    EXPECT_TRUE(world.log().contains("Input Axis Throttle is not setup."));
}

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
    // Value 0 is left out. keyFromName returns an optional, so a name that is not found fails the
    // comparison instead of matching some key.
    for (int i = 1; i < kKeyCount; ++i) {
        Key k = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_EQ(keyFromName("page down"), Key::PageDown);
    EXPECT_EQ(keyFromName("F11"), Key::F11);
    EXPECT_FALSE(keyFromName("pagedown"));
}

TEST_F(InputState, AxisMovesAtThreePerSecondAndSnapsOnReversal) {
    in.feedKey(Key::Right, true);
    frame(0.1f);
    EXPECT_NEAR(in.axis("Horizontal"), 0.3f, 1e-5);
    EXPECT_EQ(in.axisRaw("Horizontal"), 1.0f);
    // Four frames of 0.1 s would add up to 1.2, past the end of the range.
    frame(0.1f);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);  // capped

    in.feedKey(Key::Right, false);
    frame(0.1f);
    EXPECT_NEAR(in.axis("Horizontal"), 0.7f, 1e-5);  // gravity back to 0

    in.feedKey(Key::A, true);  // the other way, by the alternative key
    frame(0.1f);
    // Without the snap the value would be 0.7 - 0.3 = 0.4, still steering right after the player
    // has turned left.
    EXPECT_NEAR(in.axis("Horizontal"), -0.3f, 1e-5);  // snapped to 0 first

    in.feedKey(Key::D, true);  // both ways held: none
    frame(0.1f);
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.0f);
    // The remaining -0.3 is used up by one frame's return of 0.3.
    EXPECT_NEAR(in.axis("Horizontal"), 0.0f, 1e-5);
}

TEST_F(InputState, AxesKeepMovingWhileTheGameIsPaused) {
    world.time().timeScale = 0;
    in.feedKey(Key::W, true);
    frame(0.1f);
    EXPECT_NEAR(in.axis("Vertical"), 0.3f, 1e-5);
}

TEST_F(InputState, TouchPhasesPositionsAndDeltas) {
    in.feedTouch(3, TouchPhase::Began, {100, 200});
    frame();
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].fingerId, 3);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.feedTouch(3, TouchPhase::Moved, {110, 190});
    in.feedTouch(3, TouchPhase::Moved, {120, 180});
    frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    // Measured from the last frame's position over both moves: 120 - 100 and 180 - 200.
    // pointerEvents still keeps the two moves apart.
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(20, -20));
    EXPECT_EQ(in.pointerEvents().size(), 2u);
    in.feedTouch(3, TouchPhase::Ended, {120, 180});
    frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    frame();
    EXPECT_TRUE(in.touches().empty());
}

TEST_F(InputState, TouchBeganAndEndedInOneFrameShowsBothPhases) {
    in.feedTouch(0, TouchPhase::Began, {5, 5});
    in.feedTouch(0, TouchPhase::Ended, {5, 5});
    frame();
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    ASSERT_EQ(in.pointerEvents().size(), 2u);  // the UI sees press and release now
    EXPECT_EQ(in.pointerEvents()[1].phase, TouchPhase::Ended);
    frame();
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    // The release went out as a pointer event in the first frame; the second frame shows it in
    // touches alone, so the UI does not get it twice.
    EXPECT_TRUE(in.pointerEvents().empty());
    frame();
    EXPECT_TRUE(in.touches().empty());
}

TEST_F(InputState, MovesAndReleasesOfFingersThatAreNotDownAreIgnored) {
    in.feedTouch(1, TouchPhase::Moved, {1, 1});
    in.feedTouch(1, TouchPhase::Ended, {1, 1});
    frame();
    EXPECT_TRUE(in.touches().empty());
    EXPECT_TRUE(in.pointerEvents().empty());
}

TEST_F(InputState, LiveSourcesArePolledEveryFrame) {
    struct Tilt : InputSource {
        float x = 0;
        // Raises x by 0.1 per poll, so the acceleration tells how often the source was polled: 0.2
        // means twice.
        void poll(InputService& s) override { s.feedAccel({x += 0.1f, 0, -1}); }
    } tilt;
    in.addSource(tilt);
    frame();
    frame();
    EXPECT_NEAR(in.acceleration().x, 0.2f, 1e-6);
    in.removeSource(tilt);
    frame();
    // The last reading stays in force after the source is gone; a further poll would have made it
    // 0.3.
    EXPECT_NEAR(in.acceleration().x, 0.2f, 1e-6);
}

TEST_F(InputState, ScreenSizeReachesTheFacade) {
    in.setScreenSize(1920, 1080);
    CurrentWorld cw(world);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
}

// While something covers the game (the host's ad), presses never reach it, and what was held when
// the cover came is let go as usual once it has gone.
TEST_F(InputState, WhileCoveredOnlyReleasesGetThrough) {
    in.feedKey(Key::Up, true);
    in.feedTouch(1, TouchPhase::Began, {10, 10});
    frame();
    ASSERT_TRUE(in.key(Key::Up));
    // Releases of what was held and new presses are queued together, and pollWhileCovered then has
    // to sort them, so it must come after the feeds and before the frame.
    in.feedKey(Key::Up, false);
    in.feedTouch(1, TouchPhase::Ended, {10, 10});
    in.feedKey(Key::Space, true);
    in.feedTouch(2, TouchPhase::Began, {50, 50});
    in.feedTouch(2, TouchPhase::Moved, {60, 50});
    in.pollWhileCovered();
    frame();
    EXPECT_TRUE(in.keyUp(Key::Up));
    EXPECT_FALSE(in.key(Key::Space));
    EXPECT_FALSE(in.keyDown(Key::Space));
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].fingerId, 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    // A finger that went down under the cover and lifts after it is not a touch of the game's.
    in.feedTouch(2, TouchPhase::Ended, {60, 50});
    frame();
    frame();
    EXPECT_TRUE(in.touches().empty());
}
