/*
 * Loads resources by type and name through a table of loaders and keeps each success in a cache.
 * The typed getters pass a type's kResourceType to load() and log the error it hands back. load()
 * checks the name, then the cache, and only then runs a loader. The Resources functions forward to
 * the store of the current world and return empty results when there is none.
 */
#include "engine/scene/resource_store.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/field_reader.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_parser.h"

namespace mt {

std::string ResourceStore::fileOf(std::string_view name, std::string_view extension) {
    std::string f = "resources/";
    f += name;
    f += extension;
    return f;
}

ResourceStore::ResourceStore(std::string contentRoot) : content_(std::move(contentRoot)) {
    // The built-in loaders capture this and read through content_, so they work only while the
    // store stays at this address.
    loaders_[TextAsset::kResourceType] = [this](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        auto t = std::make_shared<TextAsset>();
        // "BadWord" is BadWord.txt; a name that carries its own extension is taken as it is.
        if (content_.read(fileOf(name, ".txt"), t->text) || content_.read(fileOf(name, ""), t->text)) return t;
        error = "Resource \"" + name + "\" (text) not found: " + fileOf(name, ".txt");
        return nullptr;
    };
    loaders_[JsonAsset::kResourceType] = [this](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        std::string text;
        if (!content_.read(fileOf(name, ".json"), text)) {
            error = "Resource \"" + name + "\" (JSON data) not found: " + fileOf(name, ".json");
            return nullptr;
        }
        auto a = std::make_shared<JsonAsset>();
        if (auto e = parseJsonText(fileOf(name, ".json"), text, a->data)) {
            error = e->text();
            return nullptr;
        }
        return a;
    };
    loaders_[Prefab::kResourceType] = [this](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        auto p = std::make_shared<Prefab>();
        p->name = name;
        if (auto e = SceneParser(content_, Layers::table()).parsePrefab(name, p->desc)) {
            // This matches the parser's message text literally. If that wording changes, a missing
            // prefab is reported with the general error text instead.
            error = e->message == "file not found" ? "Prefab \"" + name + "\" not found: " + e->file : e->text();
            return nullptr;
        }
        return p;
    };
}

void ResourceStore::registerLoader(std::string type, Registry::ResourceLoader loader) {
    // A registered loader can only return null, so this wrapper supplies the error text that
    // load() promises its callers.
    loaders_[type] = [type, loader = std::move(loader)](const std::string& name, std::string& error) {
        auto p = loader(name);
        if (!p) error = "Resource \"" + name + "\" (" + type + ") not found";
        return p;
    };
}

bool ResourceStore::hasLoader(std::string_view type) const { return loaders_.find(type) != loaders_.end(); }

std::shared_ptr<void> ResourceStore::load(std::string_view type, std::string_view name, std::string& error) {
    // The check comes before the cache and the loaders because the built-in loaders turn the name
    // straight into a path.
    if (!ContentFiles::isSafeName(name)) {
        error = "Resource name \"" + logSafe(name) + "\" is refused: it would leave the resources folder";
        return nullptr;
    }
    // The type is part of the key, so "JsonAsset\nitems" and "Prefab\nitems" are separate entries
    // even though both come from resources/items.json.
    std::string key = std::string(type) + '\n' + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) {
        error = "No loader for resource type " + std::string(type) + " (resource \"" + std::string(name) + "\")";
        return nullptr;
    }
    std::shared_ptr<void> p = loader->second(std::string(name), error);
    // Failures are not cached: the next request for the same name runs the loader again.
    if (p) cache_.emplace(std::move(key), p);
    return p;
}

template <class T>
Res<T> ResourceStore::typed(std::string_view name) {
    std::string error;
    auto p = load(T::kResourceType, name, error);
    if (!p) {
        Log::line(error);
        return {};
    }
    // The cast is unchecked. A loader registered in place of a built-in one must therefore still
    // return an object of type T.
    return Res<T>{std::string(name), std::static_pointer_cast<T>(p)};
}

Res<TextAsset> ResourceStore::text(std::string_view name) { return typed<TextAsset>(name); }
Res<JsonAsset> ResourceStore::json(std::string_view name) { return typed<JsonAsset>(name); }
Res<Prefab> ResourceStore::prefab(std::string_view name) { return typed<Prefab>(name); }

bool ResourceStore::loadRecord(std::string_view name, const TypeDesc& record, void* out) {
    Res<JsonAsset> a = json(name);
    if (!a) return false;
    // Works on a copy, so the cached asset that other users share stays as it was parsed.
    Json v = a->data;
    std::string path;
    const std::vector<GameObject*> noObjects;  // a data asset refers to no scene objects
    try {
        // The whole value is checked before apply() starts writing, so a misfit that check()
        // reports leaves `out` untouched.
        FieldReader(Layers::table(), nullptr).check(record, v, path);
        FieldReader(noObjects, this).apply(record, v, out, path);
    } catch (const FieldError& e) {
        Log::line("Data asset \"" + std::string(name) + "\" does not fit " + record.name + ": " +
                  LoadError{fileOf(name, ".json"), "", e.path, e.what()}.text());
        return false;
    }
    return true;
}

ResourceStore* Resources::store() {
    World* w = World::current();
    ResourceStore* s = w ? w->service<ResourceStore>() : nullptr;
    if (!s) Log::line("No resource store in this world: resources cannot be loaded");
    return s;
}

Res<TextAsset> Resources::loadText(std::string_view name) {
    ResourceStore* s = store();
    return s ? s->text(name) : Res<TextAsset>{};
}

Res<JsonAsset> Resources::loadJson(std::string_view name) {
    ResourceStore* s = store();
    return s ? s->json(name) : Res<JsonAsset>{};
}

Res<Prefab> Resources::loadPrefab(std::string_view name) {
    ResourceStore* s = store();
    return s ? s->prefab(name) : Res<Prefab>{};
}

GameObject* Resources::instantiate(std::string_view prefabName, Transform* parent) {
    // A non-empty result means store() found a current world, which is why World::current() can be
    // dereferenced here.
    Res<Prefab> p = loadPrefab(prefabName);
    return p ? mt::instantiate(*World::current(), *p.get(), parent) : nullptr;
}

}  // namespace mt
