/*
 * Checks who hears of triggers and collisions, how often, and what the events say. ContactLog
 * components record each event with the step count and their own position at delivery, and the
 * tests read those records once the steps have run. Counts carry most of the meaning: a lasting
 * contact must be told once, and an ending one must be told even if its collider was switched off.
 * The fatal count checks come before entries are indexed, since an empty log has no first entry.
 */
#include "tests/physics/physics_fixture.h"

namespace mt::test {
namespace {

using ContactEvents = PhysicsTest;

TEST_F(ContactEvents, TriggerEnterAndExitReachBothObjectsAfterTheStep) {
    // The zone spans y = -0.5 to 0.5, so a ball of radius 0.25 touches it while its centre is
    // between 0.75 and -0.75.
    auto* zone = box("zone", {0, 0, 0}, {4, 1, 4});
    zone->getComponent<Collider>()->isTrigger = true;
    auto* zoneLog = zone->addComponent<ContactLog>();
    auto* b = ball("ball", {0, 3, 0}, 0.25f);
    auto* ballLog = b->addComponent<ContactLog>();
    seconds(1.5f);

    ASSERT_EQ(zoneLog->count("enter"), 1);
    ASSERT_EQ(zoneLog->count("exit"), 1);
    ASSERT_EQ(ballLog->count("enter"), 1);
    ASSERT_EQ(ballLog->count("exit"), 1);
    EXPECT_EQ(zoneLog->entries[0].other, "ball");
    EXPECT_EQ(ballLog->entries[0].other, "zone");
    // The ball falls straight through a trigger, and when told it is already where the step put
    // it: inside the zone (top at y = 0.5 plus its radius).
    EXPECT_LT(ballLog->entries[0].ownPosition.y, 0.75f);
    EXPECT_LT(b->transform().position().y, -2.0f);
    // Enter and exit must come from different steps, which shows the overlap was followed over
    // time.
    EXPECT_GT(ballLog->entries[1].step, ballLog->entries[0].step);
}

TEST_F(ContactEvents, CollisionBeginsOnceWithContactsSeenFromEachSide) {
    auto* g = ground();
    auto* groundLog = g->addComponent<ContactLog>();
    auto* b = ball("ball", {0, 2, 0}, 0.5f, 2);
    auto* ballLog = b->addComponent<ContactLog>();
    seconds(2);
    // Two seconds include the landing and the rest on the ground, yet only the beginning counts.
    ASSERT_EQ(ballLog->count("collision"), 1);
    ASSERT_EQ(groundLog->count("collision"), 1);

    // This refers into the log's vector, so no further steps may run while it is in use: a new
    // entry could move the storage.
    const Collision& seenByBall = ballLog->entries[0].collision;
    EXPECT_EQ(seenByBall.collider, g->getComponent<Collider>());
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    ASSERT_GE(seenByBall.contactCount, 1);
    EXPECT_GT(seenByBall.contacts[0].normal.y, 0.99f);  // from the ground towards the ball
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.05f);
    // Relative velocity is the other side's minus one's own: 0 - (-v) = +v. A fall of 1.5 under a
    // gravity of 9.81 gives about 5.4.
    EXPECT_GT(seenByBall.relativeVelocity.y, 4.0f);  // the ground comes up at the falling ball
    EXPECT_GT(seenByBall.impulse.y, 0.0f);

    const Collision& seenByGround = groundLog->entries[0].collision;
    EXPECT_EQ(seenByGround.rigidbody, b->getComponent<Rigidbody>());
    EXPECT_LT(seenByGround.contacts[0].normal.y, -0.99f);
    EXPECT_EQ(&seenByGround.gameObject(), b);
}

TEST_F(ContactEvents, AChildColliderTellsItsOwnObjectAndTheBodysObject) {
    auto* g = ground();
    auto* groundLog = g->addComponent<ContactLog>();
    auto* root = world.createObject("cart");
    root->transform().setPosition({0, 2, 0});
    root->addComponent<Rigidbody>();
    auto* rootLog = root->addComponent<ContactLog>();
    // The wheel has no Rigidbody of its own, so its collider belongs to the cart's body; the cart
    // itself has no collider that could add a second contact.
    auto* wheel = box("wheel", {0, -0.5f, 0}, {1, 0.5f, 1}, &root->transform());
    auto* wheelLog = wheel->addComponent<ContactLog>();
    seconds(2);
    EXPECT_EQ(rootLog->count("collision"), 1);
    EXPECT_EQ(wheelLog->count("collision"), 1);
    ASSERT_EQ(groundLog->count("collision"), 1);
    // The ground is told of the collider's object, not of the cart that carries the body.
    EXPECT_EQ(groundLog->entries[0].other, "wheel");
}

TEST_F(ContactEvents, APartnerThatGoesAwayLeavesTheTrigger) {
    physics->setGravity({0, 0, 0});
    auto* zone = box("zone", {0, 0, 0}, {4, 4, 4});
    zone->getComponent<Collider>()->isTrigger = true;
    auto* zoneLog = zone->addComponent<ContactLog>();
    auto* b = ball("ball", {0, 0, 0});
    steps(2);
    ASSERT_EQ(zoneLog->count("enter"), 1);
    // The ball never moves out of the zone; losing its collider alone must end the overlap at the
    // next step.
    b->getComponent<Collider>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(zoneLog->count("exit"), 1);
    b->getComponent<Collider>()->setEnabled(true);
    steps(2);
    EXPECT_EQ(zoneLog->count("enter"), 2);
    b->setActive(false);
    steps(1);
    EXPECT_EQ(zoneLog->count("exit"), 2);
    steps(5);
    // An inactive object must stay out, so the extra steps bring no third enter.
    EXPECT_EQ(zoneLog->count("enter"), 2);
}

// A handler that switches its own trigger off while the step's events are being delivered.
class SwitchOffOnEnter : public Component {
public:
    // With two balls entering, this may run twice; the second call just repeats the same setting.
    void onTriggerEnter(Collider&) override { getComponent<Collider>()->setEnabled(false); }
};

TEST_F(ContactEvents, HandlersMayChangeTheWorldWhileEventsAreDelivered) {
    physics->setGravity({0, 0, 0});
    auto* zone = box("zone", {0, 0, 0}, {4, 4, 4});
    zone->getComponent<Collider>()->isTrigger = true;
    zone->addComponent<SwitchOffOnEnter>();
    // At x = 1 and -1 with radius 0.5, both balls start inside the zone without touching each
    // other, so both enters fall due together.
    auto* a = ball("a", {1, 0, 0});
    auto* aLog = a->addComponent<ContactLog>();
    auto* b = ball("b", {-1, 0, 0});
    auto* bLog = b->addComponent<ContactLog>();
    steps(3);
    EXPECT_FALSE(zone->getComponent<Collider>()->enabled());
    // Whichever ball is handled first, the other must still get its enter, and both must get an
    // exit from the disabled trigger.
    EXPECT_EQ(aLog->count("enter"), 1);
    EXPECT_EQ(bLog->count("enter"), 1);
    EXPECT_EQ(aLog->count("exit"), 1);
    EXPECT_EQ(bLog->count("exit"), 1);
}

}  // namespace
}  // namespace mt::test
