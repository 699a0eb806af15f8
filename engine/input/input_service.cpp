/*
 * Feed calls only queue live input; frameStart polls the sources, lets beginFrame clear the
 * one-frame flags, then applies due script events, queued live events, touch deltas and axes, in
 * that order. Under a script timed by steps, holdFixedSteps also applies events between physics
 * steps, takeStepDispatch reports them for handing on, and releaseHeldOverKeys finishes quick key
 * taps. Script and live events share applyKey and applyTouch, so both follow the same press and
 * release rules. Playback by steps and recording measure against the same clock: scenes_, steps_
 * and stepAt_.
 */
#include "engine/input/input_service.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_source.h"

namespace mt {

namespace {
constexpr float kAxisSensitivity = 3.0f;  // per second towards the pressed direction
constexpr float kAxisGravity = 3.0f;      // per second back to 0
// Frame times are sums of float steps: an event at t = 1.0 must not miss the frame at 0.9999999.
constexpr double kTimeSlack = 1e-6;

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

InputService::InputService() {
    // The values follow AxisState's field order: positive, negative, altPositive, altNegative,
    // value, raw, override.
    axes_.push_back({"Horizontal", Key::Right, Key::Left, Key::D, Key::A, 0, 0, std::nullopt});
    axes_.push_back({"Vertical", Key::Up, Key::Down, Key::W, Key::S, 0, 0, std::nullopt});
    buttons_.push_back({"Jump", {Key::Space}});
    touches_.reserve(10);
    touchStates_.reserve(10);
    pointerEvents_.reserve(16);
    live_.reserve(64);
    applying_.reserve(64);
}

InputService::~InputService() = default;

// ---------------------------------------------------------------- feeding

void InputService::feedKey(Key key, bool down) {
    // applyKey indexes keys_ by the enum value without a check, so values that are no key stop
    // here.
    if (key == Key::None || key == Key::Count) return;
    LiveEvent e{};
    e.kind = LiveEvent::Kind::Key;
    e.key = key;
    e.down = down;
    live_.push_back(e);
}

void InputService::feedTouch(int id, TouchPhase phase, const Vec2& position) {
    // applyTouch takes a phase that is neither Began nor Moved as the end of the touch, so a
    // Stationary event let through would lift the finger.
    if (phase == TouchPhase::Stationary) return;
    LiveEvent e{};
    e.kind = LiveEvent::Kind::Touch;
    e.id = id;
    e.phase = phase;
    e.pos = position;
    live_.push_back(e);
}

void InputService::feedAccel(const Vec3& acceleration) {
    LiveEvent e{};
    e.kind = LiveEvent::Kind::Accel;
    e.accel = acceleration;
    live_.push_back(e);
}

void InputService::addSource(InputSource& source) {
    // A source listed twice would be polled twice in a frame.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void InputService::removeSource(InputSource& source) { std::erase(sources_, &source); }

void InputService::play(InputScript script) {
    // Must be read before the events are moved out, since byStep() looks at the first of them.
    scriptByStep_ = script.byStep();
    script_ = std::move(script.events);
    // The sort must be stable: a press and a release given the same time have to apply in file
    // order. Scene is compared first because step counts restart in each scene.
    if (scriptByStep_)
        std::stable_sort(script_.begin(), script_.end(), [](const InputScriptEvent& a, const InputScriptEvent& b) {
            if (a.scene != b.scene) return a.scene < b.scene;
            if (a.step != b.step) return a.step < b.step;
            return a.after < b.after;
        });
    else
        std::stable_sort(script_.begin(), script_.end(),
                         [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.t < b.t; });
    next_ = 0;
    // Event times are relative to the last frame start, and scene numbers to the scene the script
    // starts in. Both are fixed here, so playing a second script begins its own count.
    scriptStart_ = now_;
    scriptScene_ = scenes_;
    errors_.clear();
}

void InputService::startRecording() {
    recorded_.events.clear();
    recordStart_ = now_;
    recordScene_ = scenes_;
    recording_ = true;
}

// ---------------------------------------------------------------- steps

void InputService::sceneLoaded(World&, int) {
    // Moving stepAt_ along with the reset makes "after" at step 0 count from the scene's start.
    ++scenes_;
    steps_ = 0;
    stepAt_ = now_;
}

void InputService::fixedStep(World&, float dt) {
    // The filter advances by the step's dt and sees the acceleration last applied, however many
    // steps a frame has.
    tilt_.update(accel_.x, dt);
    ++steps_;
    stepAt_ = now_;
}

bool InputService::holdFixedSteps(World&) {
    // A hold lasts until the next frameStart clears it. Without a script timed by steps nothing is
    // applied here, and a hold set by a recording is just passed on.
    if (holding_ || !scriptByStep_) return holding_;
    // What the UI already had of this frame was handed on at its start: from here on the pointer
    // events and the keys' presses and releases are those of this step.
    const std::size_t before = pointerEvents_.size();
    // Clearing the flags below is provisional: if nothing turns out to be due, the frame's own
    // presses and releases are put back from this copy.
    KeyState saved[kKeyCount];
    std::copy(std::begin(keys_), std::end(keys_), saved);
    bool any = false;
    for (KeyState& k : keys_) {
        k.down = k.up = false;
        // Pressed and let go at one step: the press was heard, the release comes before the next.
        if (k.releaseNextFrame) {
            k.releaseNextFrame = k.held = false;
            k.up = any = true;
        }
    }
    appliedFrameKey_ = false;
    // The call stands left of || so that it runs even when a key release has already set any.
    any = applyDueSteppedEvents(false) || any;
    if (any) {
        // With 2 events from before and a tap that adds 2 now, the first 2 go and the tap's press
        // and release stay.
        pointerEvents_.erase(pointerEvents_.begin(), pointerEvents_.begin() + static_cast<std::ptrdiff_t>(before));
        dispatchPending_ = true;
        // Only a frame key stops the remaining steps; after other events the physics goes on once
        // they are handed on.
        holding_ = appliedFrameKey_;
    } else {
        // No held-over release was found and no event applied, so restoring undoes nothing but the
        // cleared flags.
        std::copy(std::begin(saved), std::end(saved), keys_);
    }
    return holding_;
}

bool InputService::releaseHeldOverKeys() {
    if (!scriptByStep_) return false;
    bool any = false;
    for (KeyState& k : keys_)
        if (k.releaseNextFrame) {
            k.releaseNextFrame = k.held = false;
            k.up = any = true;
        }
    return any;
}

bool InputService::takeStepDispatch() {
    // Read and cleared together, so one batch of events is not handed on twice.
    const bool pending = dispatchPending_;
    dispatchPending_ = false;
    return pending;
}

bool InputService::applyDueSteppedEvents(bool frameStart) {
    constexpr double kAfterSlack = 1e-6;
    bool any = false;
    double frameKeyAfter = 0;
    while (next_ < script_.size()) {
        const InputScriptEvent& e = script_[next_];
        const int scene = scriptScene_ + e.scene;
        // With scriptScene_ at 2, an event of scene 1 waits until scenes_ is 3. An event whose
        // scene or step has already gone by does not wait here; it is applied late, not dropped,
        // so it cannot block those behind it.
        if (scene > scenes_ || (scene == scenes_ && e.step > steps_)) break;
        // Between steps every event of this step goes; at a frame start, those whose time stood
        // still long enough (a tap on a pause panel three seconds after the pause).
        if (scene == scenes_ && e.step == steps_ && frameStart && e.after > 0 && now_ - stepAt_ + kAfterSlack < e.after)
            break;
        // After a frame key, what came later than it waits for the frame's own work (the pause
        // it makes) to have run: the next frame start at the earliest.
        if (appliedFrameKey_ && e.after > frameKeyAfter + kAfterSlack) break;
        // Only the first frame key of this pass sets the mark. If its "after" is 2.5, other events
        // at 2.5 still go in the same pass, while one at 3.0 waits.
        const bool wasFrameKey = appliedFrameKey_;
        applyScriptEvent(script_[next_++]);
        if (appliedFrameKey_ && !wasFrameKey) frameKeyAfter = e.after;
        any = true;
    }
    return any;
}

void InputService::setScreenSize(int width, int height) {
    // A size of 0 or less is stored as 1, so neither dimension ever reads as zero.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

// ---------------------------------------------------------------- the frame

void InputService::pollWhileCovered() {
    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->poll(*this);
    // The endings stay queued for the next frameStart. One for a key or finger that is not down
    // does no harm there, because applyKey and applyTouch ignore it.
    std::erase_if(live_, [](const LiveEvent& e) {
        switch (e.kind) {
            case LiveEvent::Kind::Key: return e.down;
            case LiveEvent::Kind::Touch: return e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved;
            case LiveEvent::Kind::Accel: return false;
        }
        return false;
    });
}

void InputService::frameStart(World& world) {
    const TimeState& t = world.time();
    // frame_ starts at -1, so frame 0 is not mistaken for one already handled.
    if (t.frameCount == frame_) return;
    frame_ = t.frameCount;
    // Set before anything is applied, because due times and recorded "after" values are computed
    // from it.
    now_ = t.unscaledTime;

    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->poll(*this);
    // Has to come before any event is applied, or it would wipe the presses of this very frame.
    beginFrame();
    holding_ = false;
    dispatchPending_ = false;
    appliedFrameKey_ = false;
    if (scriptByStep_) {
        applyDueSteppedEvents(true);
        holding_ = appliedFrameKey_;
    } else {
        // A script started at 2.0 applies its event at t = 1.0 in the first frame that reaches
        // 3.0. Several overdue events go in one frame, in order.
        while (next_ < script_.size() && scriptStart_ + script_[next_].t <= now_ + kTimeSlack)
            applyScriptEvent(script_[next_++]);
    }

    // Swapped out first: a handler of an applied event may feed more, for the next frame.
    applying_.swap(live_);
    for (const LiveEvent& e : applying_) {
        InputScriptEvent rec;
        // Events are stamped with the steps already made, which is the count at which playback
        // finds them due.
        rec.step = steps_;
        rec.scene = scenes_ - recordScene_;
        rec.after = now_ - stepAt_;
        bool keep = true;
        switch (e.kind) {
            case LiveEvent::Kind::Key:
                // A release held over to the next frame is recorded when it takes effect there.
                keep = applyKey(e.key, e.down);
                rec.kind = InputScriptEvent::Kind::Key;
                rec.key = e.key;
                rec.down = e.down;
                break;
            case LiveEvent::Kind::Touch:
                applyTouch(e.id, e.phase, e.pos);
                rec.kind = InputScriptEvent::Kind::Touch;
                rec.touch = e.id;
                rec.phase = e.phase;
                rec.pos = e.pos;
                break;
            case LiveEvent::Kind::Accel:
                accel_ = e.accel;
                rec.kind = InputScriptEvent::Kind::Accel;
                rec.accel = e.accel;
                break;
        }
        if (recording_ && keep) recorded_.events.push_back(std::move(rec));
    }
    // clear() keeps the capacity, so the two vectors swap roles each frame without allocating
    // anew.
    applying_.clear();
    // A frame key pressed live while the ride is recorded reaches this frame's work before any
    // step, as its replay's will.
    if (recording_ && appliedFrameKey_) holding_ = true;

    // beginFrame stored the previous position, so several moves in one frame make one delta: x
    // going 10, 15, 25 gives 15.
    for (std::size_t i = 0; i < touches_.size(); ++i)
        touches_[i].deltaPosition =
            touchStates_[i].beganThisFrame ? Vec2(0, 0) : touches_[i].position - touchStates_[i].previous;
    // Comes last because it reads the held keys and overrides that the events above have set.
    updateAxes(t.unscaledDeltaTime);
}

void InputService::beginFrame() {
    for (int i = 0; i < kKeyCount; ++i) {
        KeyState& k = keys_[i];
        k.down = k.up = k.pressedThisFrame = false;
        if (k.releaseNextFrame) {
            k.releaseNextFrame = false;
            k.held = false;
            k.up = true;
            if (recording_) {
                InputScriptEvent rec;
                // The release carries the count reached by now: a key tapped at step 10 in a frame
                // that then made 2 steps is recorded as let go at step 12.
                rec.step = steps_;
                rec.scene = scenes_ - recordScene_;
                rec.after = now_ - stepAt_;
                rec.kind = InputScriptEvent::Kind::Key;
                rec.key = static_cast<Key>(i);
                rec.down = false;
                recorded_.events.push_back(std::move(rec));
            }
        }
    }
    // Ended touches leave the list in one pass, the others keep their order.
    std::size_t kept = 0;
    bool changed = false;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        TouchPhase p = touches_[i].phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
            changed = true;
            continue;
        }
        if (kept != i) {
            touches_[kept] = touches_[i];
            touchStates_[kept] = touchStates_[i];
        }
        TouchState& s = touchStates_[kept];
        s.previous = touches_[kept].position;
        s.beganThisFrame = false;
        // A touch that began and ended in one frame showed Began there; it shows its end phase for
        // this frame and leaves the list at the next beginFrame.
        touches_[kept].phase = s.endNextFrame ? *s.endNextFrame : TouchPhase::Stationary;
        changed = changed || s.endNextFrame.has_value();
        s.endNextFrame.reset();
        ++kept;
    }
    touches_.resize(kept);
    touchStates_.resize(kept);
    // Removals shift positions and a delayed end makes a touch inactive; either way the index has
    // to be rebuilt.
    if (changed) indexTouches();
    freeIdFrom_ = 0;
    pointerEvents_.clear();
}

bool InputService::applyKey(Key k, bool down) {
    KeyState& s = keys_[idx(k)];
    // Set for any event of a frame key, a release or a repeated press included, before the key's
    // state is looked at.
    if (std::find(frameKeys_.begin(), frameKeys_.end(), k) != frameKeys_.end()) appliedFrameKey_ = true;
    if (down) {
        // A press after a release in the same frame cancels the pending release, so the key simply
        // stays held and no second press shows.
        s.releaseNextFrame = false;
        if (s.held) return true;
        s.held = s.down = s.pressedThisFrame = true;
    } else if (s.held) {
        if (s.pressedThisFrame) {
            s.releaseNextFrame = true;
            return false;
        }
        s.held = false;
        s.up = true;
    }
    return true;
}

void InputService::indexTouches() {
    activeTouches_.clear();
    // Ended touches are still listed for this frame but left out here, so a new touch may use the
    // same finger id beside them.
    for (std::size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].phase != TouchPhase::Ended && touches_[i].phase != TouchPhase::Canceled)
            activeTouches_.set(touches_[i].fingerId, i);
}

void InputService::applyTouch(int id, TouchPhase phase, const Vec2& pos) {
    const std::size_t* at = activeTouches_.find(id);
    const bool found = at != nullptr;
    const std::size_t i = found ? *at : touches_.size();
    // A touch whose end is pending is still in the index but counts as lifted: further moves are
    // ignored and a new press restarts it.
    bool active = found && !touchStates_[i].endNextFrame;
    if (phase == TouchPhase::Began && !active) {
        if (found) {  // released earlier in this frame and pressed again: a new touch in its place
            touches_[i] = {id, TouchPhase::Began, pos, {0, 0}};
            touchStates_[i] = {pos, true, std::nullopt};
        } else {
            activeTouches_.set(id, touches_.size());
            touches_.push_back({id, TouchPhase::Began, pos, {0, 0}});
            touchStates_.push_back({pos, true, std::nullopt});
        }
        pointerEvents_.push_back({id, TouchPhase::Began, pos});
        return;
    }
    if (!active) return;  // a move or release of a finger that is not down
    Touch& t = touches_[i];
    TouchState& s = touchStates_[i];
    // The final position is stored for an ending touch too, so its last delta is right.
    t.position = pos;
    if (phase == TouchPhase::Began) phase = TouchPhase::Moved;  // pressed twice: treat as a move
    pointerEvents_.push_back({id, phase, pos});
    if (phase == TouchPhase::Moved) {
        // A touch keeps showing Began for its whole first frame, even if it has already moved.
        if (!s.beganThisFrame) t.phase = TouchPhase::Moved;
    } else if (s.beganThisFrame) {
        s.endNextFrame = phase;
    } else {
        t.phase = phase;
        // Dropped from the index at once, though the ended entry stays listed until the next
        // beginFrame. The id is free again, so the search start moves back to it.
        activeTouches_.erase(id);
        freeIdFrom_ = std::min(freeIdFrom_, std::max(id, 0));
    }
}

int InputService::freeTouchId() {
    // A tap made this frame keeps its id in the index until the next frame, so two taps in one
    // frame get different ids, 0 and 1 when no other finger is down.
    int id = freeIdFrom_;
    while (activeTouches_.contains(id)) ++id;
    freeIdFrom_ = id + 1;
    return id;
}

void InputService::applyScriptEvent(const InputScriptEvent& e) {
    switch (e.kind) {
        case InputScriptEvent::Kind::Key: applyKey(e.key, e.down); break;
        case InputScriptEvent::Kind::Axis: {
            auto it = std::find_if(axes_.begin(), axes_.end(), [&](const AxisState& a) { return a.name == e.name; });
            // A fault is logged and kept for scriptErrors(), and the script plays on.
            if (it == axes_.end()) {
                std::string line = "Input script: axis \"" + logSafe(e.name) + "\" is not set up";
                Log::line(line);
                errors_.push_back(std::move(line));
            } else {
                it->override = e.value;
            }
            break;
        }
        case InputScriptEvent::Kind::Accel: accel_ = e.accel; break;
        case InputScriptEvent::Kind::Touch: applyTouch(e.touch, e.phase, e.pos); break;
        case InputScriptEvent::Kind::Tap: {
            std::optional<Vec2> at = tapResolver_ ? tapResolver_(e.name) : std::nullopt;
            if (!at) {
                std::string line = "Input script: tap on \"" + logSafe(e.name) + "\" names no active widget";
                Log::line(line);
                errors_.push_back(std::move(line));
                break;
            }
            int id = freeTouchId();
            // Both halves reach pointerEvents in this frame at the same point, while touches()
            // shows Began now and Ended in the next frame.
            applyTouch(id, TouchPhase::Began, *at);
            applyTouch(id, TouchPhase::Ended, *at);
            break;
        }
    }
}

void InputService::updateAxes(float dt) {
    for (AxisState& a : axes_) {
        // An override takes effect at once, without easing. When it is handed back, the value
        // eases on from where the override left it.
        if (a.override) {
            a.value = a.raw = clamp(*a.override, -1, 1);
            continue;
        }
        bool pos = key(a.positive) || key(a.altPositive);
        bool neg = key(a.negative) || key(a.altNegative);
        a.raw = static_cast<float>(pos) - static_cast<float>(neg);
        if (a.raw != 0) {
            // With the value at 0.6 and the negative key pressed, it drops to 0 and then, in a
            // frame of 1/60 s, moves to -0.05.
            if (sign(a.value) == -a.raw) a.value = 0;
            a.value = moveTowards(a.value, a.raw, kAxisSensitivity * dt);
        } else {
            a.value = moveTowards(a.value, 0, kAxisGravity * dt);
        }
    }
}

// ---------------------------------------------------------------- reads

const InputService::AxisState* InputService::findAxis(std::string_view name) const {
    for (const AxisState& a : axes_)
        if (a.name == name) return &a;
    warnOnce("Input Axis " + std::string(name) + " is not setup.");
    return nullptr;
}

const InputService::ButtonState* InputService::findButton(std::string_view name) const {
    for (const ButtonState& b : buttons_)
        if (b.name == name) return &b;
    warnOnce("Input Button " + std::string(name) + " is not setup.");
    return nullptr;
}

float InputService::axis(std::string_view name) const {
    const AxisState* a = findAxis(name);
    return a ? a->value : 0.0f;
}

float InputService::axisRaw(std::string_view name) const {
    const AxisState* a = findAxis(name);
    return a ? a->raw : 0.0f;
}

bool InputService::button(std::string_view name) const {
    const ButtonState* b = findButton(name);
    // One held key of the button's list is enough.
    return b && std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return key(k); });
}

bool InputService::buttonDown(std::string_view name) const {
    const ButtonState* b = findButton(name);
    return b && std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return keyDown(k); });
}

bool InputService::buttonUp(std::string_view name) const {
    const ButtonState* b = findButton(name);
    return b && std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return keyUp(k); });
}

void InputService::reportUnknownKey(std::string_view name) const {
    warnOnce("Input Key named: " + std::string(name) + " is unknown");
}

void InputService::warnOnce(std::string line) const {
    if (std::find(warned_.begin(), warned_.end(), line) != warned_.end()) return;
    // Logged before the line is moved into warned_, which is mutable so that the const reads can
    // note what was reported.
    Log::line(line);
    warned_.push_back(std::move(line));
}

}  // namespace mt
