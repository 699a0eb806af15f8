// How the level controller reaches the bike, its chase camera and its rider.
//
// Those live in the bike library, and the rider calls into the level controller (its crash
// hand-over ends in game_Manager::ShowRewardPanel), so the game library does not include their
// headers. It reaches them the way a scene file does, by their registered type, field and
// operation names: BikeControl.crash, BikeControl.bikeSounds.LowEngine / HighEngine (audio
// sources), BikeCamera.BreathingSound (an object) and BikeAnimation.GiveReward. Nothing has to plug
// in: a component registered under those names with those fields is found. A type that is not
// registered or not in the world, or a field that is missing or unset, is skipped, so the level
// flow also runs in worlds without a bike.
//
// A type's instance is its newest live component in the world: a level holds one bike, one chase
// camera and one rider, and the ones a newer scene brings are the newer objects.
#pragma once

#include <optional>
#include <string_view>

namespace mt {
class Component;
class GameObject;
class World;
}  // namespace mt

namespace bikelink {

mt::Component* instanceOf(const mt::World& world, std::string_view typeName);

// BikeCamera.instance.BreathingSound inactive; BikeControl.instance.bikeSounds.LowEngine and
// HighEngine at volume 0.
void silenceBike(const mt::World& world);
// BikeControl.instance.crash = false.
void clearCrash(const mt::World& world);
// BikeControl.instance.crash, or none without a bike.
std::optional<bool> crashed(const mt::World& world);
// BikeAnimation.instance.GiveReward(): the rider is seated on the bike again.
void giveReward(const mt::World& world);
// The rider sits on the bike: its crash hold (BikeAnimation.timer) is 0 and its root (`player`)
// has a parent. None without a rider.
std::optional<bool> riderSeated(const mt::World& world);
// The same for a rider already found (a BikeAnimation).
bool riderSeated(mt::Component& rider);

// The object a reference field names ("player", "bikeWheels.wheels.wheelFront"), or null.
mt::GameObject* referencedObject(mt::Component& c, std::string_view path);
// A float field ("bikeWheels.setting.Radius"), or none.
std::optional<float> floatField(mt::Component& c, std::string_view path);

}  // namespace bikelink
