// The scene list and loading: at the end of the frame, survivors kept, the rest destroyed,
// unknown scenes refused, and background loads that report progress before they replace the scene.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "scene_test_types.h"

using namespace mt;
using namespace scenetest;

namespace {

// Engine services hear of every load.
struct LoadListener : Service {
    // Holds the number passed to each call, in call order, so back() is the latest load and size()
    // the number of loads heard.
    std::vector<int> scenes;
    void sceneLoaded(World&, int scene) override { scenes.push_back(scene); }
};

// Asks for a scene in its update and notes what it sees in the rest of the frame.
class Requester : public Component {
public:
    // Empty means idle. A test fills it in between two frames to arm one request.
    std::string scene;
    std::string sawAfterRequest, sawInLateUpdate;
    bool menuStillThere = false;
    // The active name and the menu object are read straight after the request, so a load that took
    // effect at once would show up in these fields.
    void update() override {
        if (scene.empty()) return;
        Scenes::load(scene);
        sawAfterRequest = Scenes::active().name;
        menuStillThere = World::current()->find("/MenuRoot/MenuChild") != nullptr;
    }
    // Runs later in the same frame as update(), while scene is still set, and so gives a second
    // look at the active scene after the request.
    void lateUpdate() override {
        if (scene.empty()) return;
        sawInLateUpdate = Scenes::active().name;
        // Makes the request a one-off; with the name left in place, update() would ask for the
        // scene again in the next frame.
        scene.clear();
    }
};

// Gives each test its own world with a scene manager but no scene loaded; a test that needs a
// starting scene calls loadNow() first.
class SceneLoading : public ::testing::Test {
protected:
    // The component types have to be registered before a scene is read, because scene data refers
    // to them by name. The journal is a static shared by the whole program, so lines of an earlier
    // test are dropped here.
    void SetUp() override {
        registerTypes();
        journal().clear();
        world.log().setEcho(false);
        listener = &world.addService<LoadListener>();
        manager = &SceneManager::install(world, dataDir());
    }
    // Compares whole lines: "awake LevelRoot" would not count a line "awake LevelRoot level".
    long count(const std::string& line) const { return std::count(journal().begin(), journal().end(), line); }
    // An absent line gives journal().size(). On the left of EXPECT_LT it therefore fails the
    // check, but on the right it passes whenever the left line exists.
    std::size_t indexOf(const std::string& line) const {
        return std::find(journal().begin(), journal().end(), line) - journal().begin();
    }

    // Must stay above current, which is constructed from it: members are built in the order of
    // declaration and destroyed in reverse.
    World world;
    CurrentWorld current{world};
    LoadListener* listener;
    SceneManager* manager;
};

}  // namespace

TEST_F(SceneLoading, TheListComesFromBuildJson) {
    // Positions count from zero in this order, which makes "level" 1 and "everything" 2; other
    // tests load by these numbers.
    EXPECT_EQ(manager->sceneList(), (std::vector<std::string>{"menu", "level", "everything", "broken", "chain"}));
    EXPECT_EQ(manager->positionOf("level"), 1);
    EXPECT_EQ(manager->layers().index("Bike"), 9);
    EXPECT_EQ(manager->layers().index("Ignore Raycast"), 2);
    // The shift binds tighter than the bitwise or, so the expected bits are 32 | 256 = 288.
    EXPECT_EQ(Layers::mask({"UI", "Ground"}).bits, 1u << 5 | 1u << 8);
    // Installing the manager loads nothing: until the first load the name is empty and the
    // position is -1.
    EXPECT_EQ(manager->activeSceneName(), "");
    EXPECT_EQ(manager->activeScenePosition(), -1);
}

TEST_F(SceneLoading, LoadTakesEffectAtTheEndOfTheFrameKeepingSurvivors) {
    ASSERT_TRUE(manager->loadNow("menu"));
    // A Ref turns false once its object is destroyed, so it suits the objects that are meant to
    // go. The survivors are held by plain pointers.
    Ref<GameObject> menuRoot = world.find("MenuRoot");
    GameObject* survivor = world.createObject("Survivor");
    GameObject* survivorChild = world.createObject("SurvivorChild", &survivor->transform());
    survivorChild->setSurvivesSceneLoads(true);  // marks the whole hierarchy
    // The requester sits on the surviving object, so the fields it fills can still be read after
    // the old scene has gone.
    auto* requester = survivor->addComponent<Requester>();
    Ref<GameObject> temp = world.createObject("Temp");
    temp->addComponent<Lifecycle>();
    // One frame without a request comes first, and the journal is emptied after it, so the order
    // checked below is that of the frame with the scene change.
    world.frame(0.02f);
    journal().clear();

    requester->scene = "level";
    world.frame(0.02f);

    // The rest of the frame ran in the old scene.
    EXPECT_EQ(requester->sawAfterRequest, "menu");
    EXPECT_TRUE(requester->menuStillThere);
    EXPECT_EQ(requester->sawInLateUpdate, "menu");
    // Then the old scene went and the new one came.
    EXPECT_EQ(manager->activeSceneName(), "level");
    EXPECT_EQ(manager->activeScenePosition(), 1);
    EXPECT_FALSE(menuRoot);
    EXPECT_FALSE(temp) << "objects made at run time belong to the scene";
    // Comparing pointers shows that this is the same child, still below its parent, and not a new
    // object with the same name.
    EXPECT_EQ(world.find("/Survivor/SurvivorChild"), survivorChild);
    ASSERT_TRUE(world.find("LevelRoot"));
    EXPECT_EQ(world.find("LevelRoot")->scene(), world.activeScene());
    EXPECT_TRUE(manager->isLoaded(world.activeScene()));
    // Each of these lines must exist and come before LevelRoot's awake, since a missing one would
    // get the journal's size as its index. The trailing "level" is the component's note field,
    // which shows that field values are already in place when awake() runs.
    for (auto line : {"disable MenuRoot", "destroy MenuRoot", "destroy MenuChild", "destroy Temp"})
        EXPECT_LT(indexOf(line), indexOf("awake LevelRoot level")) << line;
    // Objects come up one after the other: LevelRoot is already enabled when Sky awakes, so
    // awake() does not run for the whole scene first.
    EXPECT_LT(indexOf("enable LevelRoot"), indexOf("awake Sky"));
    EXPECT_EQ(count("start LevelRoot"), 0) << "before-first-frame waits for the next frame";
    EXPECT_EQ(listener->scenes.back(), world.activeScene());

    world.frame(0.02f);
    EXPECT_EQ(count("start LevelRoot"), 1);
    EXPECT_EQ(count("start Sky"), 1);
}

TEST_F(SceneLoading, LoadByPositionAndReloadMakeFreshObjects) {
    std::vector<std::string> heard;
    manager->sceneLoaded.subscribe([&](const SceneInfo& s) { heard.push_back(s.name); });
    ASSERT_TRUE(manager->loadNow(1));
    Ref<GameObject> first = world.find("LevelRoot");
    // Asking for the active scene's own position is a reload, not a no-op: the old LevelRoot goes,
    // which turns first false, and a new one takes its name.
    EXPECT_TRUE(manager->load(manager->activeScenePosition()));
    world.frame(0.02f);
    EXPECT_FALSE(first);
    ASSERT_TRUE(world.find("LevelRoot"));
    EXPECT_EQ(manager->activeSceneName(), "level");
    EXPECT_TRUE(manager->load(0));
    world.frame(0.02f);
    EXPECT_EQ(manager->activeSceneName(), "menu");
    // loadNow(1), the reload and load(0) are reported once each, even though the second one brings
    // back the same scene.
    EXPECT_EQ(heard, (std::vector<std::string>{"level", "level", "menu"}));
    EXPECT_EQ(listener->scenes.size(), 3u);
}

TEST_F(SceneLoading, ASceneOutsideTheListIsRefusedWithOneLine) {
    ASSERT_TRUE(manager->loadNow("menu"));
    world.frame(0.02f);
    // A snapshot of the root objects; the comparison at the end shows that the refused loads
    // neither removed nor added one.
    const auto roots = world.roots();
    world.log().clear();

    EXPECT_FALSE(manager->load("nowhere"));
    // With five scenes the valid positions are 0 to 4.
    EXPECT_FALSE(manager->load(7));
    // A refused background load still returns a handle, which is done and failed after the frame.
    // The name is looked up in the list and not followed as a path, so "../menu" does not reach
    // "menu".
    AsyncLoad a = manager->loadAsync("../menu");
    world.frame(0.02f);

    EXPECT_EQ(world.log().lines(), (std::vector<std::string>{
                                       "Scene \"nowhere\" is not in the scene list and cannot be loaded",
                                       "Scene position 7 is not in the scene list (5 scenes) and cannot be loaded",
                                       "Scene \"../menu\" is not in the scene list and cannot be loaded",
                                   }));
    EXPECT_TRUE(a.isDone());
    EXPECT_TRUE(a.failed());
    EXPECT_EQ(world.roots(), roots);
    EXPECT_EQ(manager->activeSceneName(), "menu");
}

TEST_F(SceneLoading, BackgroundLoadReportsProgressThenReplacesTheScene) {
    ASSERT_TRUE(manager->loadNow("menu"));
    // Position 2 is "everything". The call goes through Scenes, which works on the current world's
    // manager.
    AsyncLoad a = Scenes::loadAsync(2);
    EXPECT_FALSE(a.isDone());
    EXPECT_LT(a.progress(), 0.9f + 1e-6f);
    float last = 0;
    int frames = 0;
    // The limit of 500 frames keeps a stuck load from hanging the test; the ASSERT after the loop
    // then reports it.
    while (!a.isDone() && frames < 500) {
        float p = a.progress();
        EXPECT_GE(p, last);
        EXPECT_LE(p, 0.9f + 1e-6f);
        last = p;
        // Checked before the frame is run, while the handle is not yet done, so the pass in which
        // the scene changes still sees the menu here.
        EXPECT_EQ(manager->activeSceneName(), "menu") << "replaced only when done";
        EXPECT_TRUE(world.find("MenuRoot"));
        // A frame simulates 0.02 s but may take almost no real time, so the pause gives the
        // background work time to advance.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.frame(0.02f);
        ++frames;
    }
    ASSERT_TRUE(a.isDone());
    EXPECT_FALSE(a.failed());
    EXPECT_FLOAT_EQ(a.progress(), 1.0f);
    EXPECT_EQ(manager->activeSceneName(), "everything");
    EXPECT_FALSE(world.find("MenuRoot"));
    EXPECT_TRUE(world.find("/Panel/Button"));
}

TEST_F(SceneLoading, HeldActivationWaitsAtNinetyPercentOverSeveralFrames) {
    ASSERT_TRUE(manager->loadNow("menu"));
    AsyncLoad a = manager->loadAsync("level");
    a.setAllowActivation(false);
    // Runs until the load is ready but held. If the 200 frames are not enough, the 0.9 check in
    // the next loop fails.
    for (int i = 0; i < 200 && a.progress() < 0.9f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.frame(0.02f);
    }
    // Five more frames show that the load really waits at 0.9 and does not slip through a frame
    // later.
    for (int i = 0; i < 5; ++i) {
        world.frame(0.02f);
        EXPECT_FLOAT_EQ(a.progress(), 0.9f);
        EXPECT_FALSE(a.isDone());
        EXPECT_EQ(manager->activeSceneName(), "menu");
    }
    // One frame after the release is enough, because the data is already loaded and just the
    // replacement is left.
    a.setAllowActivation(true);
    world.frame(0.02f);
    EXPECT_TRUE(a.isDone());
    EXPECT_FLOAT_EQ(a.progress(), 1.0f);
    EXPECT_EQ(manager->activeSceneName(), "level");
}

TEST_F(SceneLoading, BackgroundLoadOfABadSceneEndsFailedAndKeepsTheOldOne) {
    ASSERT_TRUE(manager->loadNow("menu"));
    world.log().clear();
    // "broken" is in the list, so the request is accepted and the failure comes from the scene's
    // content, unlike the refusal of an unlisted name.
    AsyncLoad a = manager->loadAsync("broken");
    for (int i = 0; i < 500 && !a.isDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.frame(0.02f);
    }
    ASSERT_TRUE(a.isDone());
    EXPECT_TRUE(a.failed());
    // The message gives the file, the path of the object and the index of the component, counted
    // from zero.
    EXPECT_EQ(a.error(), "scenes/broken.json: /Thing: components[0]: unknown component type \"NoSuchComponent\"");
    EXPECT_EQ(world.log().lines(),
              (std::vector<std::string>{"Scene \"broken\" was not loaded: " + a.error()}));
    EXPECT_EQ(manager->activeSceneName(), "menu");
    EXPECT_TRUE(world.find("MenuRoot"));
}

TEST_F(SceneLoading, ALoadAskedForByANewSceneWaitsForTheNextFrame) {
    ASSERT_TRUE(manager->loadNow("menu"));
    manager->load("chain");  // its object asks for "level" when it is created
    // The first frame brings in "chain", and its object's request arrives during that change. If
    // it were served in the same frame, the active scene would already be "level" here.
    world.frame(0.02f);
    EXPECT_EQ(manager->activeSceneName(), "chain");
    world.frame(0.02f);
    EXPECT_EQ(manager->activeSceneName(), "level");
}
