// Engine services plug into the fixed moments of a frame (input, physics, rendering, storage…).
#pragma once

namespace mt {

class World;

class Service {
public:
    virtual ~Service() = default;
    // 1: before anything else in the frame (input, host callbacks).
    virtual void frameStart(World&) {}
    // 3: before each fixed step; true ends the frame's steps there, the rest are owed to the next
    // frames (input that the per-frame work must see before the physics goes on).
    virtual bool holdFixedSteps(World&) { return false; }
    // 3: once per fixed step, after the components' fixed updates (physics and its events).
    virtual void fixedStep(World&, float /*dt*/) {}
    // 6: rendering.
    virtual void render(World&) {}
    // 7: after end-of-frame routines and deferred destruction (storage commits, scene loads).
    virtual void endOfFrame(World&) {}
    // After the objects of a newly loaded scene have been created.
    virtual void sceneLoaded(World&, int /*scene*/) {}
    // An object is about to be destroyed (its components still exist).
    virtual void objectDestroyed(World&, class GameObject&) {}
};

}  // namespace mt
