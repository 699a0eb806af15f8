// The settings dialog's ghost switch and tilt sensitivity, on the main menu as a player meets
// them: what they show from the stored preferences, what a tap and a drag store, and a dialog
// whose rows stand clear of one another in landscape and in portrait.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/ride_settings.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using namespace mt::test;

namespace {

constexpr const char* kCard = "MenuCanvas/SettingDialog/Card";

// Drives the app by hand instead of through run(): the constructor calls begin(), steps frames and
// taps the settings button, so a test starts with the dialog open; the destructor calls end().
// Preferences live in prefs.db inside dir, so two Menus built one after the other on the same dir
// share what was stored.
struct Menu {
    explicit Menu(const TempDir& dir, int width = 1280, int height = 720,
                  std::function<void(PrefsStore&)> before = {}) {
        AppOptions o;
        o.scene = "MainMenu";
        o.host = "recording";
        o.headless = true;
        o.frames = 100000;
        o.prefs = dir / "prefs.db";
        o.width = width;
        o.height = height;
        app = std::make_unique<GameApp>(o);
        app->world().log().setEcho(false);
        // Runs ahead of begin(), so preferences written here are in the store before the first
        // frame.
        if (before) before(prefs());
        int code = 0;
        EXPECT_TRUE(app->begin(code));
        // The button is looked up and dereferenced without a null check, so the menu has to exist
        // by the end of these frames.
        frames(10);
        // The settings button opens the dialog.
        touch(find("MenuCanvas/MainMenu/SettingButton")->getComponent<RectTransform>()->screenCenter());
        frames(5);
    }
    ~Menu() { app->end(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->frame(1.0f / 60);
    }
    // Plays one finger, id 1, as a tap or, with dragTo, as a drag. Began, Moved and Ended each get
    // a frame of their own, and the release happens at the last position the finger reached.
    void touch(Vec2 at, std::optional<Vec2> dragTo = std::nullopt) {
        auto& in = *app->world().service<InputService>();
        in.feedTouch(1, TouchPhase::Began, at);
        frames(1);
        if (dragTo) {
            in.feedTouch(1, TouchPhase::Moved, *dragTo);
            frames(1);
        }
        in.feedTouch(1, TouchPhase::Ended, dragTo.value_or(at));
        frames(2);
    }
    GameObject* find(const std::string& path) { return app->world().find(path); }
    GameObject* card(const std::string& name) { return find(std::string(kCard) + "/" + name); }
    PrefsStore& prefs() { return *app->world().service<PrefsStore>(); }
    std::unique_ptr<GameApp> app;
};

}  // namespace

TEST(RideSettings, SensitivityStepsRunFromAQuarterToFourAboutOne) {
    // The values expected in these tests fit 2^((step - 4) / 2), so two steps double the
    // sensitivity: step 2 is 0.5, step 4 is 1, step 6 is 2.
    EXPECT_FLOAT_EQ(RideSettings::sensitivityOfStep(0), 0.25f);
    EXPECT_FLOAT_EQ(RideSettings::sensitivityOfStep(4), 1.0f);
    EXPECT_FLOAT_EQ(RideSettings::sensitivityOfStep(8), 4.0f);
    // 1.2 falls between steps: 4 + 2 * log2(1.2) is about 4.53, which rounds to 5. Values beyond
    // either end clamp to 0 or 8, while a negative number or NaN gives the neutral step 4.
    const struct {
        float stored;
        int step;
    } cases[] = {{1, 4}, {0.25f, 0}, {4, 8}, {2, 6}, {1.2f, 5}, {0.1f, 0}, {100, 8}, {-1, 4}, {NAN, 4}};
    for (const auto& c : cases) EXPECT_EQ(RideSettings::stepOfSensitivity(c.stored), c.step) << c.stored;
}

TEST(RideSettings, TheDialogShowsWhatIsStoredAndStoresWhatThePlayerSets) {
    TempDir dir;
    {
        Menu m(dir);
        auto* ghost = m.card("GhostToggle")->getComponent<Toggle>();
        auto* slider = m.card("SensitivitySlider")->getComponent<Slider>();
        EXPECT_TRUE(ghost->isOn());  // on when never set
        EXPECT_EQ(slider->value(), 4);
        EXPECT_EQ(m.card("SensitivityValue")->getComponent<Text>()->text, "灵敏度：1");

        m.touch(ghost->getComponent<RectTransform>()->screenCenter());
        EXPECT_FALSE(ghost->isOn());
        // The fallback passed here is 1, so reading 0 proves the tap was stored and not merely
        // absent.
        EXPECT_EQ(m.prefs().getInt("GhostRide", 1), 0);

        // Dragged to the far right: the strongest step.
        const Rect r = slider->getComponent<RectTransform>()->screenRect();
        // The finger ends 40 pixels past the slider's right edge, so the value must stop at the
        // last step.
        m.touch(r.center(), Vec2(r.x + r.width + 40, r.center().y));
        EXPECT_EQ(slider->value(), 8);
        EXPECT_FLOAT_EQ(m.prefs().getFloat("TiltSensitivity"), 4.0f);
        EXPECT_EQ(m.card("SensitivityValue")->getComponent<Text>()->text, "灵敏度：4");
        // A plain tap also moves the slider: a quarter of the way along steps 0 to 8 is step 2,
        // stored as 0.5.
        m.touch(Vec2(r.x + r.width * 0.25f, r.center().y));
        EXPECT_EQ(slider->value(), 2);
        EXPECT_FLOAT_EQ(m.prefs().getFloat("TiltSensitivity"), 0.5f);
    }
    // The next visit shows them as they were left.
    Menu again(dir);
    // The first Menu has been destroyed by its scope, so these values can only come from the
    // preferences file.
    EXPECT_FALSE(again.card("GhostToggle")->getComponent<Toggle>()->isOn());
    EXPECT_EQ(again.card("SensitivitySlider")->getComponent<Slider>()->value(), 2);
    EXPECT_EQ(again.card("SensitivityValue")->getComponent<Text>()->text, "灵敏度：0.5");
}

TEST(RideSettings, TheDialogsRowsStandClearOfOneAnotherInLandscapeAndPortrait) {
    const struct {
        int width, height;
    } screens[] = {{1280, 720}, {720, 1280}, {2400, 1080}, {1080, 2400}};
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        // A new folder for each screen size keeps stored preferences from carrying over; declared
        // before the Menu, it also outlives it.
        TempDir dir;
        Menu m(dir, s.width, s.height);
        GameObject* card = m.find(kCard);
        ASSERT_NE(card, nullptr);
        const Rect cardRect = card->getComponent<RectTransform>()->screenRect();
        struct Row {
            std::string name;
            Rect r;
        };
        std::vector<Row> rows;
        for (Transform* t : card->transform().children()) {
            GameObject& g = t->gameObject();
            // The selection marks frame their buttons on purpose; the title spans the card.
            if (!g.activeSelf() || g.name().find("Selector") != std::string::npos) continue;
            if (auto* rt = g.getComponent<RectTransform>()) rows.push_back({g.name(), rt->screenRect()});
        }
        for (const Row& a : rows) {
            EXPECT_TRUE(cardRect.contains(a.r.min()) && cardRect.contains(a.r.max())) << a.name << " leaves the card";
            for (const Row& b : rows) {
                // The rows sit contiguously in the vector, so comparing addresses skips a row
                // against itself and tests each pair once.
                if (&a >= &b) continue;
                // Two rectangles are apart if a gap separates them on either axis; shared edges
                // count as apart, as when one row ends at 100 and the next starts at 100.
                const bool apart = a.r.x + a.r.width <= b.r.x || b.r.x + b.r.width <= a.r.x ||
                                   a.r.y + a.r.height <= b.r.y || b.r.y + b.r.height <= a.r.y;
                EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
            }
        }
    }
}
