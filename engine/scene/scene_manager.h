// The scene list and scene loading.
//
// content/build.json fixes the scene list: the start scene at position 0, the game's first scene
// at 1, then the rest; scene <name> is the file content/scenes/<name>.json. Loading by name or
// position takes effect at the end of the frame (the rest of the requesting operation and of the
// frame still run in the old scene): the new scene's objects are built, every object of the old
// scenes that does not survive scene loads is destroyed (with its disable and destroy calls), and
// then the new objects get their creation calls together. A scene with a bad file is not loaded at
// all and the world stays as it was; the failure is logged in one line.
#pragma once

#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/service.h"
#include "engine/scene/async_load.h"
#include "engine/scene/content_files.h"
#include "engine/scene/layer_table.h"
#include "engine/scene/load_error.h"
#include "engine/scene/scene_desc.h"

namespace mt {

class World;

struct SceneInfo {
    int id = 0;             // the world's scene id of its objects (World::activeScene)
    std::string name;       // "" before the first load
    int position = -1;      // in the scene list
    bool loaded = false;    // its objects exist and have had their creation calls
};

class SceneManager : public Service {
public:
    // Adds a ResourceStore on the same content folder first when the world has none.
    static SceneManager& install(World& world, std::string contentRoot);

    SceneManager(World& world, std::string contentRoot);
    ~SceneManager() override;

    const std::vector<std::string>& sceneList() const { return scenes_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    // The position of a scene in the list, or -1.
    int positionOf(std::string_view name) const;
    const LayerTable& layers() const { return layers_; }

    const SceneInfo& activeScene() const { return active_; }
    const std::string& activeSceneName() const { return active_.name; }
    int activeScenePosition() const { return active_.position; }
    bool isLoaded(int sceneId) const { return active_.loaded && sceneId == active_.id; }

    // Requests, carried out at the end of the frame in the order made. A scene that is not in
    // the list is logged in one line and nothing else happens (false).
    bool load(std::string_view name);
    bool load(int position);
    // Parses on a worker thread; register component types before calling it.
    AsyncLoad loadAsync(std::string_view name);
    AsyncLoad loadAsync(int position);

    // With waiting on, a background load's parse is awaited at the end of the frame that asked
    // for it, so the scene arrives there: runs of fixed frames repeat exactly, whatever the worker
    // thread's speed. Progress then goes from 0 straight to done.
    void setWaitForBackgroundLoads(bool wait) { waitForBackground_ = wait; }

    // Loads at once: for whoever runs the world, before its first frame, and for tools and tests.
    // Never from inside a component's own call (it destroys the old scene's objects at once).
    bool loadNow(std::string_view name);
    bool loadNow(int position);

    // After a load: its objects exist and have had their creation calls. The engine's services
    // hear it through Service::sceneLoaded first.
    Event<const SceneInfo&> sceneLoaded;

    void endOfFrame(World&) override;

    // Parses a scene of the list into a description (any thread); for tools and benchmarks.
    std::optional<LoadError> parse(const std::string& name, SceneDesc& out) const;

private:
    using Parsed = std::pair<SceneDesc, std::optional<LoadError>>;
    struct Request {
        std::string name;
        int position = -1;
        std::shared_ptr<detail::AsyncLoadState> async;  // null: a plain load
        std::future<Parsed> parsing;
        std::optional<Parsed> result;
    };

    std::optional<int> resolve(std::string_view name) const;
    std::optional<int> resolve(int position) const;
    AsyncLoad startAsync(int position);
    bool activate(const std::string& name, int position, const SceneDesc& desc, const std::optional<LoadError>& error);
    void readBuildList();

    World& world_;
    ContentFiles files_;
    LayerTable layers_;
    std::vector<std::string> scenes_;
    SceneInfo active_;
    int lastSceneId_ = 0;
    std::string lastError_;
    std::deque<Request> requests_;
    bool waitForBackground_ = false;
};

// Static facade over the current world's scene manager.
struct Scenes {
    static bool load(std::string_view name);
    static bool load(int position);
    static AsyncLoad loadAsync(std::string_view name);
    static AsyncLoad loadAsync(int position);
    static const SceneInfo& active();
    static SceneManager* manager();
};

// The file of a scene below the content folder.
std::string sceneFile(std::string_view name);

}  // namespace mt
