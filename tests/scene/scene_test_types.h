// Small component types registered for the scene tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/scene/scene.h"

namespace scenetest {

using namespace mt;

enum class Mood { Calm, Angry, Sleepy };

struct Wheel {
    float radius = 0.3f;
    int spokes = 12;
    Ref<GameObject> hub;
};

struct Settings {
    Wheel front;
    std::vector<Wheel> extra;
};

// What happened to which object, in order: "awake A", "enable A", "start A", "disable A", "destroy A".
std::vector<std::string>& journal();

// Receives scene-control bindings.
class SceneTarget : public Component {
public:
    std::string label;
    int hits = 0;
    float lastFloat = 0;
    std::string lastText;
    void hit() { ++hits; }
    void setFloat(float f) { lastFloat = f; }
    void setText(std::string s) { lastText = std::move(s); }
};

class BaseThing : public Component {
public:
    int baseValue = 0;
};

class DerivedThing : public BaseThing {
public:
    std::string extra;
};

// One field of every kind.
class Everything : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat turn{1, 0, 0, 0};
    Color colour;
    LayerMask mask;
    Mood mood = Mood::Calm;
    std::vector<float> list;
    std::vector<std::string> names;
    Settings settings;
    Ref<GameObject> other;
    Ref<Transform> where;
    Ref<SceneTarget> target;
    Ref<BaseThing> base;
    Res<TextAsset> text;
    Value any;
    std::vector<Binding> onClick;
};

// Writes its lifecycle into the journal; awake also notes the field value it saw.
class Lifecycle : public Component {
public:
    std::string note;
    void awake() override { journal().push_back("awake " + gameObject().name() + (note.empty() ? "" : " " + note)); }
    void onEnable() override { journal().push_back("enable " + gameObject().name()); }
    void start() override { journal().push_back("start " + gameObject().name()); }
    void onDisable() override { journal().push_back("disable " + gameObject().name()); }
    void onDestroy() override { journal().push_back("destroy " + gameObject().name()); }
};

// Asks for another scene as soon as it is created.
class LoadOnAwake : public Component {
public:
    std::string scene;
    void awake() override { Scenes::load(scene); }
};

// Registers the types above once per test program.
void registerTypes();

// The test content folder below the source tree.
std::string dataDir();

}  // namespace scenetest
