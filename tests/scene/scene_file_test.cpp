// Scene files: every field kind, prefab instances with overrides, references, bindings, writing a
// loaded world back, and bad files that must leave the world as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "scene_test_types.h"

using namespace mt;
using namespace scenetest;

namespace {

// q and -q describe the same rotation, hence the absolute value. For unit quaternions the dot
// product is the cosine of half the angle between them, so 0.9999 accepts a difference of up to
// about 1.6 degrees.
bool sameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

class SceneFile : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypes();
        // The journal is shared by all tests in the process, so entries of an earlier test would
        // spoil the counts made here.
        journal().clear();
    }
    // A world with the test content folder, the current world while the test runs.
    struct TestWorld {
        // `current` is initialised from `world`, which works because `world` is declared first.
        // Destruction runs the other way round, so the world outlives its role as the current one.
        explicit TestWorld(const std::string& root) : current(world) {
            world.log().setEcho(false);
            manager = &SceneManager::install(world, root);
        }
        World world;
        CurrentWorld current;
        SceneManager* manager;
    };
};

// What everything.json sets, checked object by object.
void expectEverything(World& w) {
    // The lookups include inactive objects because /Hidden and /GadgetA/Handle are switched off by
    // the file.
    GameObject* panel = w.findIncludingInactive("/Panel");
    GameObject* button = w.findIncludingInactive("/Panel/Button");
    GameObject* hidden = w.findIncludingInactive("/Hidden");
    // A failed ASSERT returns from this helper only, not from the test that called it. It still
    // keeps the lines below from following a null pointer.
    ASSERT_TRUE(panel && button && hidden);
    EXPECT_EQ(panel->tag(), "Player");
    EXPECT_EQ(panel->layer(), 8);
    EXPECT_EQ(panel->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_TRUE(sameRotation(panel->transform().localRotation(), euler(0, 90, 0)));
    EXPECT_EQ(panel->transform().localScale(), Vec3(2));

    auto* e = panel->getComponent<Everything>();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->title, "进入游戏");
    EXPECT_EQ(e->v2, Vec2(1, 2));
    EXPECT_EQ(e->v3, Vec3(1, 2, 3));
    EXPECT_EQ(e->v4, Vec4(1, 2, 3, 4));
    EXPECT_TRUE(sameRotation(e->turn, euler(0, 0, 90)));
    // The alpha is a byte channel, 128 of 255, which is about 0.502 and not exactly one half.
    EXPECT_EQ(e->colour, Color(1, 0, 0, 128 / 255.0f));
    // The shift binds tighter than the |, so this is bits 0 and 8, the value 257. The round-trip
    // test below writes the same mask as "Default" and "Ground".
    EXPECT_EQ(e->mask.bits, 1u | 1u << 8);
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->list, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(e->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(e->settings.front.radius, 0.4f);
    EXPECT_EQ(e->settings.front.spokes, 12) << "a field the file leaves out keeps its default";
    EXPECT_EQ(e->settings.front.hub.get(), button);
    ASSERT_EQ(e->settings.extra.size(), 2u);
    EXPECT_EQ(e->settings.extra[0].spokes, 3);
    EXPECT_FLOAT_EQ(e->settings.extra[0].radius, 0.3f);
    EXPECT_FLOAT_EQ(e->settings.extra[1].radius, 1.0f);
    EXPECT_EQ(e->other.get(), hidden) << "forward reference to a later, inactive object";
    EXPECT_EQ(e->where.get(), &button->transform());
    EXPECT_EQ(e->target.get(), button->getComponent<SceneTarget>());
    EXPECT_EQ(e->base.get(), hidden->getComponent<DerivedThing>()) << "a reference typed by a base class";
    ASSERT_TRUE(e->text);
    EXPECT_EQ(e->text.name, "Greeting");
    EXPECT_EQ(e->text->text, "你好、world,\n");
    EXPECT_EQ(e->any, Value(1.5f));
    // Checked fatally because the next lines index into the list.
    ASSERT_EQ(e->onClick.size(), 3u);
    EXPECT_EQ(e->onClick[1].target.get(), button);
    EXPECT_EQ(e->onClick[1].operation, "setFloat");

    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->layer(), 9);
    auto* d = hidden->getComponent<DerivedThing>();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->enabled());
    EXPECT_EQ(d->baseValue, 4);
    EXPECT_EQ(d->extra, "x");

    // The renamed instance: overrides by path inside the prefab, references of the prefab
    // into its own instance, references of the overrides into the scene.
    GameObject* gadgetA = w.findIncludingInactive("/GadgetA");
    GameObject* handle = w.findIncludingInactive("/GadgetA/Handle");
    ASSERT_TRUE(gadgetA && handle);
    EXPECT_EQ(gadgetA->transform().localPosition(), Vec3(5, 0, 0));
    EXPECT_FALSE(handle->activeSelf());
    auto* ha = handle->getComponent<Everything>();
    EXPECT_EQ(ha->count, 42);
    // The override's reference leads out of the instance to a scene object, while the two below
    // come from the prefab and must stay within this instance.
    EXPECT_EQ(ha->other.get(), panel);
    EXPECT_EQ(ha->target.get(), handle->getComponent<SceneTarget>());
    EXPECT_EQ(ha->where.get(), &gadgetA->transform());

    GameObject* knob = w.findIncludingInactive("/Gadget/Knob");
    ASSERT_TRUE(knob);
    auto* kb = knob->getComponent<Everything>();
    EXPECT_EQ(kb->count, 1) << "an override of one instance leaves the other alone";
    EXPECT_EQ(kb->target.get(), knob->getComponent<SceneTarget>());
    // The same field that the other instance overrides to point at /Panel. Here it keeps the
    // prefab's own reference, resolved to this instance's root.
    EXPECT_EQ(kb->other.get(), w.findIncludingInactive("/Gadget"));
}

}  // namespace

TEST_F(SceneFile, EveryFieldKindPrefabOverridesAndReferencesLoad) {
    TestWorld t(dataDir());
    // The streamed message is evaluated only when the load fails, so back() isn't called on an
    // empty log after a good load.
    ASSERT_TRUE(t.manager->loadNow("everything")) << t.world.log().lines().back();
    expectEverything(t.world);
    // The prefab's own component got its creation call after its fields were set.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "awake GadgetA gadget"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "awake Gadget gadget"), 1);
}

TEST_F(SceneFile, BindingsRunTheirOperationsWithTheirArguments) {
    TestWorld t(dataDir());
    ASSERT_TRUE(t.manager->loadNow("everything"));
    auto* e = t.world.find("/Panel")->getComponent<Everything>();
    // Runs the bindings directly, without any input event. Each operation leaves its trace in a
    // different field of SceneTarget, so the checks below tell which one did not run.
    invokeAll(e->onClick);
    auto* target = t.world.find("/Panel/Button")->getComponent<SceneTarget>();
    EXPECT_EQ(target->hits, 1);
    EXPECT_FLOAT_EQ(target->lastFloat, 2.0f) << "an int argument for a float operation";
    EXPECT_EQ(target->lastText, "继续游戏");
}

// Loads a scene, writes it, loads the result into a second world and writes that again. The object
// checks catch values lost on the way, and comparing the two written forms catches anything the
// checks don't look at but the writer does.
TEST_F(SceneFile, LoadWriteLoadGivesTheSameObjectsAndValues) {
    TestWorld a(dataDir());
    ASSERT_TRUE(a.manager->loadNow("everything"));
    Json saved = SceneWriter(a.manager->layers()).writeScene(a.world, a.world.activeScene());

    TestWorld b(dataDir());
    SceneDesc desc;
    // The text is parsed straight from memory; "saved.json" is only the name to give for it and
    // needs no file. The layers come from b's own manager, so layer names written by a have to
    // mean the same there.
    auto error = SceneParser(ContentFiles(dataDir()), b.manager->layers()).parseScene("saved.json", saved.dump(2), desc);
    ASSERT_FALSE(error) << error->text();
    b.world.beginCreation();
    error = SceneBuilder(b.world, b.world.service<ResourceStore>()).create(desc, nullptr);
    // Runs before the error is checked: a failing ASSERT leaves the test at once, and creation
    // would then stay open in the world.
    b.world.endCreation();
    ASSERT_FALSE(error) << error->text();

    expectEverything(b.world);
    Json again = SceneWriter(b.manager->layers()).writeScene(b.world, b.world.activeScene());
    // A written scene must be a fixed point: loading and writing it once more changes nothing.
    EXPECT_EQ(saved, again) << saved.dump(2) << "\n----\n" << again.dump(2);
    // Written in the file's own compact forms.
    const Json& panel = saved["objects"][0];
    EXPECT_EQ(panel["layer"], "Ground");
    EXPECT_EQ(panel["components"][0]["fields"]["mood"], "Angry");
    EXPECT_EQ(panel["components"][0]["fields"]["mask"], Json::array({"Default", "Ground"}));
    // dump() gives the JSON text, so this also rules out a quoted string or stray digits from
    // turning the float into a double.
    EXPECT_EQ(panel["components"][0]["fields"]["speed"].dump(), "2.5");
}

// ---------------------------------------------------------------- bad files

namespace {

// Filled by position in badCases(), so the order of the fields matters.
struct BadCase {
    const char* what;
    std::string scene;                             // scenes/bad.json
    std::map<std::string, std::string> resources;  // resources/<name>.json
    std::string message;                           // the one log line
};

// The scene that is loaded before each bad one. Its Lifecycle component writes to the journal, so
// tearing the scene down or creating it again would show there.
const char* kGood = R"({"objects": [{"name": "Keep", "components": [{"type": "Lifecycle"}]}]})";

// Each case is one broken scene with the exact log line it must produce. Messages start with the
// file at fault, which for the prefab cycle is the prefab CycleB and not the scene, followed by
// the object path and the field where they are known.
std::vector<BadCase> badCases() {
    const std::string prefix = "Scene \"bad\" was not loaded: ";
    // The numbers fail at different stages: -1e400 overflows a double while the JSON is parsed,
    // 1e39 fits a double but not a float (about 3.4e38), and 1e30 fits a float but lies outside
    // the ±1000000 allowed for positions. In the first case the column counts from 1: four spaces,
    // then {"name": "A", takes columns 5 to 17, which puts the unexpected } at 18.
    return {
        {"bad JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", {},
         prefix + "scenes/bad.json: bad JSON at line 3, column 18: syntax error while parsing object key - "
                  "unexpected '}'; expected string literal"},
        {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", {},
         prefix + "scenes/bad.json: /A: components[0]: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
            {"type": "SceneTarget", "fields": {"lable": "x"}}]}]}]})", {},
         prefix + "scenes/bad.json: /A/B: SceneTarget.lable: SceneTarget has no field \"lable\""},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"speed": "fast"}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.speed: expected a number, got \"fast\""},
        {"wrong type deep inside", R"({"objects": [{"name": "A", "components": [{"type": "Everything",
            "fields": {"settings": {"extra": [{}, {"spokes": 2.5}]}}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.settings.extra[1].spokes: expected a whole number, got 2.5"},
        {"a number no double holds", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"list": [1, -1e400]}}]}]})", {},
         prefix + "scenes/bad.json: objects[0].components[0].fields.list[1]: number overflow parsing '-1e400'"},
        {"a number no float holds", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"speed": 1e39}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.speed: expected a number within the range of a float, got 1e+39"},
        {"a position far beyond the world", R"({"objects": [{"name": "A", "transform": {"position": [0, 1e30, 0]}}]})", {},
         prefix + "scenes/bad.json: /A: transform.position: each value must be within ±1000000"},
        {"unknown enum name", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"mood": "Happy"}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.mood: expected a name of Mood, got \"Happy\""},
        {"unknown key", R"({"objects": [{"name": "A", "actve": false}]})", {},
         prefix + "scenes/bad.json: /A: unknown key \"actve\""},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"other": "/A/Missing"}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.other: dangling reference \"/A/Missing\": no such object in this file"},
        {"reference to an object without the component", R"({"objects": [{"name": "A", "components": [
            {"type": "Everything", "fields": {"target": "/A"}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.target: \"/A\" has no SceneTarget component"},
        {"binding to a missing operation", R"({"objects": [{"name": "A", "components": [{"type": "SceneTarget"},
            {"type": "Everything", "fields": {"onClick": [{"target": "/A", "operation": "explode"}]}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.onClick[0]: \"/A\" has no component with the operation \"explode\""},
        {"binding argument of the wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "SceneTarget"},
            {"type": "Everything", "fields": {"onClick": [{"target": "/A", "operation": "setFloat", "argument": "abc"}]}}]}]})", {},
         prefix + "scenes/bad.json: /A: Everything.onClick[0]: SceneTarget.setFloat takes float, not string abc"},
        {"prefab cycle", R"({"objects": [{"name": "A", "children": [{"prefab": "CycleA"}]}]})",
         {{"CycleA", R"({"objects": [{"name": "CycleA", "children": [{"prefab": "CycleB"}]}]})"},
          {"CycleB", R"({"objects": [{"name": "CycleB", "children": [{"prefab": "CycleA"}]}]})"}},
         prefix + "resources/CycleB.json: /CycleB: prefab: prefab cycle: CycleA -> CycleB -> CycleA"},
        {"missing prefab", R"({"objects": [{"prefab": "Nowhere"}]})", {},
         prefix + "scenes/bad.json: prefab: prefab \"Nowhere\" not found (resources/Nowhere.json)"},
        {"override of a missing object", R"({"objects": [{"prefab": "P", "overrides": [{"path": "Nope", "active": false}]}]})",
         {{"P", R"({"objects": [{"name": "P"}]})"}},
         prefix + "scenes/bad.json: /P: overrides: no object \"Nope\" in the prefab"},
        // Found only while the objects are being made: what was made so far is taken down again.
        {"missing resource", R"({"objects": [{"name": "A", "components": [{"type": "Lifecycle"}]},
            {"name": "B", "components": [{"type": "Everything", "fields": {"text": "NoSuchText"}}]}]})", {},
         prefix + "scenes/bad.json: /B: Everything.text: Resource \"NoSuchText\" (text) not found: resources/NoSuchText.txt"},
    };
}

}  // namespace

// Covers two separate limits: 512 levels of JSON nesting and 128 levels of objects. Each must end
// in one short log line and an empty world, not in a stack overflow.
TEST_F(SceneFile, FilesNestedTooDeeplyAreRefusedWithOneLine) {
    // Repeats `open`, puts `inner` in the middle and closes as often: nested(2, "[", "", "]")
    // gives "[[]]". It loops instead of recursing, so 100 000 levels are no problem here.
    auto nested = [](int levels, const std::string& open, const std::string& inner, const std::string& close) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += open;
        s += inner;
        for (int i = 0; i < levels; ++i) s += close;
        return s;
    };
    // Each child costs two JSON levels, its object and its children array. 200 of them plus the
    // outer two make about 402 levels, which passes the limit of 512, so the third case gets
    // through the JSON parser and has to be stopped by the object limit of 128. The 50 000
    // children of the first case hit the JSON limit long before that.
    const struct {
        const char* what;
        std::string scene;
        std::string says;
    } cases[] = {
        {"50 000 nested children",
         R"({"objects": [)" + nested(50000, R"({"name": "A", "children": [)", "", "]}") + "]}",
         "children[0]: nested deeper than 512 levels"},
        {"100 000 nested arrays in a field value",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"list": )" +
             nested(100000, "[", "", "]") + "}}]}]}",
         "fields.list[0][0][0]"},
        {"a hierarchy deeper than the engine walks",
         R"({"objects": [)" + nested(200, R"({"name": "A", "children": [)", "", "]}") + "]}",
         "/A/A/A: children: objects nested deeper than 128 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::filesystem::temp_directory_path() / ("mt_scene_deep_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "build.json") << R"({"scenes": ["deep"]})";
        std::ofstream(root / "scenes/deep.json") << c.scene;
        TestWorld t(root.string());
        // load() only requests the scene; the change happens in the frame that follows, so the log
        // is read after it.
        t.manager->load("deep");
        t.world.frame(0.02f);
        ASSERT_EQ(t.world.log().lines().size(), 1u);
        const std::string& line = t.world.log().lines()[0];
        EXPECT_NE(line.find("scenes/deep.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        // Keeps the message short whatever the depth: a path through all the levels would be far
        // longer than this.
        EXPECT_LT(line.size(), 600u);
        EXPECT_TRUE(t.world.objects().empty());
        std::filesystem::remove_all(root);
    }
}

// Loads a good scene, takes a snapshot of the world, then requests the bad scene and compares.
// Apart from the one log line, nothing may differ.
TEST_F(SceneFile, BadFilesSayWhereAndLoadNothing) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.what);
        auto root = std::filesystem::temp_directory_path() / ("mt_scene_bad_" + std::to_string(::getpid()));
        // All cases use the same folder, so it is emptied first. Otherwise a prefab file from an
        // earlier case, such as P.json, could still be found by a later one.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "resources");
        // The temporary stream closes when the statement ends, so each file is complete before the
        // world reads it.
        auto write = [&](const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; };
        // Both scenes are listed, so that "bad" is rejected for its content and not for being
        // missing from the list.
        write(root / "build.json", R"({"scenes": ["good", "bad"]})");
        write(root / "scenes/good.json", kGood);
        write(root / "scenes/bad.json", c.scene);
        for (auto& [name, text] : c.resources) write(root / "resources" / (name + ".json"), text);

        TestWorld t(root.string());
        ASSERT_TRUE(t.manager->loadNow("good"));
        // Runs one frame so that calls the good scene still has to make are in the journal before
        // the snapshot. Made later, they would look like an effect of the bad scene.
        t.world.frame(0.02f);
        const auto before = t.world.roots();
        const std::size_t objects = t.world.objects().size();
        // A copy, because journal() is the live list that the next load could append to.
        const auto journalBefore = journal();
        const int sceneBefore = t.world.activeScene();
        // Comes last before the bad load, so that the single line expected below can only be its
        // error.
        t.world.log().clear();

        t.manager->load("bad");
        // Carries out the requested load. The missing resource case fails here after object A was
        // already made, so the checks below also prove that such objects are taken down again
        // without an awake or destroy call.
        t.world.frame(0.02f);

        ASSERT_EQ(t.world.log().lines().size(), 1u);
        EXPECT_EQ(t.world.log().lines()[0], c.message);
        // Compares the root objects by identity: a scene that was destroyed and rebuilt with equal
        // contents would not pass.
        EXPECT_EQ(t.world.roots(), before);
        EXPECT_EQ(t.world.objects().size(), objects);
        EXPECT_EQ(journal(), journalBefore) << "no creation or destroy call of either scene";
        EXPECT_EQ(t.manager->activeSceneName(), "good");
        EXPECT_EQ(t.world.activeScene(), sceneBefore);
        std::filesystem::remove_all(root);
    }
}
