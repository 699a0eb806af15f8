// Every screen a player meets, laid out on the phones the game is made for — landscape and
// portrait at 16:9, 19.5:9 and 4:3 — has each control whole on the screen and none on another:
// the buttons, toggles, sliders and on-screen driving controls that take a finger, and the
// dashboard and race clock they must not cover.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/game_manager.h"
#include "game/menu_manager.h"
#include "tests/platform/temp_dir.h"

using namespace mt;

namespace {

// Plays the menus and one level headless at six screen sizes and, after each step, compares the
// rectangles of the shown controls with the screen edges and with one another. open builds a new
// GameApp and runs it for two frames; tap and call then change its state and run two more before
// the next check. check passes the world to checkScreen, which takes its list from shownControls.
// The fixture holds one app at a time, so a reference into its world must not be used after the
// next open.
struct Size {
    int w, h;
};
const Size kSizes[] = {{1280, 720}, {2400, 1080}, {1024, 768}, {720, 1280}, {1080, 2400}, {768, 1024}};

struct Control {
    std::string path;
    Rect rect;
};

// The controls shown now: whatever takes a finger, and the dashboard and clock.
std::vector<Control> shownControls(World& world) {
    std::vector<Control> out;
    for (const auto& owned : world.objects()) {
        GameObject& o = *owned;
        // An active object under a hidden panel is not shown, so its parents have to count too.
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        const bool finger = o.getComponent<Selectable>() || o.getComponent<EventTrigger>();
        // The readouts are matched by exact name; one renamed in a scene would drop out of the
        // check without a failure.
        const bool readout = o.name() == "Dashboard" || o.name() == "Clock";
        if (!finger && !readout) continue;
        out.push_back({o.path(), screenRectOf(o)});
    }
    return out;
}

// Strict comparisons let neighbours share an edge: spans 0 to 100 and 100 to 200 do not overlap,
// since 100 < 100 is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// One screen of one scene: every control on the screen and clear of every other.
void checkScreen(World& world, const Size& size, const std::string& what) {
    SCOPED_TRACE(what + " at " + std::to_string(size.w) + " x " + std::to_string(size.h));
    const std::vector<Control> controls = shownControls(world);
    // With no controls the loops below would pass without checking anything.
    EXPECT_FALSE(controls.empty());
    // Half a pixel of slack at the screen edges only: on a width of 1280, a right edge at 1280.4
    // passes and 1280.6 fails.
    const float eps = 0.5f;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Rect& r = controls[i].rect;
        EXPECT_TRUE(r.x >= -eps && r.y >= -eps && r.x + r.width <= size.w + eps && r.y + r.height <= size.h + eps)
            << controls[i].path << " leaves the screen: " << r.x << ", " << r.y << " " << r.width << " x " << r.height;
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(r, controls[j].rect)) << controls[i].path << " overlaps " << controls[j].path;
    }
}

class Layout : public ::testing::TestWithParam<Size> {
protected:
    void open(const std::string& scene) {
        AppOptions o;
        o.scene = scene;
        o.host = "recording";
        o.headless = true;
        o.frames = 2;
        o.prefs = dir / "prefs.db";
        o.width = GetParam().w;
        o.height = GetParam().h;
        app = std::make_unique<GameApp>(o);
        app->world().log().setEcho(false);
        ASSERT_EQ(app->run(), 0);
    }
    World& world() { return app->world(); }
    void frames(int n) {
        CurrentWorld current(world());
        for (int i = 0; i < n; ++i) world().frame(1.0f / 60);
    }
    // The path is pasted into the JSON as it stands, so it must hold no quote or backslash. At
    // time 0 the tap is due at once, within the two frames.
    void tap(const std::string& path) {
        std::string error;
        auto script = InputScript::parse(R"({"events": [{"t": 0, "tap": ")" + path + R"("}]})", error);
        ASSERT_TRUE(script) << error;
        world().service<InputService>()->play(std::move(*script));
        frames(2);
    }
    void check(const std::string& what) { checkScreen(world(), GetParam(), what); }
    template <class T>
    T& the(const std::string& path) {
        // The path must name an object that carries a T; panels still hidden are found as well.
        GameObject* o = world().findIncludingInactive(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<T>();
    }
    void call(const std::function<void()>& f) {
        CurrentWorld current(world());
        f();
        frames(2);
    }

    test::TempDir dir;
    std::unique_ptr<GameApp> app;
};

TEST_P(Layout, TheMenus) {
    open("Start");
    check("the start screen");
    open("MainMenu");
    check("the main menu");
    auto& menu = *world().findObjectOfType<menuManager>();
    call([&] { menu.Setting(); });
    check("the settings dialog");
    call([&] { menu.SettingBack(); menu.Exit(); });
    check("the exit dialog");
    open("LevelSelection");
    check("the level selection");
}

TEST_P(Layout, TheLevelInBothControlModesAndItsPanels) {
    open("level1");
    check("the settings panel");
    const std::string card = "/GameManager/LevelCanvas/SettingPanel/Card/";
    tap(card + "HandleButton");
    tap(card + "StartButton");
    check("riding with the handle controls");
    auto& manager = the<game_Manager>("/GameManager");
    call([&] { manager.TiltModeActive(); });
    check("riding with tilt");
    call([&] { manager.Pause(); });
    check("the pause panel");
    call([&] { manager.Resume(); manager.LevelComplete(); });
    check("the complete panel");
    // A fresh level for the failed panel, since the first has been completed; its manager must be
    // looked up again because open replaced the app.
    open("level1");
    auto& again = the<game_Manager>("/GameManager");
    // A call of its own, so that two frames of riding pass before the panel is asked for.
    call([&] { again.ActiveGameplay(); });
    call([&] { again.ShowRewardPanel(); });
    check("the failed panel");
}

// Test names may hold only letters, digits and underscores, hence "1280x720"; two equal sizes
// would clash.
std::string sizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

INSTANTIATE_TEST_SUITE_P(Phones, Layout, ::testing::ValuesIn(kSizes), sizeName);

}  // namespace
