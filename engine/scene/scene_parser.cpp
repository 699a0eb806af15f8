/*
 * Turns JSON text into a flat list of nodes that refer to each other by index. Build walks a
 * document depth first and appends each object after its parent; an object with a "prefab" key has
 * that other document built into the same list, then gets the instance's own keys and overrides
 * applied. Field values are only collected on the way; finish checks them once the file that sets
 * them has been built. Errors inside Build are thrown as LoadError, and the SceneParser methods
 * catch and return them, so an empty optional means success.
 */
#include "engine/scene/scene_parser.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/json_limits.h"
#include "engine/core/reflection.h"
#include "engine/scene/field_reader.h"

namespace mt {

namespace {
constexpr float kParsedShortOfFull = 0.99f;
}  // namespace


// Prefabs live in prefabs/ (the game's own building blocks) or, loaded as resources, in resources/.
std::string prefabFile(const ContentFiles& files, const std::string& name) {
    // A prefab in prefabs/ wins over a resource of the same name. parsePrefab calls this before it
    // has checked the name, so an unsafe name must not be looked up here; it just gets the
    // resources/ path that the refusal message shows.
    std::string own = "prefabs/" + name + ".json";
    if (ContentFiles::isSafeName(name) && files.exists(own)) return own;
    return "resources/" + name + ".json";
}

// Returns nothing on success. An error that is not about syntax has no position and is passed on
// with its field and message as they are.
std::optional<LoadError> parseJsonText(const std::string& file, const std::string& text, Json& out) {
    JsonReadError e;
    if (readJson(text, out, e)) return std::nullopt;
    if (!e.syntax) return LoadError{file, "", e.field, e.message};
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 3, column 5:
    // syntax error while parsing …": keep only the part after the position.
    std::string what = e.message;
    if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
    return LoadError{file, "", "", "bad JSON at line " + std::to_string(line) + ", column " +
                                       std::to_string(column) + ": " + what};
}

namespace {

// The objects one file declares, and the field values it sets that wait to be checked once the
// whole file (with its prefab instances) exists: references may point forward.
struct Scope : RefScope {
    // Indices rather than pointers, because the lists of nodes, components and fields still grow
    // while the file is being built.
    struct Pending {
        int node, component, field;
    };
    const SceneDesc* desc = nullptr;
    std::string file;
    std::vector<int> roots;
    std::vector<Pending> pending;

    bool isRoot(int id) const { return std::find(roots.begin(), roots.end(), id) != roots.end(); }

    // Resolves a path from the file's roots, with or without a leading slash; an empty path or no
    // match gives -1. Roots may share a name, so a failed descent moves on to the next one: with
    // one root A holding B and another A holding C, "/A/C" finds the C under the second.
    int find(std::string_view path) const override {
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        if (path.empty()) return -1;
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (int r : roots) {
            if (desc->nodes[r].name != first) continue;
            if (int hit = descend(r, rest); hit >= 0) return hit;
        }
        return -1;
    }
    // Follows names downwards from id. An empty rest returns id itself, which lets an override
    // without a "path" reach the prefab's root. Among children of the same name the first is
    // taken, and there is no return to try the others.
    int descend(int id, std::string_view rest) const {
        while (!rest.empty()) {
            auto slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            int next = -1;
            for (int c : desc->nodes[id].children)
                if (desc->nodes[c].name == part) {
                    next = c;
                    break;
                }
            if (next < 0) return -1;
            id = next;
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        return id;
    }
    const NodeDesc& node(int id) const override { return desc->nodes[id]; }
    // The path ends at this file's root, so a message about a prefab shows the path as written in
    // the prefab, wherever the instance sits.
    std::string pathOf(int id) const override {
        std::string p;
        for (int n = id; n >= 0; n = desc->nodes[n].parent) {
            p = "/" + desc->nodes[n].name + p;
            if (isRoot(n)) break;
        }
        return p;
    }
};

// One parse of a top-level file together with the prefabs it pulls in. Nodes are only ever
// appended, so an id stays valid for the whole build, and a parent's id is lower than its
// children's.
class Build {
public:
    Build(const ContentFiles& files, const LayerTable& layers, SceneDesc& out, std::atomic<float>* progress)
        : files_(files), layers_(layers), d_(out), progress_(progress) {}

    // Builds the objects of `doc` (the file `file`) under `parent`; returns the file's roots.
    std::vector<int> buildFile(const Json& doc, const std::string& file, int parent, bool topLevel) {
        // Each file gets a scope of its own, even for a second instance of the same prefab, so its
        // references are looked up among the objects of that one instance.
        Scope s;
        s.desc = &d_;
        s.file = file;
        if (!doc.is_object()) throw LoadError{file, "", "", "expected an object {\"objects\": [...]}"};
        const Json* objects = nullptr;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == "objects" && it.value().is_array())
                objects = &it.value();
            else
                throw LoadError{file, "", "", "unknown or malformed key \"" + it.key() + "\" (expected \"objects\": [...])"};
        }
        if (!objects) throw LoadError{file, "", "", "missing \"objects\": [...]"};
        for (std::size_t i = 0; i < objects->size(); ++i) {
            buildObject((*objects)[i], parent, s, true);
            // With four objects, the second one done gives 0.4 + 0.3 * 2 / 4 = 0.55. Nested
            // prefabs do not report, or the fraction would jump back for each of them.
            if (topLevel) report(0.4f + 0.3f * static_cast<float>(i + 1) / static_cast<float>(objects->size()));
        }
        // For a prefab this runs before the instance's overrides are applied. Its own values must
        // therefore be valid even where an override sets the same field, and its references go by
        // the names in the prefab file.
        finish(s, topLevel);
        return s.roots;
    }

private:
    // The worker's share stays short of full: the load is parsed only once its result has been
    // handed over, which the frame that takes it marks.
    void report(float f) {
        // Relaxed order publishes nothing but the number: another thread must not conclude from it
        // that the SceneDesc can be read.
        if (progress_) progress_->store(std::min(f, kParsedShortOfFull), std::memory_order_relaxed);
    }

    // Leaves the whole build by exception, so callers need no return after it. A negative node
    // gives an empty object path.
    [[noreturn]] void error(const Scope& s, int node, std::string field, std::string what) {
        throw LoadError{s.file, node >= 0 ? s.pathOf(node) : "", std::move(field), std::move(what)};
    }

    // The depth is 1 for the new node plus 1 for each ancestor, so a child of a top-level object
    // has depth 2. Parents are linked across files, so nesting through prefabs counts too, which
    // also bounds the recursion of buildObject.
    int addNode(int parent, const Scope& s) {
        int depth = 1;
        for (int p = parent; p >= 0 && depth <= kMaxHierarchyDepth; p = d_.nodes[static_cast<std::size_t>(p)].parent) ++depth;
        if (depth > kMaxHierarchyDepth)
            error(s, parent, "children", "objects nested deeper than " + std::to_string(kMaxHierarchyDepth) + " levels");
        int id = static_cast<int>(d_.nodes.size());
        d_.nodes.emplace_back();
        // Indexed afresh after the append, since a reference taken before it could point to moved
        // memory.
        d_.nodes[id].parent = parent;
        if (parent >= 0)
            d_.nodes[parent].children.push_back(id);
        return id;
    }

    int buildObject(const Json& j, int parent, Scope& s, bool root) {
        if (!j.is_object()) {
            // The object has no node yet, so the message names its parent, or no object at all
            // when it is at the top.
            int where = parent;
            error(s, where, "", "an object must be a JSON object, got " + describeJson(j));
        }
        int id;
        bool instance = j.contains("prefab");
        if (instance) {
            // The node returned is the prefab's root itself; there is no extra node for the
            // instance.
            id = instantiatePrefab(j["prefab"], parent, s);
        } else {
            id = addNode(parent, s);
            // The name is set ahead of the other keys so that an error in a child or component
            // already shows it in the path. A name that is not a string is passed over here and
            // refused by applyNodeKey.
            if (auto n = j.find("name"); n != j.end() && n->is_string()) d_.nodes[id].name = n->get<std::string>();
        }
        // Must come before the keys are read: pathOf stops at registered roots, and without this
        // an error in them would print a path climbing out of a prefab into the file that uses it.
        if (root) s.roots.push_back(id);
        applyObjectKeys(j, id, s, instance);
        return id;
    }

    // On an instance, "components" and "children" add to what the prefab brought and replace
    // nothing. "overrides" on an object without "prefab" ends up as an unknown key.
    void applyObjectKeys(const Json& j, int id, Scope& s, bool instance) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "prefab" && instance) continue;
            if (k == "overrides" && instance) {
                if (!v.is_array()) error(s, id, "overrides", "expected a list of overrides");
                for (auto& o : v) applyOverride(o, id, s);
            } else if (k == "components") {
                if (!v.is_array()) error(s, id, "components", "expected a list of components");
                for (std::size_t i = 0; i < v.size(); ++i) addComponent(v[i], id, s, i);
            } else if (k == "children") {
                if (!v.is_array()) error(s, id, "children", "expected a list of objects");
                for (auto& c : v) buildObject(c, id, s, false);
            } else if (!applyNodeKey(k, v, id, s)) {
                error(s, id, "", "unknown key \"" + k + "\"");
            }
        }
    }

    // name, tag, layer, active, transform: for objects, instances and overrides alike.
    bool applyNodeKey(const std::string& k, const Json& v, int id, const Scope& s) {
        // The reference holds because nothing called from here adds nodes. An unknown key returns
        // false instead of throwing, so the caller can word the error.
        NodeDesc& n = d_.nodes[id];
        if (k == "name") {
            if (!v.is_string()) error(s, id, "name", "expected a string, got " + describeJson(v));
            n.name = v.get<std::string>();
        } else if (k == "tag") {
            if (!v.is_string()) error(s, id, "tag", "expected a string, got " + describeJson(v));
            n.tag = v.get<std::string>();
        } else if (k == "layer") {
            // Stays -1 for whatever is not a usable layer. The range is tested in 64 bits before
            // narrowing, as 4294967296 cast to int could pass for layer 0; 2.0 is a float to the
            // JSON library and is refused.
            int layer = -1;
            if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < LayerTable::kCount)
                layer = static_cast<int>(v.get<std::int64_t>());
            else if (v.is_string())
                layer = layers_.index(v.get<std::string>());
            if (layer < 0) error(s, id, "layer", "expected a layer name or 0 … 31, got " + describeJson(v));
            n.layer = layer;
        } else if (k == "active") {
            if (!v.is_boolean()) error(s, id, "active", "expected true or false, got " + describeJson(v));
            n.active = v.get<bool>();
        } else if (k == "transform") {
            applyTransform(v, id, s);
        } else {
            return false;
        }
        return true;
    }

    void applyTransform(const Json& v, int id, const Scope& s) {
        if (!v.is_object()) error(s, id, "transform", "expected {\"position\", \"rotation\", \"scale\"}");
        // No scope is passed, since a transform holds no references.
        FieldReader reader(layers_, nullptr);
        // Own descriptions: the registry's built-ins are made on first use, not on this thread.
        static const TypeDesc vec3 = [] {
            TypeDesc d;
            d.kind = FieldKind::Vec3;
            return d;
        }();
        static const TypeDesc quat = [] {
            TypeDesc d;
            d.kind = FieldKind::Quat;
            return d;
        }();
        NodeDesc& n = d_.nodes[id];
        for (auto it = v.begin(); it != v.end(); ++it) {
            // A copy, so the document stays as it was read: a cached prefab is built from again
            // for its next instance.
            Json x = it.value();
            std::string path = "transform." + it.key();
            // An unknown key gets vec3 here for a moment, but is refused before the type is used.
            const TypeDesc* t = it.key() == "rotation" ? &quat : &vec3;
            if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
                error(s, id, path, "unknown key (expected position, rotation or scale)");
            try {
                reader.check(*t, x, path);
            } catch (const FieldError& e) {
                error(s, id, e.path, e.what());
            }
            if (it.key() == "rotation") {
                reader.apply(*t, x, &n.rotation, path);
                continue;
            }
            Vec3& v = it.key() == "position" ? n.position : n.scale;
            reader.apply(*t, x, &v, path);
            // Past these the physics and the renderer lose all precision: a million metres from
            // the origin, a scale of a hundred thousand.
            const float limit = it.key() == "position" ? 1e6f : 1e5f;
            // The negated comparison also refuses NaN, for which <= is false. The limit itself
            // passes, as do zero and negative scales. The value is already stored by now, which
            // does no harm because the error discards the whole result.
            for (int i = 0; i < 3; ++i)
                if (!(std::abs(v[i]) <= limit))
                    error(s, id, path, "each value must be within ±" + std::string(it.key() == "position" ? "1000000" : "100000"));
        }
    }

    void addComponent(const Json& c, int id, Scope& s, std::size_t index) {
        // Names the component by position, as its type may be the very thing that is missing or
        // wrong.
        std::string where = "components[" + std::to_string(index) + "]";
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            error(s, id, where, "a component needs a \"type\"");
        const std::string& type = c["type"].get_ref<const std::string&>();
        const TypeInfo* info = Registry::global().find(type);
        if (!info) error(s, id, where, "unknown component type \"" + type + "\"");
        if (type == "Transform") error(s, id, where, "every object has a transform: use the object's \"transform\"");
        if (!info->factory) error(s, id, where, type + " cannot be created (it is abstract)");
        NodeDesc& n = d_.nodes[id];
        // Enabled starts as -1, neither the 0 nor the 1 that setComponent writes, so a component
        // whose file does not mention it can be told apart.
        n.components.push_back(ComponentDesc{info, -1, {}});
        int ci = static_cast<int>(n.components.size()) - 1;
        setComponent(c, id, ci, s, true);
    }

    // "enabled" and "fields" of a component (and "type" / "component" as the caller allows).
    void setComponent(const Json& c, int id, int ci, Scope& s, bool declared) {
        ComponentDesc& comp = d_.nodes[id].components[ci];
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& k = it.key();
            // Skips what the caller has dealt with. A declared component may carry "type" and an
            // override "component"; swapped, either one is an unknown key.
            if (k == (declared ? "type" : "component") || (!declared && (k == "path" || applyNodeKeyName(k))))
                continue;
            if (k == "enabled") {
                if (!it.value().is_boolean()) error(s, id, comp.type->name + ".enabled", "expected true or false");
                comp.enabled = it.value().get<bool>() ? 1 : 0;
            } else if (k == "fields") {
                if (!it.value().is_object()) error(s, id, comp.type->name, "\"fields\" must be an object");
                for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                    // Refusing unknown names here is what lets finish use the field's description
                    // without a null check.
                    if (!comp.type->field(f.key()))
                        error(s, id, comp.type->name + "." + f.key(),
                              comp.type->name + " has no field \"" + f.key() + "\"");
                    // Appended even if the field already has an assignment: an override's value
                    // goes behind the prefab's own and both stay in the list, so their order has
                    // to be kept.
                    comp.fields.push_back(FieldAssignment{f.key(), f.value(), s.file});
                    // Queued in the scope of the file that sets the value. A reference in an
                    // override is thus looked up among the objects of the file holding the
                    // instance, not among the prefab's.
                    s.pending.push_back({id, ci, static_cast<int>(comp.fields.size()) - 1});
                }
            } else {
                error(s, id, comp.type->name, "unknown key \"" + k + "\" in a component");
            }
        }
    }

    // Must list the same keys as applyNodeKey. A key known only here would be dropped silently by
    // applyOverride, which ignores the result of applyNodeKey; one known only there would be
    // refused in overrides.
    static bool applyNodeKeyName(const std::string& k) {
        return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "transform";
    }

    void applyOverride(const Json& o, int root, Scope& s) {
        if (!o.is_object()) error(s, root, "overrides", "an override must be an object");
        std::string rel;
        if (auto p = o.find("path"); p != o.end()) {
            if (!p->is_string()) error(s, root, "overrides", "an override's \"path\" must be a string");
            rel = p->get<std::string>();
        }
        Scope within;
        within.desc = &d_;
        // The path is relative to the prefab's root and leaves out its name: "Arm/Hand" is the
        // Hand under the root's child Arm. Overrides run in list order, so one that renames an
        // object changes the path later ones must use.
        int id = within.descend(root, rel);
        if (id < 0) error(s, root, "overrides", "no object \"" + rel + "\" in the prefab");
        for (auto it = o.begin(); it != o.end(); ++it)
            if (applyNodeKeyName(it.key())) applyNodeKey(it.key(), it.value(), id, s);
        if (auto c = o.find("component"); c != o.end()) {
            if (!c->is_string()) error(s, id, "overrides", "an override's \"component\" must be a type name");
            const std::string& type = c->get_ref<const std::string&>();
            auto& comps = d_.nodes[id].components;
            int ci = -1;
            // An exact type match is sought first, and only then a component that is() of the
            // named type. In a single pass, a derived component placed earlier would hide the
            // exact one. In both passes the first match wins, so a second component of the same
            // type is out of reach.
            for (std::size_t i = 0; i < comps.size() && ci < 0; ++i)
                if (comps[i].type->name == type) ci = static_cast<int>(i);
            for (std::size_t i = 0; i < comps.size() && ci < 0; ++i)
                if (comps[i].type->is(type)) ci = static_cast<int>(i);
            if (ci < 0) error(s, id, "overrides", "no " + type + " component to override");
            setComponent(o, id, ci, s, false);
        } else {
            // Without a component, "enabled" and "fields" have nothing to act on and are refused
            // like any other stray key.
            for (auto it = o.begin(); it != o.end(); ++it)
                if (it.key() != "path" && !applyNodeKeyName(it.key()))
                    error(s, id, "overrides", "unknown key \"" + it.key() + "\" in an override" +
                                                  (it.key() == "fields" ? " without \"component\"" : ""));
        }
    }

    int instantiatePrefab(const Json& nameJson, int parent, const Scope& s) {
        if (!nameJson.is_string()) error(s, parent, "prefab", "expected a prefab name");
        std::string name = nameJson.get<std::string>();
        if (!ContentFiles::isSafeName(name))
            error(s, parent, "prefab", "prefab name \"" + name + "\" is refused: it would leave the resources folder");
        // Holds only the prefabs being built right now, so the same prefab twice side by side is
        // fine. If A contains B and B contains A, the message reads "A -> B -> A".
        if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
            std::string cycle;
            for (auto& p : stack_) cycle += p + " -> ";
            error(s, parent, "prefab", "prefab cycle: " + cycle + name);
        }
        // The reference survives nested prefabs that extend the cache, since a std::map does not
        // move its entries and each document has its own heap allocation.
        const Json& doc = prefabDoc(name, s, parent);
        stack_.push_back(name);
        std::vector<int> roots = buildFile(doc, prefabFile(files_, name), parent, false);
        // Skipped when buildFile throws, which does not matter because the Build is given up then.
        stack_.pop_back();
        if (roots.size() != 1)
            throw LoadError{prefabFile(files_, name), "", "", "a prefab holds exactly one root object, this one has " +
                                                          std::to_string(roots.size())};
        return roots[0];
    }

    const Json& prefabDoc(const std::string& name, const Scope& s, int parent) {
        // Creates an empty slot on first use, so each prefab is read and parsed once per Build
        // however many instances there are. Only the document is shared; the nodes are built anew
        // each time.
        auto& slot = prefabs_[name];
        if (!slot) {
            std::string text;
            if (!files_.read(prefabFile(files_, name), text))
                error(s, parent, "prefab", "prefab \"" + name + "\" not found (" + prefabFile(files_, name) + ")");
            auto doc = std::make_unique<Json>();
            if (auto e = parseJsonText(prefabFile(files_, name), text, *doc)) throw *e;
            slot = std::move(doc);
        }
        return *slot;
    }

    void finish(Scope& s, bool topLevel) {
        FieldReader reader(layers_, &s);
        std::string path;
        for (std::size_t i = 0; i < s.pending.size(); ++i) {
            auto [node, ci, fi] = s.pending[i];
            ComponentDesc& comp = d_.nodes[node].components[ci];
            FieldAssignment& a = comp.fields[fi];
            const FieldDesc* fd = comp.type->field(a.field);
            path = a.field;
            try {
                reader.check(*fd->type, a.value, path);
            } catch (const FieldError& e) {
                // Turns the reader's error, which knows only the path within the value, into one
                // that names the file, object and component type.
                error(s, node, comp.type->name + "." + e.path, e.what());
            }
            // Reports after every 32nd value: with 64 pending, the 32nd gives 0.7 + 0.3 * 32 / 64
            // = 0.85.
            if (topLevel && (i & 31) == 31)
                report(0.7f + 0.3f * static_cast<float>(i + 1) / static_cast<float>(s.pending.size()));
        }
    }

public:
    // A prefab parsed on its own is on the stack while it builds, so it cannot contain itself.
    void enterPrefab(const std::string& name) { stack_.push_back(name); }

private:
    const ContentFiles& files_;
    const LayerTable& layers_;
    SceneDesc& d_;
    std::atomic<float>* progress_;
    std::vector<std::string> stack_;
    std::map<std::string, std::unique_ptr<Json>> prefabs_;
};

// Goes by parent rather than by scope, so a top-level prefab instance counts as a root while the
// root of a nested one does not.
void collectRoots(SceneDesc& d) {
    d.roots.clear();
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
        if (d.nodes[i].parent < 0) d.roots.push_back(static_cast<int>(i));
}

}  // namespace

std::optional<LoadError> SceneParser::parseSceneFile(const std::string& file, SceneDesc& out) const {
    std::string text;
    if (!files_.read(file, text)) return LoadError{file, "", "", "file not found"};
    if (progress_) progress_->store(0.1f, std::memory_order_relaxed);
    return parseScene(file, text, out);
}

std::optional<LoadError> SceneParser::parseScene(const std::string& file, const std::string& text,
                                                 SceneDesc& out) const {
    out = SceneDesc{};
    out.file = file;
    Json doc;
    if (auto e = parseJsonText(file, text, doc)) return e;
    // The value from which buildFile counts on.
    if (progress_) progress_->store(0.4f, std::memory_order_relaxed);
    try {
        Build b(files_, layers_, out, progress_);
        b.buildFile(doc, file, -1, true);
        collectRoots(out);
    } catch (const LoadError& e) {
        // The error may come halfway through, so the partly built nodes are dropped.
        out = SceneDesc{};
        return e;
    }
    // Needed because finish reports only every 32nd value and may stop short of this.
    if (progress_) progress_->store(kParsedShortOfFull, std::memory_order_relaxed);
    return std::nullopt;
}

std::optional<LoadError> SceneParser::parsePrefab(const std::string& name, SceneDesc& out) const {
    out = SceneDesc{};
    std::string file = prefabFile(files_, name);
    out.file = file;
    if (!ContentFiles::isSafeName(name))
        return LoadError{file, "", "", "prefab name \"" + name + "\" is refused: it would leave the resources folder"};
    std::string text;
    if (!files_.read(file, text)) return LoadError{file, "", "", "file not found"};
    Json doc;
    if (auto e = parseJsonText(file, text, doc)) return e;
    try {
        // No progress is passed, so parsing a prefab on its own leaves the caller's counter alone.
        Build b(files_, layers_, out, nullptr);
        b.enterPrefab(name);
        auto roots = b.buildFile(doc, file, -1, true);
        collectRoots(out);
        if (roots.size() != 1)
            return LoadError{file, "", "", "a prefab holds exactly one root object, this one has " +
                                               std::to_string(roots.size())};
    } catch (const LoadError& e) {
        out = SceneDesc{};
        return e;
    }
    return std::nullopt;
}

}  // namespace mt
