// Resources by name, names that would leave the folder, prefab instances and copies made at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scene_test_types.h"

using namespace mt;
using namespace scenetest;

namespace {

// Gives each test a fresh world that is also the current one. The static Resources calls take no
// world argument, so their results and log lines are checked through that current world.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypes();
        journal().clear();
        world.log().setEcho(false);
        SceneManager::install(world, dataDir());
        store = world.service<ResourceStore>();
    }
    // Must stay declared before `current`: members are built in this order and destroyed in
    // reverse, so `current` goes away while the world it refers to still exists.
    World world;
    CurrentWorld current{world};
    ResourceStore* store;
};

}  // namespace

TEST_F(ResourcesTest, TextJsonDataAndPrefabsLoadByNameOnce) {
    Res<TextAsset> text = Resources::loadText("Greeting");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "你好、world,\n");
    EXPECT_EQ(Resources::loadText("Greeting").get(), text.get()) << "one resource per name";

    Res<JsonAsset> json = Resources::loadJson("Wheels");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->data["front"]["spokes"], 20);

    // The same resource name as above, now read into a typed struct instead of a JSON tree, so
    // both routes must agree on the 20 spokes of the front wheel.
    Settings s;
    ASSERT_TRUE(Resources::loadData("Wheels", s));
    EXPECT_FLOAT_EQ(s.front.radius, 0.5f);
    EXPECT_EQ(s.front.spokes, 20);
    ASSERT_EQ(s.extra.size(), 2u);
    EXPECT_EQ(s.extra[1].spokes, 3);

    EXPECT_TRUE(Resources::loadPrefab("Gadget"));
    // Drops whatever was logged so far, because the comparison below expects the line of the
    // failed lookup and no other.
    world.log().clear();
    EXPECT_FALSE(Resources::loadText("Missing"));
    EXPECT_EQ(world.log().lines(),
              (std::vector<std::string>{"Resource \"Missing\" (text) not found: resources/Missing.txt"}));
}

TEST_F(ResourcesTest, NamesThatWouldLeaveTheFolderAreRefusedAndNothingIsRead) {
    // A file next to resources/ that a path escape would reach.
    auto root = std::filesystem::temp_directory_path() / ("mt_resources_" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    std::filesystem::create_directories(root / "resources" / "sub");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a load could look for it.
    std::ofstream(root / "secret.txt") << "secret";
    std::ofstream(root / "resources" / "sub" / "ok.txt") << "ok";
    World w;
    w.log().setEcho(false);
    CurrentWorld cw(w);
    // The store is given the folder that holds resources/, not resources/ itself. That puts
    // secret.txt one level above the place where names are looked up.
    auto& s = w.addService<ResourceStore>(root.string());
    int probes = 0;
    // A loader that counts its calls. It would succeed for whatever name it gets, so a refused
    // load below can only come from the check made before the loader runs.
    s.registerLoader("Probe", [&](const std::string&) {
        ++probes;
        return std::make_shared<int>(1);
    });

    // "sub/../../secret" goes down one level and up two, which ends at secret.txt beside
    // resources/; the backslash form spells the same path. The name with a NUL needs its explicit
    // length of 11 (6 + 1 + 4 characters), since a plain literal would stop at the NUL and become
    // "secret".
    const std::string names[] = {"../secret",        "/etc/passwd", "sub/../../secret", "..",
                                 "sub\\..\\..\\secret", std::string("secret\0.txt", 11), ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        w.log().clear();
        EXPECT_FALSE(Resources::loadText(name));
        // The log writes a NUL escaped.
        std::string shown = name;
        if (auto nul = shown.find('\0'); nul != std::string::npos) shown.replace(nul, 1, "\\0");
        EXPECT_EQ(w.log().lines(), (std::vector<std::string>{"Resource name \"" + shown +
                                                             "\" is refused: it would leave the resources folder"}));
        std::string error;
        EXPECT_FALSE(s.load("Probe", name, error));
    }
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(Resources::loadText("sub/ok")->text, "ok") << "sub-folders are fine";
    std::filesystem::remove_all(root);
}

TEST_F(ResourcesTest, JsonDataAndTheSceneListOutsideTheLimitsAreRefusedWithOneLineNamingTheField) {
    auto root = std::filesystem::temp_directory_path() / ("mt_resources_limits_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "resources");
    // 1e999 is valid JSON syntax but larger than a double can hold (about 1.8e308), so the parser
    // has to report it with the path layers.8.
    std::ofstream(root / "build.json") << R"({"scenes": ["a"], "layers": {"8": 1e999}})";
    std::ofstream(root / "resources" / "btnManager.json") << R"({"按钮列表": [{"name": "x", "n": 2e308}]})";
    // 1000 opening and 1000 closing brackets: well-formed JSON, but deeper than the limit of 512
    // levels.
    std::ofstream(root / "resources" / "Deep.json") << std::string(1000, '[') + std::string(1000, ']');
    World w;
    w.log().setEcho(false);
    CurrentWorld cw(w);
    SceneManager::install(w, root.string());
    EXPECT_EQ(w.log().lines(), (std::vector<std::string>{"No scene list: build.json: layers.8: number overflow parsing '1e999'"}));
    w.log().clear();
    EXPECT_FALSE(Resources::loadJson("btnManager"));
    EXPECT_FALSE(Resources::loadJson("Deep"));
    ASSERT_EQ(w.log().lines().size(), 2u);
    EXPECT_EQ(w.log().lines()[0], "resources/btnManager.json: 按钮列表[0].n: number overflow parsing '2e308'");
    // The path through a thousand levels is cut short between its segments.
    const std::string& deep = w.log().lines()[1];
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test.
    EXPECT_EQ(deep.rfind("resources/Deep.json: [0][0][0]", 0), 0u) << deep;
    EXPECT_NE(deep.find("[0]…[0]"), std::string::npos) << deep;
    EXPECT_NE(deep.find("[0]: nested deeper than 512 levels"), std::string::npos) << deep;
    // Written out in full, 512 segments of "[0]" would already take 1536 characters, so this bound
    // holds only if the path is shortened.
    EXPECT_LT(deep.size(), 240u);
    std::filesystem::remove_all(root);
}

TEST_F(ResourcesTest, PrefabInstancesAreIndependentAndCreatedAfterTheirFieldsAreSet) {
    GameObject* parent = world.createObject("Holder");
    GameObject* a = Resources::instantiate("Gadget", &parent->transform());
    GameObject* b = Resources::instantiate("Gadget", &parent->transform());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(parent->transform().childCount(), 2);
    for (GameObject* g : {a, b}) {
        GameObject* knob = &g->transform().find("Knob")->gameObject();
        auto* e = knob->getComponent<Everything>();
        EXPECT_EQ(e->target.get(), knob->getComponent<SceneTarget>()) << "into its own instance";
        EXPECT_EQ(e->other.get(), g);
    }
    // The entry ends with the component's note. Reading "gadget" there, once per instance, shows
    // that the prefab's field value was in place before the awake call.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "awake Gadget gadget"), 2);

    world.log().clear();
    // Taken after the holder and both good instances exist, so an object left behind by the failed
    // instantiation would raise the count.
    const std::size_t objects = world.objects().size();
    EXPECT_FALSE(Resources::instantiate("BrokenGadget"));
    EXPECT_EQ(world.log().lines(),
              (std::vector<std::string>{"Prefab \"BrokenGadget\" was not instantiated: resources/BrokenGadget.json: "
                                        "/BrokenGadget/Part: Everything.text: Resource \"NoSuchText\" (text) not "
                                        "found: resources/NoSuchText.txt"}));
    EXPECT_EQ(world.objects().size(), objects);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "awake BrokenGadget"), 0);
}

// Builds a template whose fields point both into its own hierarchy and out of it, copies it, and
// checks each kind of reference on the copy and again on the original.
TEST_F(ResourcesTest, CopyingAHierarchyRemapsReferencesInsideAndKeepsThoseOutside) {
    GameObject* outside = world.createObject("Outside");
    auto* outsideThing = outside->addComponent<DerivedThing>();

    GameObject* tmpl = world.createObject("Template");
    tmpl->setTag("FX");
    tmpl->setLayer(9);
    tmpl->transform().setLocalPosition({1, 2, 3});
    auto* life = tmpl->addComponent<Lifecycle>();
    life->note = "copied";
    auto* target = tmpl->addComponent<SceneTarget>();
    target->label = "t";
    GameObject* emitter = world.createObject("Emitter", &tmpl->transform());
    emitter->setActive(false);
    emitter->transform().setLocalScale({2, 2, 2});
    auto* e = emitter->addComponent<Everything>();
    e->count = 5;
    e->mood = Mood::Sleepy;
    e->names = {"x", "y"};
    // One hub outside the template and one inside it, both within structs in a list, so remapping
    // has to reach nested values and still tell the two apart.
    e->settings.extra = {Wheel{1.0f, 4, outside}, Wheel{2.0f, 6, tmpl}};
    e->other = tmpl;
    e->where = &emitter->transform();
    e->target = target;
    e->base = outsideThing;
    e->text = Resources::loadText("Greeting");
    e->onClick = {Binding{tmpl, "hit", {}}};
    e->setEnabled(false);
    // Removes the entries of building the template, so that the first entry checked below belongs
    // to the copy.
    journal().clear();

    GameObject* holder = world.createObject("Holder");
    // A holder away from the origin tells local from world placement: a copy that kept its world
    // position would get the local position (-9, 2, 3) instead of (1, 2, 3).
    holder->transform().setLocalPosition({10, 0, 0});
    GameObject* copy = instantiate(*tmpl, &holder->transform());

    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Template");
    EXPECT_EQ(copy->tag(), "FX");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(journal().front(), "awake Template copied") << "fields are copied before the creation calls";
    GameObject* copyEmitter = &copy->transform().find("Emitter")->gameObject();
    EXPECT_FALSE(copyEmitter->activeSelf());
    EXPECT_EQ(copyEmitter->transform().localScale(), Vec3(2));
    auto* ce = copyEmitter->getComponent<Everything>();
    ASSERT_TRUE(ce);
    EXPECT_NE(ce, e);
    EXPECT_FALSE(ce->enabled());
    EXPECT_EQ(ce->count, 5);
    EXPECT_EQ(ce->mood, Mood::Sleepy);
    EXPECT_EQ(ce->names, e->names);
    EXPECT_EQ(copy->getComponent<SceneTarget>()->label, "t");
    // Inside the copied hierarchy: the copies.
    EXPECT_EQ(ce->other.get(), copy);
    EXPECT_EQ(ce->where.get(), &copyEmitter->transform());
    EXPECT_EQ(ce->target.get(), copy->getComponent<SceneTarget>());
    EXPECT_EQ(ce->settings.extra[1].hub.get(), copy);
    EXPECT_EQ(ce->onClick[0].target.get(), copy);
    // Outside it: the same targets as the original's.
    EXPECT_EQ(ce->base.get(), outsideThing);
    EXPECT_EQ(ce->settings.extra[0].hub.get(), outside);
    EXPECT_EQ(ce->text.get(), e->text.get());
    // The original is untouched.
    EXPECT_EQ(e->other.get(), tmpl);
    EXPECT_EQ(e->target.get(), target);

    // Emitter sits below Template, which is at (1, 2, 3). Without a parent the copy must take over
    // the original's world position; taking only the local one would lose that offset.
    GameObject* rootCopy = instantiate(*emitter);
    EXPECT_EQ(rootCopy->transform().parent(), nullptr);
    EXPECT_EQ(rootCopy->transform().position(), emitter->transform().position());
}
