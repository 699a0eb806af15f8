// Making objects at run time: instances of prefabs and copies of existing hierarchies. In both,
// all objects made get their creation calls together, after every field is set.
#pragma once

namespace mt {

class GameObject;
class Transform;
class World;
struct Prefab;

// An instance of a prefab under `parent` (a root object when null). Null, with one log line,
// when one of its fields cannot be set (a resource that is missing): nothing of it remains.
GameObject* instantiate(World& world, const Prefab& prefab, Transform* parent = nullptr);

// A copy of `original` and its descendants: names, tags, layers, activation, local poses and
// every registered component with its serialised fields. References to objects and components
// inside the copied hierarchy point to their copies; references outside keep their target.
// Under `parent` the copy keeps the original's local pose; without one it becomes a root object
// at the original's world pose.
GameObject* instantiate(GameObject& original, Transform* parent = nullptr);

}  // namespace mt
