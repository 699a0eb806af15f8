/*
 * Reads the scene list and layer names from build.json, queues load requests and carries them out
 * in endOfFrame(). Queued and immediate loads both end in activate(), which builds the new
 * objects, removes the old ones and announces the scene. A background load differs in that a
 * worker thread parses its file; the world itself is changed only in activate(). The queue is
 * strictly first in, first out, so a background load that is not ready holds back the requests
 * behind it.
 */
#include "engine/scene/scene_manager.h"

#include "engine/core/float_mode.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/field_reader.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_parser.h"

namespace mt {

std::string sceneFile(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

SceneManager& SceneManager::install(World& world, std::string contentRoot) {
    // The path is copied here and moved only in the next statement, which still needs it.
    if (!world.service<ResourceStore>()) world.addService<ResourceStore>(contentRoot);
    return world.addService<SceneManager>(world, std::move(contentRoot));
}

SceneManager::SceneManager(World& world, std::string contentRoot)
    : world_(world), files_(std::move(contentRoot)), lastSceneId_(world.activeScene()) {
    readBuildList();
}

// Waiting for running parses is the futures' own business: each one blocks until its worker ends.
SceneManager::~SceneManager() = default;

// Every early return leaves scenes_ empty, so resolve() then refuses each request. Layers are read
// before the scene list is checked and are kept even when that list is missing.
void SceneManager::readBuildList() {
    std::string text;
    if (!files_.read("build.json", text)) {
        world_.log().write("No scene list: build.json is missing from the content folder");
        return;
    }
    Json doc;
    if (auto e = parseJsonText("build.json", text, doc)) {
        world_.log().write("No scene list: " + e->text());
        return;
    }
    // Either the list itself, or {"scenes": [...], "layers": {"8": "Ground"}}.
    const Json* list = doc.is_array() ? &doc : nullptr;
    if (doc.is_object()) {
        if (auto s = doc.find("scenes"); s != doc.end()) list = &*s;
        if (auto l = doc.find("layers"); l != doc.end() && l->is_object()) {
            for (auto it = l->begin(); it != l->end(); ++it) {
                int index = -1;
                // std::stoi throws on a key with no leading number or one too large for int. The
                // index then stays -1 and the entry is logged as not free.
                try {
                    index = std::stoi(it.key());
                } catch (const std::exception&) {
                }
                // define() alone would rename a layer that already has a name. Requiring an empty
                // slot keeps build.json from renaming the engine's layers 0, 2 and 5.
                bool free = index >= 0 && index < LayerTable::kCount && layers_.name(index).empty();
                if (!free || !it.value().is_string() || !layers_.define(index, it.value().get<std::string>()))
                    world_.log().write("build.json: layer \"" + it.key() + "\" is not a free layer 0 … 31 with a new name");
            }
        }
    }
    if (!list || !list->is_array()) {
        world_.log().write("No scene list: build.json holds no list of scene names");
        return;
    }
    // A bad entry is skipped without leaving a gap, so later scenes move up: ["menu", 5, "level1"]
    // puts "level1" at position 1.
    for (auto& s : *list) {
        if (s.is_string() && ContentFiles::isSafeName(s.get<std::string>()))
            scenes_.push_back(s.get<std::string>());
        else
            world_.log().write("build.json: " + describeJson(s) + " is not a scene name");
    }
}

int SceneManager::positionOf(std::string_view name) const {
    auto it = std::find(scenes_.begin(), scenes_.end(), name);
    return it == scenes_.end() ? -1 : static_cast<int>(it - scenes_.begin());
}

std::optional<int> SceneManager::resolve(std::string_view name) const {
    int p = positionOf(name);
    if (p < 0) {
        world_.log().write("Scene \"" + std::string(name) + "\" is not in the scene list and cannot be loaded");
        return std::nullopt;
    }
    return p;
}

std::optional<int> SceneManager::resolve(int position) const {
    if (position < 0 || position >= sceneCount()) {
        world_.log().write("Scene position " + std::to_string(position) + " is not in the scene list (" +
                           std::to_string(sceneCount()) + " scenes) and cannot be loaded");
        return std::nullopt;
    }
    return position;
}

bool SceneManager::load(std::string_view name) {
    auto p = resolve(name);
    if (p) requests_.push_back(Request{scenes_[*p], *p, nullptr, {}, std::nullopt});
    return p.has_value();
}

bool SceneManager::load(int position) {
    auto p = resolve(position);
    if (p) requests_.push_back(Request{scenes_[*p], *p, nullptr, {}, std::nullopt});
    return p.has_value();
}

namespace {
// The handle is already done and failed, so a caller that polls it finishes at once; nothing is
// queued.
AsyncLoad refused(std::string_view name) {
    auto s = std::make_shared<detail::AsyncLoadState>();
    s->scene = std::string(name);
    s->done = s->failed = true;
    s->error = "not in the scene list";
    return AsyncLoad(std::move(s));
}
}  // namespace

AsyncLoad SceneManager::loadAsync(std::string_view name) {
    auto p = resolve(name);
    return p ? startAsync(*p) : refused(name);
}

AsyncLoad SceneManager::loadAsync(int position) {
    auto p = resolve(position);
    return p ? startAsync(*p) : refused("#" + std::to_string(position));
}

AsyncLoad SceneManager::startAsync(int position) {
    auto state = std::make_shared<detail::AsyncLoadState>();
    state->scene = scenes_[position];
    Request r{state->scene, position, state, {}, std::nullopt};
    // The worker gets copies of everything it reads: no part of the world crosses the thread.
    r.parsing = std::async(std::launch::async, [files = files_, layers = layers_, state] {
        // The floating-point mode belongs to a thread, so the worker sets its own before it
        // parses.
        flushDenormals();
        SceneParser parser(files, layers);
        // The parser writes progress through a raw pointer into the state. The lambda's own
        // shared_ptr keeps that address valid even if the caller drops its AsyncLoad.
        parser.setProgress(&state->parsed);
        Parsed result;
        result.second = parser.parseSceneFile(sceneFile(state->scene), result.first);
        return result;
    });
    requests_.push_back(std::move(r));
    return AsyncLoad(std::move(state));
}

// Reads only files_ and layers_, which nothing changes after the constructor; calls from other
// threads depend on that.
std::optional<LoadError> SceneManager::parse(const std::string& name, SceneDesc& out) const {
    return SceneParser(files_, layers_).parseSceneFile(sceneFile(name), out);
}

bool SceneManager::loadNow(std::string_view name) {
    auto p = resolve(name);
    if (!p) return false;
    CurrentWorld cw(world_);
    SceneDesc desc;
    auto error = parse(scenes_[*p], desc);
    return activate(scenes_[*p], *p, desc, error);
}

bool SceneManager::loadNow(int position) {
    auto p = resolve(position);
    return p && loadNow(scenes_[*p]);
}

void SceneManager::endOfFrame(World&) {
    // Only the requests made so far: one that a new scene's creation calls make waits for the
    // end of the next frame, so a scene that loads itself cannot loop here.
    for (std::size_t pending = requests_.size(); pending > 0 && !requests_.empty(); --pending) {
        Request& r = requests_.front();
        if (!r.async) {
            SceneDesc desc;
            auto error = parse(r.name, desc);
            // The request is moved out and popped first, so its name and position outlive the
            // queue entry while activate() runs creation calls that may add new requests.
            Request done = std::move(r);
            requests_.pop_front();
            activate(done.name, done.position, desc, error);
            continue;
        }
        if (!r.result) {
            if (waitForBackground_) r.parsing.wait();
            // Returning, rather than going on to the next request, keeps the order: a plain load
            // queued behind this one waits for a later frame too.
            if (r.parsing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
            // A future can be read only once. Storing the result lets later frames skip this block
            // while the load waits for permission to activate.
            r.result = r.parsing.get();
            r.async->parsed.store(1.0f, std::memory_order_relaxed);
        }
        // Only a successful parse waits for allowActivation. A failed one goes straight to
        // activate(), which logs it, so the caller learns of the failure without having to allow
        // anything.
        if (!r.result->second && !r.async->allowActivation) return;
        Request done = std::move(r);
        requests_.pop_front();
        bool ok = activate(done.name, done.position, done.result->first, done.result->second);
        // Set after activate() returns, so creation calls and sceneLoaded listeners still see this
        // load as not done.
        done.async->done = true;
        if (!ok) {
            done.async->failed = true;
            done.async->error = lastError_;
        }
    }
}

bool SceneManager::activate(const std::string& name, int position, const SceneDesc& desc,
                            const std::optional<LoadError>& parseError) {
    auto fail = [&](const LoadError& e) {
        lastError_ = e.text();
        world_.log().write("Scene \"" + name + "\" was not loaded: " + lastError_);
        return false;
    };
    // A parse error returns before anything in the world is touched.
    if (parseError) return fail(*parseError);

    // Takes an id above both the last one used here and the world's current one: with 3 and 5 the
    // new id is 6. lastSceneId_ advances only on success, so a failed build does not use up the
    // id.
    int id = std::max(lastSceneId_, world_.activeScene()) + 1;
    int previous = world_.activeScene();
    // The id is set before building because the search for old roots below tells them from new
    // ones by scene() != id.
    world_.setActiveScene(id);
    world_.beginCreation();
    auto error = SceneBuilder(world_, world_.service<ResourceStore>()).create(desc, nullptr);
    if (error) {
        // The builder has already destroyed what it made. What remains is to restore the previous
        // id and close the beginCreation() bracket, which must happen on this path as well.
        world_.setActiveScene(previous);
        world_.endCreation();
        return fail(*error);
    }
    lastSceneId_ = id;
    // The old scene goes before the new one is created, so its destroy calls see the world as it was.
    std::vector<Ref<GameObject>> old;
    // The old roots are collected first because destroying objects changes the list being walked.
    // They are held as Ref because the destroy calls of one root may remove another, whose get()
    // then gives null.
    for (GameObject* r : world_.roots())
        if (r->scene() != id && !r->survivesSceneLoads()) old.emplace_back(r);
    for (auto& r : old)
        if (GameObject* o = r.get()) world_.destroyImmediate(o);
    // During the creation calls active_ already names the new scene, but isLoaded(id) is false
    // until endCreation() returns.
    active_ = SceneInfo{id, name, position, false};
    world_.endCreation();
    active_.loaded = true;
    world_.notifySceneLoaded(id);
    sceneLoaded.raise(active_);
    return true;
}

SceneManager* Scenes::manager() {
    World* w = World::current();
    SceneManager* m = w ? w->service<SceneManager>() : nullptr;
    if (!m) Log::line("No scene manager in this world: scenes cannot be loaded");
    return m;
}

bool Scenes::load(std::string_view name) {
    SceneManager* m = manager();
    return m && m->load(name);
}

bool Scenes::load(int position) {
    SceneManager* m = manager();
    return m && m->load(position);
}

AsyncLoad Scenes::loadAsync(std::string_view name) {
    SceneManager* m = manager();
    return m ? m->loadAsync(name) : refused(name);
}

AsyncLoad Scenes::loadAsync(int position) {
    SceneManager* m = manager();
    return m ? m->loadAsync(position) : refused("#" + std::to_string(position));
}

// Looks the manager up directly instead of through manager(), so asking for the active scene
// without one logs nothing and gives an empty name with position -1.
const SceneInfo& Scenes::active() {
    static const SceneInfo none;
    World* w = World::current();
    SceneManager* m = w ? w->service<SceneManager>() : nullptr;
    return m ? m->activeScene() : none;
}

}  // namespace mt
