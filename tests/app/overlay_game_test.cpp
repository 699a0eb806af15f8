// The publisher overlay in the whole game: a start scene with the overlay's prefabs in front of
// the game's own scene list. Its objects survive into every scene, and every button and toggle
// of every scene, tapped through an input script, makes exactly the placements its button lists
// say. The expectation is a table of our own, read from the very asset the game loads.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/platform/host_service.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui.h"
#include "shell/zr_pause_panel_manager.h"
#include "tests/app/run_game.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(MT_SOURCE_DIR) / "content";

// What each list makes when it holds a name, in the order of the decision; then whether the
// catch-all placement still follows.
struct ListRule {
    std::vector<std::string> calls;
    bool stops;
};
const ListRule kRules[9] = {
    {{"ShowOPPO", "ShowVIVO"}, false}, {{"ShowOPPO"}, false},      {{"ShowVIVO"}, false},
    {{"ShowTestNative"}, false},       {{"ShowTestChaPing"}, false}, {{"ShowADOnPlay"}, true},
    {{}, true},                        {{}, true},                  {{}, false},
};
const std::set<std::string> kListPlacements = {"ShowADOnAnyWhere", "ShowADOnPlay", "ShowOPPO", "ShowVIVO",
                                               "ShowTestNative", "ShowTestChaPing"};
// The placements a publisher control makes by itself, besides its lists.
const std::map<std::string, std::vector<std::string>> kOwnPlacements = {{"ZR_TipOkButton", {"ShowOPPO", "ShowVIVO"}}};

std::vector<std::string> expectedPlacements(const nlohmann::json& lists, const std::string& name) {
    auto holds = [&](int i) {
        for (const auto& n : lists["按钮列表"][i]["按钮列表"])
            if (n == name) return true;
        return false;
    };
    std::vector<std::string> out;
    if (auto own = kOwnPlacements.find(name); own != kOwnPlacements.end()) out = own->second;
    for (int i : {0, 1, 2, 3, 4, 8})
        if (holds(i)) out.insert(out.end(), kRules[i].calls.begin(), kRules[i].calls.end());
    for (int i : {5, 6, 7})
        if (holds(i)) {
            out.insert(out.end(), kRules[i].calls.begin(), kRules[i].calls.end());
            return out;
        }
    out.push_back("ShowADOnAnyWhere");
    return out;
}

class OverlayGame : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    // A content folder of the game's own content with the overlay's start scene in front.
    void SetUp() override {
        nlohmann::json build = nlohmann::json::parse(std::ifstream(kContent / "build.json"));
        for (const auto& s : build["scenes"]) gameScenes.push_back(s);
        fs::create_directories(dir / "scenes");
        for (const char* sub : {"prefabs", "resources", "replays"}) fs::create_directory_symlink(kContent / sub, dir / sub);
        for (const std::string& s : gameScenes) fs::create_symlink(kContent / "scenes" / (s + ".json"), dir / "scenes" / (s + ".json"));
        std::ofstream(dir / "scenes" / "overlay_start.json") << R"({"objects": [
            {"prefab": "ZR_ADManager"},
            {"prefab": "ZR_PausePanelManager"}
        ]})";
        std::ofstream(dir / "scenes" / "overlay_extras.json") << R"({"objects": [
            {"prefab": "ZR_TipTimer"},
            {"prefab": "ZR_TouchDetection"}
        ]})";
        // The game's scenes keep their positions (the start canvas loads position 1).
        nlohmann::json list = build;
        list["scenes"] = nlohmann::json::array();
        for (const std::string& s : gameScenes) list["scenes"].push_back(s);
        list["scenes"].push_back("overlay_start");
        list["scenes"].push_back("overlay_extras");
        std::ofstream(dir / "build.json") << list.dump();
        lists = nlohmann::json::parse(std::ifstream(kContent / "resources" / "btnManager.json"));

        AppOptions o;
        o.headless = true;
        o.frames = 1;
        o.scene = "overlay_start";
        o.host = "recording";
        o.prefs = dir / "prefs.db";
        o.content = dir.path();
        app = std::make_unique<GameApp>(o);
        app->world().log().setEcho(false);
        ASSERT_EQ(app->run(), 0) << ::testing::PrintToString(app->world().log().lines());
    }
    World& world() { return app->world(); }
    void frame() {
        CurrentWorld current(world());
        world().frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void load(const std::string& scene) {
        CurrentWorld current(world());
        ASSERT_TRUE(world().service<SceneManager>()->loadNow(scene));
        frames(2);
    }
    std::size_t callCount() { return world().service<HostService>()->calls().size(); }
    std::vector<std::string> placementsSince(std::size_t from) {
        std::vector<std::string> out;
        const auto& calls = world().service<HostService>()->calls();
        for (std::size_t i = from; i < calls.size(); ++i)
            if (kListPlacements.count(calls[i].call.method)) out.push_back(calls[i].call.method);
        return out;
    }
    // Makes the control tappable: its panels shown, whatever lies on top of it put away.
    bool uncover(GameObject& control) {
        for (Transform* t = &control.transform(); t; t = t->parent()) t->gameObject().setActive(true);
        auto* events = world().service<EventSystem>();
        for (int tries = 0; tries < 20; ++tries) {
            auto at = events->widgetCenter(control.path());
            if (!at) return false;
            GameObject* hit = events->raycast(*at);
            if (!hit) return false;
            bool mine = false;
            for (Transform* t = &hit->transform(); t; t = t->parent()) mine |= &t->gameObject() == &control;
            if (mine) return true;
            // The blocker's outermost part that is not also around the control.
            GameObject* blocker = hit;
            for (Transform* t = &hit->transform(); t; t = t->parent()) {
                bool around = false;
                for (Transform* c = &control.transform(); c; c = c->parent()) around |= c == t;
                if (around) break;
                blocker = &t->gameObject();
            }
            blocker->setActive(false);
        }
        return false;
    }
    void tap(const std::string& path) {
        std::string error;
        auto script = InputScript::parse(R"({"events": [{"t": 0, "tap": ")" + path + R"("}]})", error);
        ASSERT_TRUE(script) << error;
        world().service<InputService>()->play(std::move(*script));
        frame();
        auto& errors = world().service<InputService>()->scriptErrors();
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    // The paths of the buttons and toggles of the active scene, the surviving ones too.
    std::vector<std::string> controls() {
        std::vector<std::string> out;
        for (const auto& o : world().objects())
            if (!o->destroyed() && (o->getComponent<Button>() || o->getComponent<Toggle>())) out.push_back(o->path());
        return out;
    }

    test::TempDir dir;
    std::vector<std::string> gameScenes;
    nlohmann::json lists;
    std::unique_ptr<GameApp> app;
};

TEST_F(OverlayGame, ThePublisherObjectsSurviveIntoEveryScene) {
    for (const std::string& s : gameScenes) {
        SCOPED_TRACE(s);
        load(s);
        EXPECT_NE(world().find("ZR_ADManager"), nullptr);
        GameObject* panels = world().find("ZR_PausePanelManager");
        ASSERT_NE(panels, nullptr);
        EXPECT_EQ(ZR_PausePanelManager::instance.get(), panels->getComponent<ZR_PausePanelManager>());
    }
    int managers = 0;
    for (const auto& o : world().objects()) managers += o->getComponent<ZR_PausePanelManager>() != nullptr;
    EXPECT_EQ(managers, 1);
}

TEST_F(OverlayGame, TheTestingPrefabsLoadAndFindTheirParts) {
    load("overlay_extras");
    GameObject* timer = world().find("ZR_TipTimer");
    ASSERT_NE(timer, nullptr);
    auto* tip = timer->getComponent<TipTimer>();
    ASSERT_TRUE(tip->TipPanel && tip->Confirm_Text);
    EXPECT_EQ(tip->TipPanel->name(), "ConfirmPanel");
    EXPECT_FALSE(tip->TipPanel->activeSelf());
    EXPECT_NE(world().find("ZR_TouchDetection"), nullptr);
}

TEST_F(OverlayGame, EveryControlOfEverySceneMakesThePlacementsOfItsLists) {
    int checked = 0;
    std::vector<std::string> scenes{"overlay_start"};
    scenes.insert(scenes.end(), gameScenes.begin(), gameScenes.end());
    for (const std::string& scene : scenes) {
        load(scene);
        for (const std::string& path : controls()) {
            SCOPED_TRACE(scene + " " + path);
            load(scene);  // each control from the scene as it loads
            GameObject* control = world().findIncludingInactive(path);
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(uncover(*control)) << "cannot be reached by a tap";
            // Locked buttons (the pause panel's first 2 s, a locked level) still report their clicks.
            if (auto* b = control->getComponent<Button>()) b->interactable = true;
            const std::string name = control->name();  // the tap may load another scene
            const std::size_t before = callCount();
            tap(path);
            EXPECT_EQ(placementsSince(before), expectedPlacements(lists, name));
            ++checked;
            // What the tap set going on the surviving objects (the start canvas's loading, say)
            // must not reach into the next control's check.
            for (const auto& o : world().objects())
                for (const auto& c : o->components()) c->stopAllRoutines();
            world().time().timeScale = 1;
        }
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
