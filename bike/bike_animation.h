// The rider on the bike: feeds the rider's animation, pins hands and feet to the grip points, and
// decides when the bike has crashed.
//
// Every physics step (the crash and the figure's bodies are physics, and a replay must take the
// same steps at any frame length) it casts a probe one
// metre ahead of the bike (forward and a little down while the
// bike is in the air). Meeting an obstacle above speed 12 throws the rider off: the rider is
// detached (keeping its pose and taking the bike's velocity along), its animation stops and its
// jointed figure becomes a physical ragdoll, the crash sound plays, the phone vibrates when the
// player allows it, the breathing sound stops, and the bike's `crash` flag is raised for one step.
// Each step that raised the flag hands over to the level controller's ShowRewardPanel 3 seconds
// of game time later. The rider stays thrown off until GiveReward (the revive) or SetBikeEnable
// clears the crash hold; then it is seated again, and kept seated while there is no crash (seating,
// which switches the ragdoll off, runs again only when the seat was lost).
//
// Objects of other parts reached by name, so either may be missing: the level controller
// (`game_Manager`, its operation "ShowRewardPanel") and the chase camera's breathing-sound object
// (`BikeCamera.BreathingSound`). A rider whose required references are missing is refused at scene
// load (validate) and, made in code, logs one line naming the field and stays idle.
//
// The prefab "rider" is this component with everything it drives: the jointed figure "Biker"
// (`player`, with its RiderAnimator) authored seated on the bike prefab, the probe's start
// "EventPoint" ahead of the front wheel, "CrashSound". A level puts it among the bike's children
// where the bike's main body rests (position [0, -1, -0.7] on the bike prefab), sets `myBike` to
// the bike and, for pinned hands and feet, `IKPoints` to grip points on the handlebar and pegs on
// the main body; the first frame seats the figure on the main body.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class BikeControl;
class RiderAnimator;
class Rigidbody;

class BikeAnimation : public Component {
public:
    // Where hands and feet are pinned; each one is optional.
    struct IKPointsClass {
        Ref<Transform> rightHand;
        Ref<Transform> leftHand;
        Ref<Transform> rightFoot;
        Ref<Transform> leftFoot;
    };

    Ref<RiderAnimator> animator;  // taken from `player` at creation
    bool ikActive = false;
    IKPointsClass IKPoints;
    Ref<Transform> myBike;        // the bike's root: its BikeControl and rigid body
    Ref<Transform> player;        // the rider's root
    Ref<Transform> eventPoint;    // where the crash probe starts
    Ref<GameObject> crashSound;   // carries the crash sound's audio source
    Ref<Rigidbody> bikeRigidbody;  // taken from `myBike` at creation
    static Ref<BikeAnimation> instance;  // the rider created last
    Ref<BikeControl> BikeScript;  // taken from `myBike` at creation
    Vec3 myPosition{0, 0, 0};      // the seated pose: the rider's local pose at creation
    Quat myRotation{1, 0, 0, 0};
    float timer = 0;               // crash hold: 0 = may be seated; +∞ from a crash until a revive
    float steer = 0;               // lean sent to the animation
    float speed = 0;               // signed speed sent to the animation
    float groundedTime = 0;        // grace time before the rider counts as airborne
    bool grounded = true;          // sent to the animation

    // Every rigid body of the rider's hierarchy (inactive objects excluded) is dynamic when
    // `active`, kinematic otherwise; every collider there is enabled when `active`.
    void DisableRagdoll(bool active);
    void showRewardPanelShow();
    // The revive: the rider back on the bike; a bike still marked as crashed is pushed up,
    // turned upright and unmarked.
    void GiveReward();
    // Clears the crash hold; the next frame without a probe hit seats the rider.
    void SetBikeEnable();

    std::optional<ConfigError> validate() const override;
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

    // The probe of this frame: would it count as a crash now?
    bool probeHits() const;

private:
    void onAnimatorIK(RiderAnimator& a);
    void seat();
    // The bodies of the rider thrown off carry on with the bike's velocity at their place.
    void throwRider();
    // The figure's bodies pass through the bike until they are clear of it.
    void letGoOfBike();

    bool ready_ = false;
    bool seated_ = false;  // seated and the ragdoll off, since the last seating
    Subscription ikPass_ = 0;
};

}  // namespace mt
