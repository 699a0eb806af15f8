// Where the chase camera puts itself: chase view, line of sight, fixed views, crash view, field of
// view by speed.
#include "bike_camera_fixture.h"

using namespace mt;
using namespace mt::cameratest;

namespace {

// The chase position for a bike at the origin facing `yaw`, with the defaults.
Vec3 chasePosition(float yaw, float along = 5) {
    const Vec3 back = euler(20, yaw, 0) * Vec3(0, 0, -1);
    return Vec3(0, 1, 0) + back * along;
}

}  // namespace

TEST_F(CameraWorld, ChaseViewSitsFiveUnitsBackAndAboveThePivot) {
    frames(2);
    ASSERT_EQ(camera->Switch, 0);
    const Vec3 p = cameraObject->transform().position();
    EXPECT_NEAR(p.z, -4.698f, 1e-3f);
    EXPECT_NEAR(p.y - 1.0f, 1.710f, 1e-3f);  // above the pivot
    EXPECT_NEAR(p.y, 2.710f, 1e-3f);         // above the bike
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(glm::length(p - Vec3(0, 1, 0)), 5.0f, 1e-4f);
    // Looking down at the pitch Angle, along the bike's heading.
    EXPECT_LT(angleBetween(cameraObject->transform().rotation(), euler(20, 0, 0)), 0.01f);
}

TEST_F(CameraWorld, ChaseHeadingSettlesBehindATurnedBikeTheShortWay) {
    frames(1);
    // From heading 10 to a bike at 350 the short way is through 0, not back over 180.
    cameraObject->transform().setRotation(euler(20, 10, 0));
    bikeObject->transform().setRotation(euler(0, 350, 0));
    frames(1);
    const float first = deltaAngle(0, cameraObject->transform().eulerAngles().y);
    EXPECT_LT(first, 10.0f);
    EXPECT_GT(first, -10.0f);

    bikeObject->transform().setRotation(euler(0, 90, 0));
    seconds(0.1f);
    const float partWay = cameraObject->transform().eulerAngles().y;
    EXPECT_GT(partWay, 0.0f);
    EXPECT_LT(partWay, 80.0f);  // smoothed, not snapped
    seconds(2);
    EXPECT_NEAR(cameraObject->transform().eulerAngles().y, 90.0f, 0.5f);
    expectNear(cameraObject->transform().position(), chasePosition(90), 0.05f);
}

TEST_F(CameraWorld, PivotFollowsTheBikeAndHeight) {
    camera->height = 2;
    bikeObject->transform().setPosition({10, 3, 40});
    frames(2);
    const Vec3 back = euler(20, 0, 0) * Vec3(0, 0, -1);
    expectNear(cameraObject->transform().position(), Vec3(10, 5, 40) + back * 5.0f);
}

TEST_F(CameraWorld, SomethingOfTheMaskInTheLineOfSightPutsTheCameraOnTheHitPoint) {
    constexpr int kWallLayer = 8;
    // A wall whose face the line of sight crosses exactly 3 units behind the pivot.
    const Vec3 hitPoint = chasePosition(0, 3);
    GameObject* wall = world.createObject("Wall");
    wall->setLayer(kWallLayer);
    wall->transform().setPosition({0, 0, hitPoint.z - 0.5f});
    wall->addComponent<BoxCollider>()->size = {20, 20, 1};

    frames(2);  // a layer outside the mask does not count
    expectNear(cameraObject->transform().position(), chasePosition(0));

    camera->lineOfSightMask = LayerMask{1u << kWallLayer};
    frames(1);
    expectNear(cameraObject->transform().position(), hitPoint);
    EXPECT_NEAR(camera->AdjustLineOfSight(Vec3(0, 1, 0), euler(20, 0, 0) * Vec3(0, 0, -1)), 3.0f, 1e-3f);
    // Looking the other way there is nothing: the full distance.
    EXPECT_FLOAT_EQ(camera->AdjustLineOfSight(Vec3(0, 1, 0), Vec3(0, 0, 1)), camera->distance);
}

struct ViewCycle {
    int views;
    std::vector<int> afterStartThenKeys;  // Switch after start, then after each key C
};

void PrintTo(const ViewCycle& c, std::ostream* os) { *os << c.views << " fixed views"; }

class CameraViews : public CameraWorld, public ::testing::WithParamInterface<ViewCycle> {};

TEST_P(CameraViews, StartAndKeyCStepThroughTheFixedViewsAndTheChaseView) {
    addViews(GetParam().views);
    frames(1);
    const auto& expected = GetParam().afterStartThenKeys;
    EXPECT_EQ(camera->Switch, expected[0]);
    for (std::size_t i = 1; i < expected.size(); ++i) {
        tapKey(Key::C);
        EXPECT_EQ(camera->Switch, expected[i]) << "after key C number " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, CameraViews, ::testing::Values(ViewCycle{0, {0, 0, 0, 0}}, ViewCycle{3, {1, 2, 3, 0, 1}}),
                         [](const auto& info) { return std::to_string(info.param.views) + "Views"; });

TEST_F(CameraWorld, FixedViewTakesThePointsPositionAtOnceAndTurnsTowardsItsRotation) {
    addViews(3);
    frames(1);
    ASSERT_EQ(camera->Switch, 1);
    const Transform& view = *bike->bikeSetting.cameraSwitchView[0];
    cameraObject->transform().setRotation(identityQuat());
    frames(1);
    expectNear(cameraObject->transform().position(), view.position());
    const Quat expected = nlerp(identityQuat(), view.rotation(), 5 * kFrame);
    EXPECT_LT(angleBetween(cameraObject->transform().rotation(), expected), 0.01f);
    seconds(3);
    EXPECT_LT(angleBetween(cameraObject->transform().rotation(), view.rotation()), 0.1f);

    // The camera keeps using the bike's own list: a view added there later is reachable.
    addViews(1);
    camera->Switch = 3;
    camera->CameraSwitch();
    EXPECT_EQ(camera->Switch, 4);
}

TEST_F(CameraWorld, CrashedBikeTurnsTheCameraTowardsTheRiderWhereItStands) {
    frames(2);
    const Vec3 standing = cameraObject->transform().position();
    bike->crash = true;
    bikeObject->transform().setPosition({0, 0, 20});  // the bike rolls on; the camera stays
    rider->transform().setParent(nullptr);             // the rider is thrown off
    rider->transform().setPosition({3, 0.2f, 6});
    frames(1);
    expectNear(cameraObject->transform().position(), standing);
    const Vec3 towards = glm::normalize(Vec3(3, 0.2f, 6) - standing);
    EXPECT_LT(angleBetween(cameraObject->transform().forward(), towards), 0.01f);
}

TEST_F(CameraWorld, FieldOfViewWidensWithSpeed) {
    frames(1);
    const std::pair<float, float> cases[] = {{0, 60}, {150, 75}, {300, 90}, {400, 90}, {-40, 60}};
    for (auto [speed, fov] : cases) {
        bike->speed = speed;
        frames(1);
        EXPECT_FLOAT_EQ(lens->fieldOfView, fov) << "speed " << speed;
    }
}

TEST_F(CameraWorld, WithoutATargetTheFrameDoesNothing) {
    camera->target = nullptr;
    addViews(3);
    cameraObject->transform().setPosition({1, 2, 3});
    bike->speed = 200;
    frames(1);
    const int afterStart = camera->Switch;
    tapKey(Key::C);
    EXPECT_EQ(camera->Switch, afterStart);
    expectNear(cameraObject->transform().position(), {1, 2, 3});
    EXPECT_FLOAT_EQ(lens->fieldOfView, 60);
    EXPECT_EQ(BikeCamera::instance.get(), camera);
}
