// Resources by name from content/resources/: text, JSON data assets, prefabs, and whatever other
// resource types register a loader (clips, pictures…) for the Res<T> fields of scenes.
//
// A name is a path below the resources folder without extension ("BadWord", "ui/ZRTestCanvas");
// one that would leave the folder is refused with one log line and nothing is read. Loaded
// resources are kept by name, so every user of a name shares one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/reflection.h"
#include "engine/core/service.h"
#include "engine/scene/content_files.h"
#include "engine/scene/json_asset.h"
#include "engine/scene/prefab.h"
#include "engine/scene/text_asset.h"

namespace mt {

class GameObject;
class Transform;
class World;

class ResourceStore : public Service {
public:
    // `contentRoot` holds resources/ (and scenes/, build.json for the scene manager).
    explicit ResourceStore(std::string contentRoot);

    // A loader for a resource type name (T::kResourceType); returns null when the name has no
    // such resource. Registering again replaces the loader.
    void registerLoader(std::string type, Registry::ResourceLoader loader);
    bool hasLoader(std::string_view type) const;

    // The resource of a type and name, loaded on first use; null with the reason in `error`.
    // Logs nothing: the caller says what failed in its own words.
    std::shared_ptr<void> load(std::string_view type, std::string_view name, std::string& error);

    // The same, logging one line on failure.
    Res<TextAsset> text(std::string_view name);
    Res<JsonAsset> json(std::string_view name);
    Res<Prefab> prefab(std::string_view name);
    // Fills a registered record from a JSON data asset (its fields by code name); false and one
    // log line when the asset is missing or does not fit the record.
    bool loadRecord(std::string_view name, const TypeDesc& record, void* out);

    const ContentFiles& contentFiles() const { return content_; }
    // Below the content folder, "resources/<name>".
    static std::string fileOf(std::string_view name, std::string_view extension);

private:
    using Loader = std::function<std::shared_ptr<void>(const std::string& name, std::string& error)>;
    template <class T>
    Res<T> typed(std::string_view name);

    ContentFiles content_;
    std::map<std::string, Loader, std::less<>> loaders_;
    std::map<std::string, std::shared_ptr<void>, std::less<>> cache_;  // "type\nname"
};

// Static facade over the current world's resource store.
struct Resources {
    static Res<TextAsset> loadText(std::string_view name);
    static Res<JsonAsset> loadJson(std::string_view name);
    static Res<Prefab> loadPrefab(std::string_view name);
    // Fills a registered record type from the data asset of that name.
    template <class T>
    static bool loadData(std::string_view name, T& out) {
        ResourceStore* s = store();
        return s && s->loadRecord(name, *Registry::global().desc<T>(), &out);
    }
    // Creates the prefab of that name under `parent` (a root object when null); null on failure.
    static GameObject* instantiate(std::string_view prefabName, Transform* parent = nullptr);
    static ResourceStore* store();
};

}  // namespace mt
