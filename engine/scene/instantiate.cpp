/*
 * Makes objects in a running world, either from a prefab's description through SceneBuilder or by
 * copying a live hierarchy. A copy takes two passes: copyTree() makes the objects and components
 * and records which copy stands for which original, then copyFields() fills in the fields and
 * redirects references through that record. Both ways work between beginCreation() and
 * endCreation() of the same world, so that bracket must be closed on each path out.
 */
#include "engine/scene/instantiate.h"

#include <cstdint>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/scene/prefab.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_builder.h"

namespace mt {

GameObject* instantiate(World& world, const Prefab& prefab, Transform* parent) {
    std::vector<GameObject*> roots;
    world.beginCreation();
    auto error = SceneBuilder(world, world.service<ResourceStore>()).create(prefab.desc, parent, &roots);
    // Closed before the error is looked at, so the failing path ends the creation as well.
    world.endCreation();
    if (error) {
        Log::line("Prefab \"" + prefab.name + "\" was not instantiated: " + error->text());
        return nullptr;
    }
    // A prefab may have several roots; the caller gets the first one.
    return roots.empty() ? nullptr : roots.front();
}

namespace {

// Serves one copy operation, since map_ and pairs_ gather entries and are not cleared. It holds
// raw pointers to originals and copies, which must all stay alive until copyFields() is done.
class Copier {
public:
    explicit Copier(World& w) : store_(w.service<ResourceStore>()) {}

    GameObject* copyTree(World& w, GameObject& src, Transform* parent) {
        GameObject* dst = w.createObject(src.name(), parent);
        // Object and transform are entered separately, because a reference may point to either
        // one.
        map_[&src] = dst;
        map_[&src.transform()] = &dst->transform();
        dst->setTag(src.tag());
        dst->setLayer(src.layer());
        if (!src.activeSelf()) dst->setActive(false);
        const Transform& st = src.transform();
        dst->transform().setLocalPosition(st.localPosition());
        dst->transform().setLocalRotation(st.localRotation());
        dst->transform().setLocalScale(st.localScale());
        for (auto& c : src.components()) {
            // The copy already has its transform, whose pose was set above, so it is neither added
            // again nor listed in pairs_.
            if (c.get() == &src.transform() || c->destroyed()) continue;
            const TypeInfo* info = c->typeInfo();
            if (!info || !info->factory) continue;  // only registered types can be made by name
            Component* made = dst->addComponent(info->name);
            if (!made) continue;
            made->setEnabled(c->enabled());
            // A component skipped above gets no entry here, so a reference to it keeps the
            // original as its target.
            map_[c.get()] = made;
            pairs_.push_back({c.get(), made});
        }
        for (Transform* child : st.children())
            if (!child->gameObject().destroyed()) copyTree(w, child->gameObject(), &dst->transform());
        return dst;
    }

    // Runs after the whole tree exists, so a reference to an object that was copied later still
    // finds its copy.
    void copyFields() {
        for (auto [src, dst] : pairs_) {
            std::vector<const TypeInfo*> chain;
            // Inserting at the front puts the base type first: for C derived from B derived from A
            // the chain is A, B, C. Each type's record lists its own fields, so the walk must
            // cover the whole chain.
            for (const TypeInfo* t = src->typeInfo(); t; t = t->base) chain.insert(chain.begin(), t);
            for (const TypeInfo* t : chain)
                for (const FieldDesc& f : t->record.fields) copy(*f.type, f.access(src), f.access(dst));
        }
    }

private:
    void copy(const TypeDesc& t, void* s, void* d) {
        switch (t.kind) {
            case FieldKind::Bool: *static_cast<bool*>(d) = *static_cast<bool*>(s); return;
            case FieldKind::Int: *static_cast<int*>(d) = *static_cast<int*>(s); return;
            case FieldKind::Float: *static_cast<float*>(d) = *static_cast<float*>(s); return;
            case FieldKind::String: *static_cast<std::string*>(d) = *static_cast<std::string*>(s); return;
            case FieldKind::Vec2: *static_cast<Vec2*>(d) = *static_cast<Vec2*>(s); return;
            case FieldKind::Vec3: *static_cast<Vec3*>(d) = *static_cast<Vec3*>(s); return;
            case FieldKind::Vec4: *static_cast<Vec4*>(d) = *static_cast<Vec4*>(s); return;
            case FieldKind::Quat: *static_cast<Quat*>(d) = *static_cast<Quat*>(s); return;
            case FieldKind::Color: *static_cast<Color*>(d) = *static_cast<Color*>(s); return;
            case FieldKind::LayerMask: *static_cast<LayerMask*>(d) = *static_cast<LayerMask*>(s); return;
            case FieldKind::Value: *static_cast<Value*>(d) = *static_cast<Value*>(s); return;
            case FieldKind::Enum: t.setEnum(d, t.getEnum(s)); return;
            case FieldKind::Array: {
                std::size_t n = t.arraySize(s);
                // Emptying the array first makes the elements start from their defaults, as
                // FieldReader::apply() does for lists.
                t.arrayResize(d, 0);
                t.arrayResize(d, n);
                for (std::size_t i = 0; i < n; ++i) copy(*t.element, t.arrayAt(s, i), t.arrayAt(d, i));
                return;
            }
            case FieldKind::Record:
                for (const FieldDesc& f : t.fields) copy(*f.type, f.access(s), f.access(d));
                return;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef: {
                Object* target = t.getRef(s);
                auto it = map_.find(target);
                // A null reference is not in map_ and so stays null, by the same route that keeps
                // targets outside the hierarchy.
                t.setRef(d, it != map_.end() ? it->second : target);
                return;
            }
            case FieldKind::Resource: {
                // Resources are shared, not copied: the copy holds the same one, found by name.
                std::string name = t.getResourceName(s);
                std::string error;
                // With no store or an empty name the pointer is null, but the name is still
                // carried over.
                std::shared_ptr<void> p = store_ && !name.empty() ? store_->load(t.name, name, error) : nullptr;
                t.setResource(d, name, std::move(p));
                return;
            }
        }
    }

    ResourceStore* store_;
    std::unordered_map<Object*, Object*> map_;
    std::vector<std::pair<Component*, Component*>> pairs_;
};

}  // namespace

GameObject* instantiate(GameObject& original, Transform* parent) {
    World& w = original.world();
    w.beginCreation();
    Copier copier(w);
    GameObject* copy = copier.copyTree(w, original, parent);
    copier.copyFields();
    // copyTree() has set the local pose, which differs from the world pose if the original has a
    // parent. With scale 2 under an unrotated parent of scale 3, the root copy needs a local scale
    // of 6. This comes before endCreation(), so the creation calls see the final pose.
    if (!parent) {
        const Transform& t = original.transform();
        copy->transform().setPositionAndRotation(t.position(), t.rotation());
        copy->transform().setLocalScale(t.lossyScale());
    }
    w.endCreation();
    return copy;
}

}  // namespace mt
