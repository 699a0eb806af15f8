/*
 * Provides what the scene tests share: the journal of lifecycle events, the registration of the
 * test component types and the path of the test data. registerTypes() has to run before a scene
 * that names these types is loaded. The journal and the registry live as long as the program, so
 * registration is done once, while a test that reads the journal has to clear the lines left by
 * earlier ones.
 */
#include "scene_test_types.h"

#include <cstdlib>

namespace scenetest {

std::vector<std::string>& journal() {
    // Created on the first call and returned by reference, so the components that write and the
    // tests that read or clear it work on one vector.
    static std::vector<std::string> j;
    return j;
}

void registerTypes() {
    // Registry::global() serves every world, so a single pass is enough; later calls return at
    // once.
    static bool done = false;
    if (done) return;
    done = true;
    { World w; }  // the core types (Transform, Binding) register with the first world
    Registry& r = Registry::global();
    r.enumeration<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
    // Types that others build on come first: Wheel before Settings, BaseThing before DerivedThing,
    // and Everything after the types its fields use.
    r.record<Wheel>("Wheel").field("radius", &Wheel::radius).field("spokes", &Wheel::spokes).field("hub", &Wheel::hub);
    r.record<Settings>("Settings").field("front", &Settings::front).field("extra", &Settings::extra);
    r.component<SceneTarget>("SceneTarget")
        .field("label", &SceneTarget::label)
        .op("hit", &SceneTarget::hit)
        .op("setFloat", &SceneTarget::setFloat)
        .op("setText", &SceneTarget::setText);
    r.component<BaseThing>("BaseThing").field("baseValue", &BaseThing::baseValue);
    // Linked to BaseThing's entry, so just the added field is listed here.
    r.component<DerivedThing>("DerivedThing").base<BaseThing>().field("extra", &DerivedThing::extra);
    r.component<Everything>("Everything")
        .field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("title", &Everything::title)
        .field("v2", &Everything::v2)
        .field("v3", &Everything::v3)
        .field("v4", &Everything::v4)
        .field("turn", &Everything::turn)
        .field("colour", &Everything::colour)
        .field("mask", &Everything::mask)
        .field("mood", &Everything::mood)
        .field("list", &Everything::list)
        .field("names", &Everything::names)
        .field("settings", &Everything::settings)
        .field("other", &Everything::other)
        .field("where", &Everything::where)
        .field("target", &Everything::target)
        .field("base", &Everything::base)
        .field("text", &Everything::text)
        .field("any", &Everything::any)
        .field("onClick", &Everything::onClick);
    r.component<Lifecycle>("Lifecycle").field("note", &Lifecycle::note);
    r.component<LoadOnAwake>("LoadOnAwake").field("scene", &LoadOnAwake::scene);
}

std::string dataDir() {
    // The environment variable wins over the macro of the same name, which the build supplies. A
    // variable that is set but empty still counts, since the test is for null. With "/src" the
    // result is "/src/tests/scene/data".
    const char* env = std::getenv("MT_SOURCE_DIR");
    return std::string(env ? env : MT_SOURCE_DIR) + "/tests/scene/data";
}

}  // namespace scenetest
