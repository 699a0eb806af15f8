// Set-up of the bike: registration, the two physics wheels and their tuning, and what happens when
// a scene leaves out a reference the bike needs.
#include "bike_world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/layer_table.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_parser.h"

namespace mt::biketest {
namespace {

using BikeSetUp = ProvingGround;

TEST_F(BikeSetUp, RegistersAsTheLevelsBikeWithAnAutomaticGearboxOutOfNeutral) {
    EXPECT_EQ(BikeControl::instance.get(), bike);
    EXPECT_TRUE(bike->bikeSetting.automaticGear);
    EXPECT_FALSE(bike->NeutralGear);
    // Gear 0 stands for both neutral and reverse, and `NeutralGear` tells them apart. With the
    // flag false, the automatic box starts in reverse.
    EXPECT_EQ(bike->currentGear, 0);
    EXPECT_EQ(bike->myRigidbody.get(), bike->getComponent<Rigidbody>());
    EXPECT_TRUE(bike->activeControl);
}

// Index 0 is the front wheel and index 1 the back wheel. Each physics wheel sits on a holder
// object of its own directly under the bike, separate from the visual wheel it belongs to.
TEST_F(BikeSetUp, BuildsOneHolderPerVisualWheelInTheCentrePlane) {
    ASSERT_EQ(bike->wheels.size(), 2u);
    const char* names[] = {"FrontWheelCollider", "BackWheelCollider"};
    for (int i = 0; i < 2; ++i) {
        const auto& w = bike->wheels[i];
        Transform& holder = w.collider->transform();
        EXPECT_EQ(holder.gameObject().name(), names[i]);
        EXPECT_EQ(holder.parent(), &bike->transform());
        EXPECT_EQ(holder.localPosition().x, 0);
        // The visual wheel's world position is brought into the bike's space, the space in which
        // the holder's local position is given.
        const Vec3 local = bike->transform().inverseTransformPoint(w.wheel->position());
        // The tolerance leaves room for the whole suspension travel of 0.2.
        EXPECT_NEAR(holder.localPosition().y, local.y, 0.25f);  // the visual wheel has followed the suspension since
        EXPECT_NEAR(holder.localPosition().z, local.z, 1e-4f);
        EXPECT_EQ(w.startPos.x, w.axle->localPosition().x);
    }
    EXPECT_EQ(bike->wheels[0].wheel.get(), bike->bikeWheels.wheels.wheelFront.get());
    EXPECT_EQ(bike->wheels[1].axle.get(), bike->bikeWheels.wheels.AxleBack.get());
    // The front wheel steers by up to 30 and is not driven; the rear wheel is driven and does not
    // steer.
    EXPECT_FALSE(bike->wheels[0].drive);
    EXPECT_EQ(bike->wheels[0].maxSteer, 30);
    EXPECT_TRUE(bike->wheels[1].drive);
    EXPECT_EQ(bike->wheels[1].maxSteer, 0);
}

TEST_F(BikeSetUp, TunesBothWheelsTheSameWay) {
    for (int i = 0; i < 2; ++i) {
        WheelCollider& c = wheel(i);
        EXPECT_EQ(c.radius, 0.3f);
        EXPECT_EQ(c.mass, 1000);
        EXPECT_EQ(c.suspensionDistance, 0.2f);
        EXPECT_EQ(c.suspensionSpring.spring, 35000);
        EXPECT_EQ(c.suspensionSpring.damper, 4000);
        // Compared with a default `JointSpring`: the tuning replaces spring and damper but leaves
        // the target position as it was.
        EXPECT_EQ(c.suspensionSpring.targetPosition, JointSpring{}.targetPosition);
        // Two points describe a grip curve. Forward grip peaks at 1 for a slip of 0.4 and has
        // fallen to 0.5 at a slip of 0.8; sideways grip peaks earlier, at 0.2, and keeps 0.75.
        EXPECT_EQ(c.forwardFriction.extremumSlip, 0.4f);
        EXPECT_EQ(c.forwardFriction.extremumValue, 1);
        EXPECT_EQ(c.forwardFriction.asymptoteSlip, 0.8f);
        EXPECT_EQ(c.forwardFriction.asymptoteValue, 0.5f);
        EXPECT_EQ(c.sidewaysFriction.extremumSlip, 0.2f);
        EXPECT_EQ(c.sidewaysFriction.extremumValue, 1);
        EXPECT_EQ(c.sidewaysFriction.asymptoteSlip, 0.5f);
        EXPECT_EQ(c.sidewaysFriction.asymptoteValue, 0.75f);
    }
    // Only the rear wheel's grip follows the slip factor later; the front keeps the setting.
    EXPECT_EQ(wheel(0).forwardFriction.stiffness, 1);
    EXPECT_EQ(wheel(0).sidewaysFriction.stiffness, 1);
}

// A bike made from the prefab in code, with `edit` run on its description or its fields before
// its creation call.
class PrefabBike : public ProvingGround {
protected:
    // `editDesc` changes the description before any object exists, and `editFields` changes the
    // finished component before its creation call. Returns null if the prefab gives no object or
    // no `BikeControl`, so callers check the result.
    BikeControl* make(const std::function<void(Prefab&)>& editDesc, const std::function<void(BikeControl&)>& editFields) {
        Res<Prefab> res = Resources::loadPrefab("bike");
        EXPECT_TRUE(res);
        // The edits go to a copy, so the prefab held by the resource store keeps its node list for
        // later users.
        Prefab copy = *res.get();
        editDesc(copy);
        // Creation calls wait until `endCreation`. Without this bracket the bike would set itself
        // up during `instantiate`, before `editFields` could change anything.
        world.beginCreation();
        GameObject* root = instantiate(world, copy);
        BikeControl* b = root ? root->getComponent<BikeControl>() : nullptr;
        if (b) {
            root->transform().setPosition({-20, 0.98f, 300});
            editFields(*b);
        }
        // Runs even when no bike was made, so that every `beginCreation` has its matching end.
        world.endCreation();
        return b;
    }
};

TEST_F(PrefabBike, AVisualWheelOffToTheSideStillGetsItsPhysicsWheelInTheCentrePlane) {
    BikeControl* b = make(
        [](Prefab& p) {
            for (NodeDesc& n : p.desc.nodes)
                if (n.name == "Front" || n.name == "Back") n.position.x += 0.1f;
        },
        [](BikeControl&) {});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BikeControl::instance.get(), b);  // the newest bike is the level's
    // Shows that the edit took effect. Without this check the zero offsets below would prove
    // nothing, as an unmoved wheel gives zero too.
    EXPECT_NEAR(b->bikeWheels.wheels.wheelFront->localPosition().x, 0.1f, 1e-6f);
    for (auto& w : b->wheels) EXPECT_EQ(w.collider->transform().localPosition().x, 0);
}

TEST_F(PrefabBike, AManualGearboxBeginsInNeutral) {
    // The flag has to change before the creation call, because that is where the starting gear
    // state is chosen.
    BikeControl* b = make([](Prefab&) {}, [](BikeControl& c) { c.bikeSetting.automaticGear = false; });
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->NeutralGear);
    EXPECT_EQ(b->currentGear, 0);
}

// Each override takes away one reference or empties one list. The builder must refuse the scene,
// name the exact field, and undo what it had built.
TEST_F(BikeSetUp, ASceneWhoseBikeLacksARequiredReferenceIsNotLoaded) {
    struct Case {
        const char* override;
        // The full path of the field as the error gives it; an entry of a list carries its index,
        // as in `brakeLights[0]`.
        const char* field;
    } cases[] = {
        {R"({"bikeSetting": {"MainBody": null}})", "BikeControl.bikeSetting.MainBody"},
        {R"({"bikeWheels": {"wheels": {"AxleBack": null}}})", "BikeControl.bikeWheels.wheels.AxleBack"},
        {R"({"bikeSounds": {"nitro": null}})", "BikeControl.bikeSounds.nitro"},
        {R"({"bikeParticles": {"shiftParticle2": null}})", "BikeControl.bikeParticles.shiftParticle2"},
        {R"({"bikeLights": {"brakeLights": [null]}})", "BikeControl.bikeLights.brakeLights[0]"},
        {R"({"bikeSetting": {"gears": []}})", "BikeControl.bikeSetting.gears"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        const std::string text = std::string(R"({"objects": [{"prefab": "bike", "name": "Bike2", "overrides": [
            {"path": "", "component": "BikeControl", "fields": )") + c.override + "}]}]}";
        SceneDesc desc;
        auto parsed = SceneParser(ContentFiles(contentDir()), Layers::table()).parseScene("scenes/broken.json", text, desc);
        // `parseScene` returns an error or nothing. A null reference is still a well-formed scene,
        // so parsing has to succeed and the refusal comes from `create`.
        ASSERT_FALSE(parsed) << parsed->text();
        // Counted before creation starts, so that objects left behind by the failed attempt would
        // show up in the comparison below.
        const std::size_t before = world.objects().size();
        world.beginCreation();
        auto error = SceneBuilder(world, world.service<ResourceStore>()).create(desc, nullptr);
        // Ends the creation bracket before the asserts, so that a failing check cannot leave it
        // open.
        world.endCreation();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->objectPath, "/Bike2");
        EXPECT_EQ(error->field, c.field);
        EXPECT_EQ(world.objects().size(), before);  // nothing of it remains
        // The refused bike must not have registered itself on the way, or `instance` would no
        // longer be the level's bike.
        EXPECT_EQ(BikeControl::instance.get(), bike);
    }
}

TEST_F(BikeSetUp, ABikeMadeInCodeWithoutItsPartsSaysWhichFieldAndStaysIdle) {
    GameObject* o = world.createObject("Bare");
    o->addComponent<Rigidbody>();
    // No creation bracket is open here, so the creation call runs inside `addComponent` and its
    // message can be checked at once.
    auto* bare = o->addComponent<BikeControl>();
    EXPECT_TRUE(world.log().contains("BikeControl on /Bare: bikeWheels.wheels.wheelFront: required reference is not set"));
    // A bike that failed its set-up does not take the place of the working one, although it is the
    // newer of the two.
    EXPECT_EQ(BikeControl::instance.get(), bike);
    EXPECT_TRUE(bare->wheels.empty());
    // Thirty frames, with the physics steps that fall into them.
    seconds(0.5f);  // its frame tasks and steps do nothing, and nothing breaks
    EXPECT_EQ(bare->speed, 0);
}

}  // namespace
}  // namespace mt::biketest
