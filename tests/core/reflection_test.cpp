// The registry: fields and operations by name, calls with argument conversion, messages.
#include <gtest/gtest.h>

#include "tests/core/probe.h"

namespace mt::test {
namespace {

// The values have a gap, so a value cannot be mistaken for a position: angry is 5 but stands at
// index 1 of the registered list.
enum class Mood { calm = 0, angry = 5 };

struct Gear {
    float ratio = 1;
    int teeth = 12;
};

// Has a field of each kind the tests look at and an operation for each kind of argument. The
// operations leave visible traces in the fields, so a call that went astray or ran twice shows.
class Receiver : public Component {
public:
    int hits = 0;
    float speed = 0;
    std::string said;
    bool flag = false;
    Mood mood = Mood::calm;
    Gear gear;
    std::vector<float> ratios;
    Ref<GameObject> target;

    void Hit(int n) { hits += n; }
    void SetSpeed(float v) { speed = v; }
    void Say(std::string s) { said += s; }
    void Flag(bool b) { flag = b; }
    void Ping() { ++hits; }
};

// Shares the names Ping and SetSpeed with Receiver but no base that declares them, so a message
// can reach both only by name.
class Listener : public Component {
public:
    int pings = 0;
    float lastSpeed = -1;
    void Ping() { ++pings; }
    void SetSpeed(float v) { lastSpeed = v; }
};

class Special : public Receiver {
public:
    int specials = 0;
    // The underscore is needed because a C++ member function may not bear its class's name.
    // Callers use the registered name, "Special".
    void Special_() { ++specials; }
};

// Registered without operations, so a message must pass it by without counting it.
class Mute : public Component {};

// Runs while statics are initialised, before any test. The registry is global, so these type names
// share one space with the other registered types.
[[maybe_unused]] const bool registered = [] {
    auto& r = Registry::global();
    r.enumeration<Mood>("Mood", {{"calm", Mood::calm}, {"angry", Mood::angry}});
    r.record<Gear>("Gear").field("ratio", &Gear::ratio).field("teeth", &Gear::teeth);
    r.component<Receiver>("ReflectionTestReceiver")
        .field("hits", &Receiver::hits)
        .field("speed", &Receiver::speed)
        .field("said", &Receiver::said)
        .field("flag", &Receiver::flag)
        .field("mood", &Receiver::mood)
        .field("gear", &Receiver::gear)
        .field("ratios", &Receiver::ratios)
        .field("target", &Receiver::target)
        .op("Hit", &Receiver::Hit)
        .op("SetSpeed", &Receiver::SetSpeed)
        .op("Say", &Receiver::Say)
        .op("Flag", &Receiver::Flag)
        .op("Ping", &Receiver::Ping);
    r.component<Listener>("ReflectionTestListener").op("Ping", &Listener::Ping).op("SetSpeed", &Listener::SetSpeed);
    r.component<Special>("ReflectionTestSpecial").base<Receiver>().op("Special", &Special::Special_);
    r.component<Mute>("ReflectionTestMute");
    return true;
}();

class Reflection : public CoreTest {
protected:
    // Declared in the derived fixture, so it is built after the world it refers to and ends before
    // it.
    CurrentWorld cw{world};
};

TEST_F(Reflection, FieldsAreRegisteredWithTheirKindsAndReachTheMembers) {
    const TypeInfo* info = Registry::global().find("ReflectionTestReceiver");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, Registry::global().find<Receiver>());
    struct Want {
        const char* name;
        FieldKind kind;
        const char* typeName;
    } want[] = {
        {"hits", FieldKind::Int, "int"},        {"speed", FieldKind::Float, "float"},
        {"said", FieldKind::String, "string"},  {"flag", FieldKind::Bool, "bool"},
        {"mood", FieldKind::Enum, "Mood"},      {"gear", FieldKind::Record, "Gear"},
        {"ratios", FieldKind::Array, "float"},  {"target", FieldKind::ObjectRef, "GameObject"},
    };
    // The fields are expected in the order of their registration, and none may be missing or
    // extra.
    ASSERT_EQ(info->record.fields.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const FieldDesc& f = info->record.fields[i];
        EXPECT_EQ(f.name, want[i].name);
        EXPECT_EQ(f.type->kind, want[i].kind) << f.name;
        // For an array the name is that of its elements, hence "float" for ratios; the kind alone
        // says that it is an array.
        EXPECT_EQ(f.type->name, want[i].typeName) << f.name;
    }

    auto* r = world.createObject("r")->addComponent<Receiver>();
    *static_cast<int*>(info->field("hits")->access(r)) = 4;
    EXPECT_EQ(r->hits, 4);
    const TypeDesc* mood = info->field("mood")->type;
    // The enum is set by its number through an untyped address, and 5 must arrive as angry.
    mood->setEnum(info->field("mood")->access(r), 5);
    EXPECT_EQ(r->mood, Mood::angry);
    ASSERT_EQ(mood->enumValues.size(), 2u);
    EXPECT_EQ(mood->enumValues[1], (std::pair<std::string, int>{"angry", 5}));
    // A field inside a record is reached in two steps: the outer access gives the address of the
    // gear within the component, and the inner one finds teeth from there.
    const TypeDesc* gear = info->field("gear")->type;
    *static_cast<int*>(gear->field("teeth")->access(info->field("gear")->access(r))) = 40;
    EXPECT_EQ(r->gear.teeth, 40);
    const TypeDesc* ratios = info->field("ratios")->type;
    // Growing from empty to 3 must fill with zeros, since only index 2 is written before the
    // comparison with {0, 0, 2.5}.
    ratios->arrayResize(info->field("ratios")->access(r), 3);
    *static_cast<float*>(ratios->arrayAt(info->field("ratios")->access(r), 2)) = 2.5f;
    EXPECT_EQ(r->ratios, (std::vector<float>{0, 0, 2.5f}));
    const TypeDesc* target = info->field("target")->type;
    EXPECT_TRUE(target->acceptsRef(&r->gameObject()));
    // The component sits on an acceptable object, but a field that refers to an object does not
    // take a component in its place.
    EXPECT_FALSE(target->acceptsRef(r));
    target->setRef(info->field("target")->access(r), &r->gameObject());
    EXPECT_EQ(r->target.get(), &r->gameObject());

    // Derived types see their base's fields and operations.
    const TypeInfo* special = Registry::global().find("ReflectionTestSpecial");
    EXPECT_NE(special->field("speed"), nullptr);
    EXPECT_NE(special->op("Hit"), nullptr);
    EXPECT_TRUE(special->is("ReflectionTestReceiver"));
    // The relation goes one way: the derived type counts as its base, the base not as the derived
    // type.
    EXPECT_FALSE(info->is("ReflectionTestSpecial"));
    EXPECT_EQ(info->field("nothing"), nullptr);
}

TEST_F(Reflection, OperationsAreCalledByNameWithIntAndFloatConversion) {
    auto* r = world.createObject("r")->addComponent<Receiver>();
    const TypeInfo* info = r->typeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->op("Hit")->arg, ArgKind::Int);
    EXPECT_EQ(info->op("SetSpeed")->arg, ArgKind::Float);
    EXPECT_EQ(info->op("Say")->arg, ArgKind::String);
    EXPECT_EQ(info->op("Flag")->arg, ArgKind::Bool);
    EXPECT_EQ(info->op("Ping")->arg, ArgKind::None);

    // The third member is what call returns: false for an unknown name or for a value the
    // operation does not take. An operation without an argument accepts any value and ignores it.
    struct Case {
        const char* op;
        Value v;
        bool ok;
    } cases[] = {
        {"Hit", 2, true},          {"Hit", 3.0f, true},        // a whole float is an int
        {"Hit", 2.5f, false},      {"Hit", std::string("4"), false},
        {"SetSpeed", 7, true},     {"Say", std::string("hi"), true},
        {"Say", 1, false},         {"Flag", true, true},
        {"Flag", 1, false},        {"Ping", std::string("ignored"), true},
        {"Hit", Value{}, true},    // no value: the kind's zero
        {"Missing", 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r->call(c.op, c.v), c.ok) << c.op << " with " << valueToString(c.v);
    // Hit adds 2 and 3, Ping adds 1, and Hit without a value adds zero. The refused calls with 2.5
    // and "4" must leave the count alone.
    EXPECT_EQ(r->hits, 2 + 3 + 1);
    EXPECT_FLOAT_EQ(r->speed, 7.0f);
    EXPECT_EQ(r->said, "hi");
    EXPECT_TRUE(r->flag);
    EXPECT_EQ(world.log().count("Operation ReflectionTestReceiver.Hit takes int, not float"), 1);
    // The four are Hit with 2.5, Hit with "4", Say with 1 and Flag with 1.
    EXPECT_EQ(world.log().lines().size(), 4u);  // every refused value, none for the missing name
}

TEST_F(Reflection, ComponentsAreMadeAndFoundByTypeName) {
    GameObject* o = world.createObject("o");
    Component* c = o->addComponent("ReflectionTestSpecial");
    ASSERT_NE(c, nullptr);
    // The pointer returned is to the base, so the cast shows that the object made really is of the
    // named type.
    EXPECT_NE(dynamic_cast<Special*>(c), nullptr);
    EXPECT_EQ(c->typeName(), "ReflectionTestSpecial");
    EXPECT_EQ(o->getComponent("ReflectionTestReceiver"), c);  // found through its base
    EXPECT_EQ(o->getComponent("ReflectionTestListener"), nullptr);
    EXPECT_EQ(o->getComponent<Receiver>(), c);
    EXPECT_TRUE(c->call("Special"));
    // Hit is registered on Receiver only and is reached here through the base type.
    EXPECT_TRUE(c->call("Hit", 2));

    // An unknown name gives null and a single log line; the object is not otherwise touched.
    EXPECT_EQ(o->addComponent("NoSuchType"), nullptr);
    EXPECT_EQ(world.log().lines(), std::vector<std::string>{"Unknown component type NoSuchType"});
}

// ---------------------------------------------------------------- messages

TEST_F(Reflection, MessagesReachEveryComponentThatHasTheOperation) {
    GameObject* o = world.createObject("o");
    auto* r = o->addComponent<Receiver>();
    auto* l = o->addComponent<Listener>();
    auto* l2 = o->addComponent<Listener>();
    o->addComponent<Mute>();
    l2->setEnabled(false);  // disabled components still receive messages

    // The result is the number of components that took the message: the receiver and both
    // listeners, but not the mute one.
    EXPECT_EQ(o->sendMessage("Ping"), 3);
    EXPECT_EQ(o->sendMessage("SetSpeed", 3), 3);  // an int reaches float operations
    EXPECT_EQ(o->sendMessage("Ping", std::string("argument ignored")), 3);
    // Two of the three messages were Ping, and the argument sent with the second made no
    // difference.
    EXPECT_EQ(r->hits, 2);
    EXPECT_EQ(l->pings, 2);
    EXPECT_EQ(l2->pings, 2);
    EXPECT_FLOAT_EQ(r->speed, 3.0f);
    EXPECT_FLOAT_EQ(l->lastSpeed, 3.0f);
    EXPECT_TRUE(world.log().lines().empty());

    // A message the object's children have is not theirs to take.
    auto* child = world.createObject("child", &o->transform())->addComponent<Receiver>();
    // Only the receiver on the object itself counts; the one on the child has Hit as well and must
    // stay at zero.
    EXPECT_EQ(o->sendMessage("Hit", 5), 1);
    EXPECT_EQ(child->hits, 0);
}

TEST_F(Reflection, AMessageNoComponentRegistersIsLoggedAndDropped) {
    GameObject* o = world.createObject("o");
    auto* r = o->addComponent<Receiver>();
    o->addComponent<Probe>();
    frames(1);
    // Drops the words of creation and of the first frame, so the empty trace below shows that the
    // messages called nothing.
    trace().clear();

    EXPECT_EQ(o->sendMessage("Explode", 1), 0);
    // A real member that is not registered is no more reachable than a made-up one.
    EXPECT_EQ(o->sendMessage("update"), 0);
    EXPECT_EQ(world.log().lines().size(), 2u);
    EXPECT_NE(world.log().lines()[0].find("Explode"), std::string::npos);
    EXPECT_NE(world.log().lines()[1].find("update"), std::string::npos);
    EXPECT_EQ(r->hits, 0);
    EXPECT_EQ(trace().str(), "");  // nothing else happened
    frames(1);
    // The next frame brings the probe its usual calls, so the refused messages did not disturb it.
    EXPECT_EQ(trace().str({"update", "lateUpdate"}), "o.update o.lateUpdate");
}

TEST_F(Reflection, BindingsSendTheirOperationAsAMessage) {
    GameObject* o = world.createObject("panel");
    auto* r = o->addComponent<Receiver>();
    auto* l = o->addComponent<Listener>();
    // Both bindings go to the whole object, not to one component. Ping reaches receiver and
    // listener, while Hit reaches only the receiver, which ends at 1 + 4 = 5.
    std::vector<Binding> bindings = {{Ref<GameObject>(o), "Ping", {}}, {Ref<GameObject>(o), "Hit", 4}};
    invokeAll(bindings);
    EXPECT_EQ(r->hits, 5);
    EXPECT_EQ(l->pings, 1);
    world.destroyImmediate(o);
    // The handles now read null, so each of the two bindings leaves one log line instead of making
    // a call.
    invokeAll(bindings);
    EXPECT_EQ(world.log().lines().size(), 2u);
}

}  // namespace
}  // namespace mt::test
