/*
 * Finds components in the world by type name and reads or changes their fields through the
 * engine's reflection data. The public functions first get a component from instanceOf, or are
 * handed one, then resolve a dotted field path with fieldOf, directly or through referenceOf for
 * fields that point at objects. A failed lookup comes back as null or an empty optional, and
 * callers then do nothing or pass the absence on.
 */
#include "game/bike_link.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace bikelink {

namespace {

// A field of a component, or of a record inside it ("bikeSounds.LowEngine"), of the wanted kind.
void* fieldOf(mt::Component& c, std::string_view path, mt::FieldKind kind, const mt::TypeDesc** type = nullptr) {
    // Walks the path one name at a time, moving `owner` into each field found. For
    // "bikeSounds.LowEngine" the first pass looks up bikeSounds in the component's type, the
    // second looks up LowEngine in that record's type, and the result is the address of the last
    // field.
    const mt::TypeInfo* info = c.typeInfo();
    if (!info) return nullptr;
    void* owner = &c;
    const mt::FieldDesc* f = nullptr;
    while (true) {
        const std::size_t dot = path.find('.');
        const std::string_view name = path.substr(0, dot);
        f = f ? f->type->field(name) : info->field(name);
        if (!f) return nullptr;
        owner = f->access(owner);
        if (dot == std::string_view::npos) break;
        if (f->type->kind != mt::FieldKind::Record) return nullptr;
        path.remove_prefix(dot + 1);
    }
    // Callers cast the returned pointer to bool* or float* unchecked, so this test of the kind is
    // what keeps those casts valid.
    if (f->type->kind != kind) return nullptr;
    if (type) *type = f->type;
    return owner;
}

mt::Object* referenceOf(mt::Component& c, std::string_view path) {
    // A field can be declared as a reference to an object or to a component, and fieldOf matches
    // one exact kind, so both are tried.
    for (mt::FieldKind kind : {mt::FieldKind::ObjectRef, mt::FieldKind::ComponentRef}) {
        const mt::TypeDesc* type = nullptr;
        if (void* f = fieldOf(c, path, kind, &type)) return type->getRef(f);
    }
    return nullptr;
}

mt::GameObject* objectOf(mt::Object* o) {
    if (auto* g = dynamic_cast<mt::GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<mt::Component*>(o)) return &c->gameObject();
    return nullptr;
}

void mute(mt::Component& bike, std::string_view path) {
    mt::Object* o = referenceOf(bike, path);
    auto* source = dynamic_cast<mt::AudioSource*>(o);
    // The field may name the audio source itself or something on the object that carries it; in
    // the second case the source is looked up on that object.
    if (!source) {
        mt::GameObject* g = objectOf(o);
        source = g ? g->getComponent<mt::AudioSource>() : nullptr;
    }
    if (source) source->volume = 0;
}

}  // namespace

mt::Component* instanceOf(const mt::World& world, std::string_view typeName) {
    const auto& objects = world.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if ((*it)->destroyed()) continue;
        if (mt::Component* c = (*it)->getComponent(typeName)) return c;
    }
    return nullptr;
}

void silenceBike(const mt::World& world) {
    if (mt::Component* camera = instanceOf(world, "BikeCamera"))
        if (mt::GameObject* breathing = objectOf(referenceOf(*camera, "BreathingSound"))) breathing->setActive(false);
    if (mt::Component* bike = instanceOf(world, "BikeControl")) {
        mute(*bike, "bikeSounds.LowEngine");
        mute(*bike, "bikeSounds.HighEngine");
    }
}

void clearCrash(const mt::World& world) {
    if (mt::Component* bike = instanceOf(world, "BikeControl"))
        if (auto* crash = static_cast<bool*>(fieldOf(*bike, "crash", mt::FieldKind::Bool))) *crash = false;
}

std::optional<bool> crashed(const mt::World& world) {
    // The result is also empty when the bike has no Bool field called crash, so a caller can't
    // take empty to mean "not crashed".
    if (mt::Component* bike = instanceOf(world, "BikeControl"))
        if (auto* crash = static_cast<bool*>(fieldOf(*bike, "crash", mt::FieldKind::Bool))) return *crash;
    return std::nullopt;
}

void giveReward(const mt::World& world) {
    if (mt::Component* rider = instanceOf(world, "BikeAnimation")) rider->call("GiveReward");
}

std::optional<bool> riderSeated(const mt::World& world) {
    mt::Component* rider = instanceOf(world, "BikeAnimation");
    if (!rider) return std::nullopt;
    return riderSeated(*rider);
}

bool riderSeated(mt::Component& rider) {
    auto* timer = static_cast<float*>(fieldOf(rider, "timer", mt::FieldKind::Float));
    auto* player = dynamic_cast<mt::Transform*>(referenceOf(rider, "player"));
    // A missing timer or player field counts as not seated, so false here covers both; only the
    // overload taking a world can answer "no rider". The timer must be exactly 0, as any other
    // value means the hold is still on.
    return timer && *timer == 0 && player && player->parent() != nullptr;
}

mt::GameObject* referencedObject(mt::Component& c, std::string_view path) { return objectOf(referenceOf(c, path)); }

std::optional<float> floatField(mt::Component& c, std::string_view path) {
    if (auto* f = static_cast<float*>(fieldOf(c, path, mt::FieldKind::Float))) return *f;
    return std::nullopt;
}

}  // namespace bikelink
