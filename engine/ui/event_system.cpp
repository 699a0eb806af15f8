#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace mt {

namespace {
template <class H>
H* handlerIn(Component& c) {
    auto* h = componentCast<H>(&c);
    return h && c.isActiveAndEnabled() ? h : nullptr;
}

// The nearest object up from `from` with an active, enabled handler of kind H.
template <class H>
GameObject* handlerObject(GameObject* from) {
    for (GameObject* o = from; o;) {
        for (auto& c : o->components())
            if (handlerIn<H>(*c)) return o;
        Transform* p = o->transform().parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return nullptr;
}

// Every active, enabled handler of kind H on the object; handlers may add components or destroy
// things, so the list is walked by index and the object re-checked.
template <class H, class F>
void execute(const Ref<GameObject>& target, F&& f) {
    for (std::size_t i = 0; GameObject* o = target.get(); ++i) {
        if (i >= o->components().size()) break;
        if (H* h = handlerIn<H>(*o->components()[i])) f(*h);
    }
}

void walk(const GameObject& o, const Vec2& p, int sortingOrder, bool underCanvas, int& order,
          std::vector<GameObject*>& hits, std::vector<std::pair<int, int>>& keys) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    if (const Canvas* c = o.getComponent<Canvas>()) {
        if (!c->isActiveAndEnabled()) return;
        if (!underCanvas || c->overrideSorting) sortingOrder = c->sortingOrder;
        underCanvas = true;
    }
    int mine = order++;
    if (underCanvas) {
        for (const auto& component : o.components()) {
            const Graphic* g = componentCast<Graphic>(component.get());
            if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
            if (!screenRectOf(o).contains(p)) break;
            hits.push_back(const_cast<GameObject*>(&o));
            keys.emplace_back(sortingOrder, mine);
            break;
        }
    }
    for (Transform* child : o.transform().children()) walk(child->gameObject(), p, sortingOrder, underCanvas, order, hits, keys);
}
}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {
    registerUiTypes();
    input_ = world.service<InputService>();
    if (!input_) input_ = &world.addService<InputService>();
    input_->setTapResolver([this](std::string_view path) { return widgetCenter(path); });
    pointers_.reserve(16);
    keyPresses_.reserve(16);
    // The scratch of a tap's hit test, made room for here so that the first taps of a level do not
    // reach the heap: outermost canvases with their hierarchy keys, and the graphics hit.
    tops_.resize(16);
    for (auto& top : tops_) top.first.reserve(16);
    hitObjects_.reserve(64);
    hitKeys_.reserve(64);
    hits_.reserve(64);
    // Triggers and canvases made before the service.
    for (EventTrigger* t : world.findObjectsOfType<EventTrigger>(true)) addKeyTrigger(*t);
    for (Canvas* c : world.findObjectsOfType<Canvas>(true)) addCanvas(*c);
}

void EventSystem::addKeyTrigger(EventTrigger& t) {
    if (std::find(keyTriggers_.begin(), keyTriggers_.end(), &t) != keyTriggers_.end()) return;
    keyTriggers_.push_back(&t);
    keyScratch_.reserve(keyTriggers_.size());  // room for a key press's copy of the list, made now
    keyTriggersSorted_ = false;
}

void EventSystem::removeKeyTrigger(EventTrigger& t) { std::erase(keyTriggers_, &t); }

EventSystem::~EventSystem() {
    if (world_.service<InputService>() == input_) input_->setTapResolver({});
}

void EventSystem::addCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void EventSystem::removeCanvas(Canvas& c) { std::erase(canvases_, &c); }

void EventSystem::collectHits(const Vec2& p, std::vector<Hit>& out) const {
    // Only graphics under a canvas are hit targets: the walk starts at the outermost canvases,
    // taken in hierarchy order (the roots in the order they were made, then sibling order).
    topCount_ = 0;
    for (Canvas* c : canvases_) {
        const GameObject& o = c->gameObject();
        if (o.destroyed() || !o.activeInHierarchy() || o.getComponent<Canvas>() != c) continue;
        bool nested = false;
        for (const Transform* t = o.transform().parent(); t && !nested; t = t->parent())
            nested = t->gameObject().getComponent<Canvas>() != nullptr;
        if (nested) continue;
        if (topCount_ == tops_.size()) tops_.emplace_back();
        auto& [key, object] = tops_[topCount_++];
        key.clear();
        const Transform* t = &o.transform();
        for (; t->parent(); t = t->parent()) key.push_back(static_cast<std::uint64_t>(t->siblingIndex()));
        key.push_back(t->gameObject().serial());
        std::reverse(key.begin(), key.end());
        object = const_cast<GameObject*>(&o);
    }
    std::sort(tops_.begin(), tops_.begin() + static_cast<std::ptrdiff_t>(topCount_),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GameObject*>& objects = hitObjects_;
    std::vector<std::pair<int, int>>& keys = hitKeys_;
    objects.clear();
    keys.clear();
    int order = 0;
    for (std::size_t i = 0; i < topCount_; ++i) walk(*tops_[i].second, p, 0, false, order, objects, keys);
    out.clear();
    for (std::size_t i = 0; i < objects.size(); ++i) out.push_back({objects[i], keys[i].first, keys[i].second});
    std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.order > b.order;
    });
}

GameObject* EventSystem::raycast(const Vec2& p) const {
    collectHits(p, hits_);
    return hits_.empty() ? nullptr : hits_.front().object;
}

std::vector<GameObject*> EventSystem::raycastAll(const Vec2& p) const {
    std::vector<Hit> hits;
    collectHits(p, hits);
    std::vector<GameObject*> out;
    for (const Hit& h : hits) out.push_back(h.object);
    return out;
}

std::optional<Vec2> EventSystem::widgetCenter(std::string_view path) const {
    GameObject* o = world_.find(path);
    if (!o) return std::nullopt;
    for (Transform* t = &o->transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) {
            if (!c->isActiveAndEnabled()) return std::nullopt;
            // Only the root canvas decides whether it is drawn at all; nested ones keep looking.
            if (c->isRootCanvas()) return screenRectOf(*o).center();
        }
    return std::nullopt;
}

bool EventSystem::isPointerPressing(int id) const {
    const std::size_t* at = pointerAt_.find(id);
    return at && pointers_[*at].press;
}

void EventSystem::frameStart(World& world) {
    input_->frameStart(world);
    for (const PointerEvent& e : input_->pointerEvents()) handle(e);
    handleKeys();
}

bool EventSystem::holdFixedSteps(World&) {
    if (input_->takeStepDispatch()) {
        for (const PointerEvent& e : input_->pointerEvents()) handle(e);
        handleKeys();
    }
    // A key pressed and let go at one step: its control has been pressed, and is let go before
    // the step, as the script means.
    if (input_->releaseHeldOverKeys()) handleKeys(false);
    return false;
}

EventSystem::PointerState* EventSystem::pointer(int id) {
    const std::size_t* at = pointerAt_.find(id);
    return at ? &pointers_[*at] : nullptr;
}

void EventSystem::dropPointer(int id) {
    const std::size_t* at = pointerAt_.find(id);
    if (!at) return;
    // The last pointer takes the place of the one that goes.
    const std::size_t i = *at;
    pointerAt_.erase(id);
    if (i + 1 != pointers_.size()) {
        pointers_[i] = std::move(pointers_.back());
        pointerAt_.set(pointers_[i].id, i);
    }
    pointers_.pop_back();
}

void EventSystem::handle(const PointerEvent& e) {
    PointerEventData data;
    data.pointerId = e.pointerId;
    data.position = e.position;
    data.hit = raycast(e.position);

    if (e.phase == TouchPhase::Began) {
        dropPointer(e.pointerId);
        GameObject* hit = data.hit.get();
        data.pressPosition = e.position;
        Ref<GameObject> down = handlerObject<PointerDownHandler>(hit);
        data.pointerPress = down;
        execute<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(data); });
        PointerState s;
        s.id = e.pointerId;
        s.press = down ? down : Ref<GameObject>(handlerObject<PointerClickHandler>(hit));
        s.drag = handlerObject<DragHandler>(hit);
        s.pressPosition = s.last = e.position;
        if (PointerState* was = pointer(e.pointerId)) {
            *was = std::move(s);
        } else {
            pointerAt_.set(e.pointerId, pointers_.size());
            pointers_.push_back(std::move(s));
        }
        return;
    }
    PointerState* state = pointer(e.pointerId);
    if (!state) return;
    data.pressPosition = state->pressPosition;
    data.delta = e.position - state->last;
    data.pointerPress = state->press;
    state->last = e.position;
    if (e.phase == TouchPhase::Moved) {
        Ref<GameObject> drag = state->drag;
        execute<DragHandler>(drag, [&](DragHandler& h) { h.onDrag(data); });
        return;
    }
    // Ended or canceled: the state goes before any handler runs, handlers may press anew.
    PointerState done = std::move(*state);
    dropPointer(e.pointerId);
    execute<PointerUpHandler>(done.press, [&](PointerUpHandler& h) { h.onPointerUp(data); });
    if (e.phase == TouchPhase::Ended && done.press && handlerObject<PointerClickHandler>(data.hit.get()) == done.press.get())
        execute<PointerClickHandler>(done.press, [&](PointerClickHandler& h) { h.onPointerClick(data); });
}

void EventSystem::handleKeys(bool presses) {
    // Releases first, so a key released and pressed again in one frame ends up pressed.
    for (std::size_t i = 0; i < keyPresses_.size();) {
        KeyPress& k = keyPresses_[i];
        EventTrigger* t = k.trigger.get();
        if (t && !input_->keyUp(k.key)) {
            ++i;
            continue;
        }
        KeyPress done = std::move(k);
        keyPresses_.erase(keyPresses_.begin() + static_cast<std::ptrdiff_t>(i));
        if (t && t->isActiveAndEnabled()) {
            PointerEventData data;
            data.pointerId = -1;
            data.pointerPress = &t->gameObject();
            t->onPointerUp(data);
        }
    }
    if (!presses) return;
    bool anyDown = false;
    for (int k = 1; k < kKeyCount && !anyDown; ++k) anyDown = input_->keyDown(static_cast<Key>(k));
    if (!anyDown) return;
    // In the order of the objects' creation, as a search of the world would find them.
    if (!keyTriggersSorted_) {
        // Serials are unique, so a plain sort gives the same order without a stable sort's buffer.
        std::sort(keyTriggers_.begin(), keyTriggers_.end(), [](const EventTrigger* a, const EventTrigger* b) {
            return a->gameObject().serial() < b->gameObject().serial();
        });
        keyTriggersSorted_ = true;
    }
    // Handlers may make or end triggers: the ones of this moment are pressed.
    keyScratch_.assign(keyTriggers_.begin(), keyTriggers_.end());
    for (const Ref<EventTrigger>& ref : keyScratch_) {
        EventTrigger* t = ref.get();
        if (!t || t->destroyed() || t->gameObject().destroyed() || !t->gameObject().activeInHierarchy()) continue;
        for (const std::string& name : t->keys) {
            auto key = keyFromName(name);
            if (!key) input_->reportUnknownKey(name);
            if (!key || !input_->keyDown(*key) || !t->isActiveAndEnabled()) continue;
            PointerEventData data;
            data.pointerId = -1;
            data.pointerPress = &t->gameObject();
            keyPresses_.push_back({t, *key});
            t->onPointerDown(data);
        }
    }
    keyScratch_.clear();
}

}  // namespace mt
