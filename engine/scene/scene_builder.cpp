/*
 * Turns a parsed description into objects in three passes: create all objects and components, set
 * all fields, then validate each component. The passes share index i, so objects[i] and
 * components[i] belong to desc.nodes[i], and components[i][ci] to its ci-th component description.
 * An error found in a pass goes back to the caller as a LoadError after the rollback.
 */
#include "engine/scene/scene_builder.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/scene/field_reader.h"

namespace mt {

std::optional<LoadError> SceneBuilder::create(const SceneDesc& desc, Transform* parent,
                                              std::vector<GameObject*>* roots) {
    std::vector<GameObject*> objects(desc.nodes.size(), nullptr);
    std::vector<std::vector<Component*>> components(desc.nodes.size());
    // Only roots are destroyed here, as their descendants go with them. Roots that were not
    // reached yet are still null and are skipped.
    auto rollback = [&] {
        for (int r : desc.roots)
            if (objects[r]) world_.destroyImmediate(objects[r]);
    };
    for (std::size_t i = 0; i < desc.nodes.size(); ++i) {
        const NodeDesc& n = desc.nodes[i];
        // Relies on parents preceding their children in desc.nodes: a node with parent 0 finds
        // objects[0] already made. A parent of -1 means the node hangs under the caller's
        // `parent`.
        Transform* p = n.parent >= 0 ? &objects[n.parent]->transform() : parent;
        GameObject* o = world_.createObject(n.name, p);
        objects[i] = o;
        o->setTag(n.tag);
        o->setLayer(n.layer);
        Transform& t = o->transform();
        t.setLocalPosition(n.position);
        t.setLocalRotation(n.rotation);
        t.setLocalScale(n.scale);
        if (!n.active) o->setActive(false);
        for (const ComponentDesc& c : n.components) {
            Component* made = o->addComponent(c.type->name);
            if (!made) {
                rollback();
                return LoadError{desc.file, o->path(), c.type->name, "the component could not be created"};
            }
            if (c.enabled >= 0) made->setEnabled(c.enabled == 1);
            components[i].push_back(made);
        }
    }
    // Fields wait until every object exists because references are node indices: {"$node": 3} in a
    // field of node 0 needs objects[3], which is made later.
    FieldReader reader(objects, resources_);
    std::string path;
    for (std::size_t i = 0; i < desc.nodes.size(); ++i) {
        const NodeDesc& n = desc.nodes[i];
        for (std::size_t ci = 0; ci < n.components.size(); ++ci) {
            const ComponentDesc& c = n.components[ci];
            // Fields are reached from the component's own address: registered types derive from
            // Component alone, so it is also the address of the registered class.
            void* owner = components[i][ci];
            for (const FieldAssignment& a : c.fields) {
                const FieldDesc* f = c.type->field(a.field);
                path = a.field;
                try {
                    if (!f) throw FieldError(path, c.type->name + " has no field \"" + a.field + "\"");
                    reader.apply(*f->type, a.value, f->access(owner), path);
                } catch (const FieldError& e) {
                    // Uses a.file, not desc.file, since a prefab's value and its override can come
                    // from different files. The error is built before the rollback because path()
                    // needs the object alive.
                    LoadError err{a.file, objects[i]->path(), c.type->name + "." + e.path, e.what()};
                    rollback();
                    return err;
                }
            }
        }
    }
    // Only now, with every field set, can a component tell whether it is complete.
    for (std::size_t i = 0; i < desc.nodes.size(); ++i) {
        for (std::size_t ci = 0; ci < components[i].size(); ++ci) {
            if (auto fault = components[i][ci]->validate()) {
                const std::string& type = desc.nodes[i].components[ci].type->name;
                LoadError err{desc.file, objects[i]->path(), type + "." + fault->field, fault->message};
                rollback();
                return err;
            }
        }
    }
    // Roots are appended only on success, after whatever the caller's vector already holds.
    if (roots)
        for (int r : desc.roots) roots->push_back(objects[r]);
    return std::nullopt;
}

}  // namespace mt
