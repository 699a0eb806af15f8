// The input of one world: keys, named axes and buttons, touches, device acceleration.
//
// Everything that happens between two frames — live events fed by a backend or polled from an
// InputSource, and the due events of an input script — is applied in order at the start of the
// next frame (frameStart), so that a whole frame sees one consistent state.
//
// A script timed by physics steps applies each event as soon as the scene has made its steps:
// at a frame start, or between two steps of a frame (holdFixedSteps; the UI's event system then
// hands it on there, so the on-screen controls reach the bike before the next step). A key
// pressed and let go at one step is let go before the next one. A frame key (setFrameKeys: the
// back key, and the keys the game's per-frame work acts on) ends the frame's steps where it
// applies: that work sees it before the physics goes on, so a pause or a bike reset falls
// between the same two steps at any frame length. A recording is timed by steps; a frame key
// pressed live holds the frame's steps the same way while it records, and a release held over
// to the next frame is recorded there, so the recorded ride and its replay take the same steps.
//
// Per-frame rules:
// - A key or touch pressed and released within one frame shows as pressed in that frame and as
//   released in the next, so a quick tap is never lost. The UI, which reads pointerEvents(),
//   still sees the press and the release in the frame they happened in.
// - Axes "Horizontal" (right / left arrows, D / A) and "Vertical" (up / down arrows, W / S) move
//   towards the pressed direction at 3 per second and back to 0 at 3 per second, in unscaled
//   time (they keep working while the game is paused); pressing the opposite direction first
//   snaps the value to 0. Both directions held count as none. A script's axis event overrides
//   the axis with its value until the next axis event for it (a null value hands it back).
// - The button "Jump" is the space key. The back key is escape.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/service.h"
#include "engine/input/input_script.h"
#include "engine/input/tilt_filter.h"
#include "engine/input/key.h"
#include "engine/input/touch.h"
#include "engine/input/touch_index.h"
#include "engine/math/math.h"

namespace mt {

class InputSource;

// A press, move or release of one pointer (touch or mouse), in the order it happened.
struct PointerEvent {
    int pointerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
};

class InputService : public Service {
public:
    InputService();
    ~InputService() override;

    // ---- live input, applied at the next frame start
    void feedKey(Key key, bool down);
    void feedTouch(int id, TouchPhase phase, const Vec2& position);
    void feedAccel(const Vec3& acceleration);
    // Sources are not owned; each is polled at every frame start until removed.
    void addSource(InputSource& source);
    void removeSource(InputSource& source);
    // Polls the sources without starting a frame, and keeps of what they fed only what ends an
    // input (key releases, lifted fingers, tilt): while something covers the game, presses never
    // reach it, and whatever was held when the cover came is let go as usual.
    void pollWhileCovered();

    // ---- scripted input
    // Starts playing; the script's times count from the current unscaled time.
    void play(InputScript script);
    bool scriptDone() const { return next_ >= script_.size(); }
    // Faults found while playing (a tap on no active widget…); a runner fails on any.
    const std::vector<std::string>& scriptErrors() const { return errors_; }
    // Finds the screen point a tap on a scene path aims at; the UI installs it.
    using TapResolver = std::function<std::optional<Vec2>(std::string_view path)>;
    void setTapResolver(TapResolver resolver) { tapResolver_ = std::move(resolver); }

    // ---- recording of the live input, as an input script
    void startRecording();
    void stopRecording() { recording_ = false; }
    bool recording() const { return recording_; }
    const InputScript& recorded() const { return recorded_; }

    // ---- screen size (see screen.h)
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // ---- this frame's state
    bool key(Key k) const { return keys_[idx(k)].held; }
    bool keyDown(Key k) const { return keys_[idx(k)].down; }
    bool keyUp(Key k) const { return keys_[idx(k)].up; }
    // Unknown names read as 0 / false and are logged once.
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    const std::vector<Touch>& touches() const { return touches_; }
    const Vec3& acceleration() const { return accel_; }
    // The tilt steering, filtered once per physics step (tilt_filter.h); calibrate() takes the
    // way the device is held now as straight ahead.
    const TiltFilter& tilt() const { return tilt_; }
    void calibrateTilt() { tilt_.calibrate(); }
    // A gamepad gave the last live input (a source says so; see sdl_gamepad.h).
    bool gamepadInUse() const { return gamepadInUse_; }
    void setGamepadInUse(bool u) { gamepadInUse_ = u; }
    bool backKeyDown() const { return keyDown(Key::Escape); }
    const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
    // Logs "Input Key named: <name> is unknown" once per name.
    void reportUnknownKey(std::string_view name) const;

    // Brings the state up to this frame; runs once per frame, later calls in it do nothing.
    void frameStart(World& world) override;
    // Before a step: applies the stepped events that are due now, and holds the frame's steps
    // once input reached the frame (at its start, or now).
    bool holdFixedSteps(World& world) override;
    // The keys whose presses the per-frame work acts on (the back key by default).
    void setFrameKeys(std::vector<Key> keys) { frameKeys_ = std::move(keys); }
    // True once after a step's events were applied between steps: the pointer events and keys of
    // the frame then hold just those, for the UI to hand on.
    bool takeStepDispatch();
    // A script timed by steps: keys pressed and let go at one step, their press handed on, are
    // let go now, before the next step. True when there were any (their releases to hand on).
    bool releaseHeldOverKeys();
    void fixedStep(World&, float dt) override;
    void sceneLoaded(World&, int) override;
    // The steps the present scene has made, and the scenes entered since the service began.
    long long sceneSteps() const { return steps_; }
    int scenesEntered() const { return scenes_; }

private:
    struct KeyState {
        bool held = false, down = false, up = false;
        bool pressedThisFrame = false, releaseNextFrame = false;
    };
    struct AxisState {
        std::string name;
        Key positive, negative, altPositive, altNegative;
        float value = 0;
        float raw = 0;
        std::optional<float> override;
    };
    struct ButtonState {
        std::string name;
        std::vector<Key> keys;
    };
    struct TouchState {
        Vec2 previous{0, 0};
        bool beganThisFrame = false;
        std::optional<TouchPhase> endNextFrame;
    };
    struct LiveEvent {
        enum class Kind { Key, Touch, Accel } kind;
        Key key;
        bool down;
        int id;
        TouchPhase phase;
        Vec2 pos;
        Vec3 accel;
    };

    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    void beginFrame();
    // False when a release is held over to the next frame (the key was pressed in this one).
    bool applyKey(Key k, bool down);
    void applyTouch(int id, TouchPhase phase, const Vec2& pos);
    void applyScriptEvent(const InputScriptEvent& e);
    // Applies the stepped events due now (at a frame start, also those waiting for their "after").
    bool applyDueSteppedEvents(bool frameStart);
    void updateAxes(float dt);
    const AxisState* findAxis(std::string_view name) const;
    const ButtonState* findButton(std::string_view name) const;
    void warnOnce(std::string line) const;
    int freeTouchId();
    void indexTouches();

    KeyState keys_[kKeyCount];
    std::vector<AxisState> axes_;
    std::vector<ButtonState> buttons_;
    std::vector<Touch> touches_;
    std::vector<TouchState> touchStates_;  // parallel to touches_
    // Finger id → index in touches_ of every touch not yet ended or cancelled: a frame with
    // thousands of touches must not search the list for each of them.
    TouchIndex activeTouches_;
    int freeIdFrom_ = 0;  // no id below this is free within the frame
    std::vector<PointerEvent> pointerEvents_;
    Vec3 accel_{0, 0, 0};

    std::vector<LiveEvent> live_;
    std::vector<LiveEvent> applying_;
    std::vector<InputSource*> sources_;

    std::vector<InputScriptEvent> script_;  // sorted by time, file order kept within a time
    std::size_t next_ = 0;
    double scriptStart_ = 0;
    bool scriptByStep_ = false;
    int scriptScene_ = 0;     // scenes_ when the script started
    int recordScene_ = 0;     // scenes_ when the recording started
    long long steps_ = 0;     // steps made by the present scene
    int scenes_ = 0;          // scenes entered since the service began
    double stepAt_ = 0;       // unscaled time of the frame of the last step (or scene start)
    // Input reached the game this frame in a way that holds its steps; events applied between
    // steps wait for the UI's hand-on.
    bool holding_ = false;
    bool dispatchPending_ = false;
    std::vector<Key> frameKeys_{Key::Escape};
    bool appliedFrameKey_ = false;  // since the last frame start or step
    std::vector<std::string> errors_;
    TapResolver tapResolver_;

    TiltFilter tilt_;
    bool gamepadInUse_ = false;
    InputScript recorded_;
    bool recording_ = false;
    double recordStart_ = 0;

    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    long long frame_ = -1;
    double now_ = 0;  // unscaled time of the current frame
    mutable std::vector<std::string> warned_;
};

}  // namespace mt
