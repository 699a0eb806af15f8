// The track builder: a course description becomes ground a wheel can stand on at the heights the
// pieces promise, tagged surfaces, the finish and the lake that end the level, and the faults of a
// description named by their field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/all_types.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_parser.h"
#include "game/destination_point.h"
#include "game/game_manager.h"
#include "game/level_track.h"
#include "game/on_hit_ground.h"
#include "game/timer.h"

namespace {

TrackPiece piece(TrackPieceKind kind, float length) {
    TrackPiece p;
    p.kind = kind;
    p.length = length;
    return p;
}

class LevelTrackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mt::registerAllTypes(); }

    LevelTrackTest() {
        world.log().setEcho(false);
        world.addService<mt::PrefsStore>(world, "");
        mt::PhysicsWorld::install(world);
        manager = world.createObject("GameManager");
        manager->setTag("GamePlayManger");
        manager->addComponent<game_Manager>();
    }

    // A course of every kind of piece, on the lake, with a race clock.
    void buildSampler() {
        using K = TrackPieceKind;
        std::vector<TrackPiece> pieces;
        pieces.push_back(piece(K::flat, 10));                                    // 0 … 10
        pieces.push_back(piece(K::ramp, 6));                                     // 10 … 16, kicker
        pieces.back().height = 1.5f;
        pieces.back().drop = true;
        pieces.push_back(piece(K::gap, 4));                                      // 16 … 20
        pieces.push_back(piece(K::flat, 10));                                    // 20 … 30
        pieces.back().surface = "sand";
        pieces.push_back(piece(K::ramp, 5));                                     // 30 … 35, up to 1
        pieces.back().height = 1;
        pieces.push_back(piece(K::steps, 0));                                    // 35 … 38, up to 1.6
        pieces.back().count = 3;
        pieces.back().rise = 0.2f;
        pieces.back().run = 1;
        pieces.push_back(piece(K::ramp, 5));                                     // 38 … 43, down to 0
        pieces.back().height = -1.6f;
        pieces.push_back(piece(K::bridge, 12));                                  // 43 … 55
        pieces.push_back(piece(K::obstacle, 10));                                // 55 … 65, crate at 60
        pieces.back().size = {2, 0.8f, 0.8f};
        pieces.back().offset = -1.5f;
        pieces.push_back(piece(K::finish, 8));                                   // 65 … 73
        pieces.push_back(piece(K::flat, 10));                                    // 73 … 83

        world.beginCreation();
        auto* clockObject = world.createObject("Clock");
        clock = clockObject->addComponent<Timer>();
        auto* course = world.createObject("Course");
        track = course->addComponent<LevelTrack>();
        track->pieces = pieces;
        track->timeLimit = 75;
        track->clock = clock;
        track->gameManager = manager;
        world.endCreation();
        frame();
    }

    void frame() { world.frame(1.0f / 60); }

    // The first solid surface straight below (x, z), seen from high above.
    struct Ground {
        bool hit = false;
        float y = 0;
        std::string tag;
        std::string name;
    };
    Ground groundAt(float x, float z, bool triggers = false) {
        mt::RaycastHit hit;
        Ground g;
        g.hit = mt::PhysicsWorld::of(world)->raycast({x, 20, z}, {0, -1, 0}, 100, &hit,
                                                      mt::Physics::defaultRaycastLayers(), triggers);
        if (g.hit) {
            g.y = hit.point.y;
            g.tag = hit.collider->gameObject().tag();
            g.name = hit.collider->gameObject().name();
        }
        return g;
    }

    mt::World world;
    mt::CurrentWorld current{world};
    mt::GameObject* manager = nullptr;
    LevelTrack* track = nullptr;
    Timer* clock = nullptr;
};

TEST_F(LevelTrackTest, PiecesFollowOneAnotherAndCarryTheLevel) {
    buildSampler();
    const std::vector<std::pair<float, float>> starts = {{0, 0},  {10, 0}, {16, 0}, {20, 0}, {30, 0}, {35, 1},
                                                         {38, 1.6f}, {43, 0}, {55, 0}, {65, 0}, {73, 0}};
    ASSERT_EQ(track->laid().size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(track->laid()[i].z, starts[i].first);
        EXPECT_NEAR(track->laid()[i].y, starts[i].second, 1e-5f);
    }
    EXPECT_FLOAT_EQ(track->end().z, 83);
    EXPECT_NEAR(track->end().y, 0, 1e-5f);
}

TEST_F(LevelTrackTest, WheelsFindTheGroundThePiecesPromise) {
    buildSampler();
    const struct {
        float x, z;
        float y;
        const char* tag;
    } cases[] = {
        {0, 5, 0, "street"},      {2.5f, 5, 0, "street"},  // the start, across its width
        {0, 11, 0.25f, "street"}, {0, 13, 0.75f, "street"}, {0, 15.9f, 1.475f, "street"},  // the kicker's slope
        {0, 17, -3, "Untagged"},  // the gap: the lake's bed below, under the water trigger
        {0, 25, 0, "sand"},
        {0, 32.5f, 0.5f, "street"},
        {0, 35.5f, 1.2f, "street"}, {0, 36.5f, 1.4f, "street"}, {0, 37.5f, 1.6f, "street"},  // steps
        {0, 40.5f, 0.8f, "street"},  // down again
        {0, 49, 0, "bri"},  {2.5f, 49, -3, "Untagged"},  // the bridge is narrow
        {-1.5f, 60, 0.8f, "Untagged"}, {1.5f, 60, 0, "street"},  // the crate leaves room on the right
        {0, 69, 0, "street"}, {0, 80, 0, "street"},
        {0, 90, -3, "Untagged"},  // beyond the end
        {0, -10, -3, "Untagged"},  // before the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
        Ground g = groundAt(c.x, c.z);
        ASSERT_TRUE(g.hit);
        // Under the water (its trigger reaches 3 m down) lies the lake bed.
        const float expected = c.y == -3 ? -6.0f : c.y;
        EXPECT_NEAR(g.y, expected, 2e-3f);
        EXPECT_EQ(g.tag, c.tag);
    }
}

TEST_F(LevelTrackTest, TheCrateIsAPlainSolidOfTheCourseInTheRidersWay) {
    buildSampler();
    mt::RaycastHit hit;
    // As the rider's probe sees it: a short ray along the track, at the crate's height.
    ASSERT_TRUE(mt::Physics::raycast({-1.5f, 0.4f, 59}, {0, 0, 1}, 1, hit));
    EXPECT_NEAR(hit.point.z, 59.6f, 1e-3f);
    mt::GameObject& crate = hit.collider->gameObject();
    EXPECT_EQ(crate.name(), "Crate");
    EXPECT_EQ(crate.tag(), "Untagged");
    EXPECT_FALSE(hit.collider->isTrigger);
    EXPECT_EQ(&crate.transform().root()->gameObject(), &track->gameObject());
    // … and the finish is a trigger the probe is told to ignore.
    ASSERT_TRUE(mt::Physics::raycast({0, 1, 64.5f}, {0, 0, 1}, 1, hit));
    EXPECT_EQ(hit.collider->gameObject().tag(), "FinishPoint");
    EXPECT_TRUE(hit.collider->isTrigger);
}

TEST_F(LevelTrackTest, TheTimeLimitGoesToTheRaceClock) {
    buildSampler();
    EXPECT_EQ(clock->gameTime, 75);
}

// A ball tagged "Player" dropped onto the course.
class DroppedPlayer : public LevelTrackTest {
protected:
    void drop(const mt::Vec3& at) {
        auto* ball = world.createObject("Player");
        ball->setTag("Player");
        ball->transform().setPosition(at);
        ball->addComponent<mt::SphereCollider>()->radius = 0.3f;
        ball->addComponent<mt::Rigidbody>()->mass = 10;
        for (int i = 0; i < 120; ++i) frame();
    }
    game_Manager& gm() { return *manager->getComponent<game_Manager>(); }
};

TEST_F(DroppedPlayer, OnTheFinishItCompletesTheLevel) {
    buildSampler();
    drop({0, 3, 69});
    EXPECT_TRUE(gm().isLevelComplete);
    EXPECT_FALSE(gm().isLevelFailed);
}

TEST_F(DroppedPlayer, IntoTheWaterItFailsTheLevel) {
    buildSampler();
    drop({0, 3, 18});
    EXPECT_TRUE(gm().isLevelFailed);
    EXPECT_FALSE(gm().isLevelComplete);
}

TEST_F(DroppedPlayer, OnTheTrackNothingEnds) {
    buildSampler();
    drop({0, 3, 25});
    EXPECT_FALSE(gm().isLevelFailed);
    EXPECT_FALSE(gm().isLevelComplete);
}

TEST_F(LevelTrackTest, ASolidLakeFailsTheLevelASecondAfterTheContact) {
    world.beginCreation();
    auto* course = world.createObject("Course");
    track = course->addComponent<LevelTrack>();
    track->pieces = {piece(TrackPieceKind::flat, 10)};
    track->water.solid = true;
    world.endCreation();
    frame();
    auto* ball = world.createObject("Player");
    ball->setTag("Player");
    ball->transform().setPosition({0, -2.5f, 20});
    ball->addComponent<mt::SphereCollider>()->radius = 0.3f;
    ball->addComponent<mt::Rigidbody>();
    game_Manager& gm = *manager->getComponent<game_Manager>();
    int framesToFail = 0;
    while (!gm.isLevelFailed && framesToFail < 600) {
        frame();
        ++framesToFail;
    }
    // About 0.2 s falling onto it, then one second.
    EXPECT_TRUE(gm.isLevelFailed);
    EXPECT_GT(framesToFail, 60);
    EXPECT_LT(framesToFail, 100);
}

TEST_F(LevelTrackTest, EverythingItBuildsIsDrawnWithAShape) {
    buildSampler();
    int renderers = 0;
    for (auto* r : track->gameObject().getComponentsInChildren<mt::MeshRenderer>(true)) {
        ++renderers;
        EXPECT_NE(r->mesh(), nullptr) << r->gameObject().path();
    }
    EXPECT_GT(renderers, 50);
}

// Over the finish line a gate with a chequered banner: two rows of alternating squares across it,
// dark on the white cloth, none of them in a bike's way.
TEST_F(LevelTrackTest, TheFinishGateCarriesAChequeredBanner) {
    buildSampler();
    mt::Transform* banner = nullptr;
    for (auto* t : track->gameObject().getComponentsInChildren<mt::Transform>(true))
        if (t->gameObject().name() == "Banner" && t->parent() && t->parent()->gameObject().name() == "Finish") banner = t;
    ASSERT_NE(banner, nullptr);
    std::vector<std::pair<float, float>> squares;  // (x, y) of the dark ones
    for (mt::Transform* c : banner->children())
        if (c->gameObject().name() == "Square") {
            squares.emplace_back(c->localPosition().x, c->localPosition().y);
            EXPECT_EQ(c->gameObject().getComponent<mt::Collider>(), nullptr);
        }
    ASSERT_GE(squares.size(), 8u);
    std::sort(squares.begin(), squares.end());
    int top = 0;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        top += squares[i].second > 0;
        // Neighbours along the banner sit in opposite rows.
        if (i > 0) {
            EXPECT_NE(squares[i].second > 0, squares[i - 1].second > 0) << i;
        }
    }
    EXPECT_NEAR(top, static_cast<int>(squares.size()) - top, 1);
    EXPECT_GT(banner->position().y, 3.5f) << "above a standing rider";
}

TEST_F(LevelTrackTest, FaultsOfADescriptionNameTheirField) {
    using K = TrackPieceKind;
    const struct {
        std::vector<TrackPiece> pieces;
        bool withManager;
        float timeLimit;
        std::vector<TrackProp> props;
        const char* field;
    } cases[] = {
        {{piece(K::flat, 10), piece(K::flat, 0)}, true, 0, {}, "pieces[1].length"},
        {{[] { auto p = piece(K::steps, 0); p.count = 0; return p; }()}, true, 0, {}, "pieces[0].count"},
        {{[] { auto p = piece(K::obstacle, 5); p.size = {1, 0, 1}; return p; }()}, true, 0, {}, "pieces[0].size"},
        {{piece(K::finish, 5)}, false, 0, {}, "gameManager"},
        {{piece(K::flat, 5)}, true, 60, {}, "clock"},
        {{piece(K::flat, 5)}, true, 0, {TrackProp{"castle", {0, 0, 0}, 1, 0}}, "props[0].kind"},
        {{piece(K::flat, 5), [] { auto p = piece(K::tunnel, 30); p.clearance = 1.5f; return p; }()}, true, 0, {}, "pieces[1].clearance"},
        {{[] { auto p = piece(K::tunnel, 30); p.dark.fadeTime = 0; return p; }()}, true, 0, {}, "pieces[0].dark.fadeTime"},
        {{[] { auto p = piece(K::tunnel, 30); p.dark.maxFog = -1; return p; }()}, true, 0, {}, "pieces[0].dark.maxFog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        LevelTrack t;
        t.pieces = c.pieces;
        if (c.withManager) t.gameManager = manager;
        t.timeLimit = c.timeLimit;
        t.props = c.props;
        auto error = t.validate();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->field, c.field);
    }
    LevelTrack fine;
    fine.pieces = {piece(K::flat, 10), piece(K::finish, 5)};
    fine.gameManager = manager;
    EXPECT_FALSE(fine.validate().has_value());
}

// As a level designer meets them: the scene file is refused, naming the course's field.
TEST_F(LevelTrackTest, ASceneWithAFaultyCourseIsNotLoaded) {
    const struct {
        const char* pieces;
        const char* field;
    } cases[] = {
        {R"([{"kind": "flat", "length": 10}, {"kind": "loop", "length": 10}])", "LevelTrack.pieces[1].kind"},
        {R"([{"kind": "ramp", "length": 0, "height": 1}])", "LevelTrack.pieces[0].length"},
        {R"([{"kind": "finish", "length": 10}])", "LevelTrack.gameManager"},
        {R"([{"kind": "tunnel", "length": 40, "dark": {"fadeTime": -2}}])", "LevelTrack.pieces[0].dark.fadeTime"},
        {R"([{"kind": "tunnel", "length": 40, "dark": {"fadeTime": "slow"}}])", "LevelTrack.pieces[0].dark.fadeTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string text = std::string(R"({"objects": [{"name": "Course", "components": [{"type": "LevelTrack",
            "fields": {"pieces": )") + c.pieces + "}}]}]}";
        mt::SceneParser parser(mt::ContentFiles(std::string(MT_SOURCE_DIR) + "/content"), mt::LayerTable{});
        mt::SceneDesc desc;
        std::optional<mt::LoadError> error = parser.parseScene("scenes/course.json", text, desc);
        const std::size_t before = world.objects().size();
        if (!error) {
            world.beginCreation();
            error = mt::SceneBuilder(world, nullptr).create(desc, nullptr);
            world.endCreation();
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->field, c.field) << error->text();
        EXPECT_EQ(world.objects().size(), before);  // nothing of it was built
    }
}

// Forbidden ground and planks that give way, on a course of their own:
//   0 … 10 flat, 10 … 16 lava pool, 16 … 26 flat, 26 … 34 falling plank (1 s), 34 … 42 plank
//   0.8 m to the right, 42 … 62 tunnel, 62 … 72 flat
class NewPieces : public LevelTrackTest {
protected:
    void build() {
        using K = TrackPieceKind;
        std::vector<TrackPiece> pieces = {piece(K::flat, 10), piece(K::pool, 6), piece(K::flat, 10),
                                          piece(K::plank, 8), piece(K::plank, 8), piece(K::tunnel, 20),
                                          piece(K::flat, 10)};
        pieces[3].fall = true;
        pieces[3].delay = 1;
        pieces[4].offset = 0.8f;
        world.beginCreation();
        track = world.createObject("Course")->addComponent<LevelTrack>();
        track->pieces = pieces;
        world.endCreation();
        frame();
    }
    // A box tagged "Player" the size of the bike's body, held still with its bottom `clearance`
    // above y: where the body is when the wheels below it stand at y.
    mt::GameObject& body(float x, float y, float z, float clearance, const std::string& tag = "Player") {
        auto* o = world.createObject("Body");
        o->setTag(tag);
        o->transform().setPosition({x, y + clearance + 0.25f, z});
        o->addComponent<mt::BoxCollider>()->size = {0.4f, 0.5f, 1.2f};
        o->addComponent<mt::Rigidbody>()->isKinematic = true;
        return *o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    game_Manager& gm() { return *manager->getComponent<game_Manager>(); }
    // The deck's top at (x, z); the bodies stand beside the ray.
    float plankTop(float x, float z) { return groundAt(x, z).y; }
};

// The body moves from a place where nothing happens to where its wheels would touch the surface.
TEST_F(NewPieces, ABikeWhoseWheelsTouchAPoolIsCaughtByItsBody) {
    build();
    auto& b = body(0, 0, 5, 0.53f);  // on the road before the pool
    frames(3);
    EXPECT_FALSE(gm().isLevelFailed);
    b.transform().setPosition({0, -0.5f + 0.53f + 0.25f, 13});  // wheels on the lava
    frames(3);
    EXPECT_TRUE(gm().isLevelFailed);
}

TEST_F(NewPieces, ABikeWhoseWheelsTouchTheLakeIsCaughtByItsBody) {
    build();
    auto& b = body(5, -3, 30, 1.5f);  // in the air over the lake
    frames(3);
    EXPECT_FALSE(gm().isLevelFailed);
    b.transform().setPosition({5, -3 + 0.53f + 0.25f, 30});  // wheels on the water
    frames(3);
    EXPECT_TRUE(gm().isLevelFailed);
}

TEST_F(NewPieces, NoRayStopsAtAForbiddenVolume) {
    build();
    // Straight down through the pool's trigger to its bed, and through the lake's to its bed.
    Ground pool = groundAt(0, 13, true);
    ASSERT_TRUE(pool.hit);
    EXPECT_EQ(pool.tag, "lava");
    EXPECT_LT(pool.y, -0.9f);
    Ground lake = groundAt(5, 30, true);
    ASSERT_TRUE(lake.hit);
    EXPECT_NEAR(lake.y, -6, 1e-3f);
}

TEST_F(NewPieces, APlankGivesWayOnlyAfterThePlayerHasRiddenOntoIt) {
    build();
    EXPECT_NEAR(plankTop(0.5f, 30), 0, 1e-3f);
    EXPECT_EQ(groundAt(0.8f, 38).tag, "bri");
    EXPECT_NEAR(groundAt(-0.6f, 38).y, -6, 1e-3f);  // the second plank lies to the right
    auto& other = body(-0.4f, 0, 30, 0.5f, "Untagged");
    frames(120);
    EXPECT_NEAR(plankTop(0.5f, 30), 0, 1e-3f) << "something that is not the player leaves it standing";
    world.destroyImmediate(&other);
    body(-0.4f, 0, 30, 0.5f);
    frames(50);  // five sixths of its second
    EXPECT_NEAR(plankTop(0.5f, 30), 0, 1e-3f);
    frames(60);
    EXPECT_LT(plankTop(0.5f, 30), -1.5f) << "it has dropped";
    EXPECT_NEAR(plankTop(0.8f, 38), 0, 1e-3f) << "the plank after it stays";
}

// 0 … 10 flat, 10 … 20 a seesaw on a pivot 1 m high, 20 … 30 flat.
TEST_F(LevelTrackTest, ASeesawRestsOnItsNearEndAndAWeightPastThePivotTipsIt) {
    using K = TrackPieceKind;
    world.beginCreation();
    track = world.createObject("Course")->addComponent<LevelTrack>();
    track->pieces = {piece(K::flat, 10), piece(K::seesaw, 10), piece(K::flat, 10)};
    track->pieces[1].height = 1;
    world.endCreation();
    for (int i = 0; i < 180; ++i) frame();
    EXPECT_NEAR(groundAt(0, 10.3f).y, 0.1f, 0.15f) << "the near end is down at the road";
    EXPECT_NEAR(groundAt(0, 19.7f).y, 1.9f, 0.15f) << "the far end is up";
    EXPECT_EQ(groundAt(0, 15).tag, "bri");
    // A heavy box dropped on the far half.
    auto* load = world.createObject("Load");
    load->transform().setPosition({0, 3, 18});
    load->addComponent<mt::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
    load->addComponent<mt::Rigidbody>()->mass = 150;
    for (int i = 0; i < 120; ++i) frame();
    load->setActive(false);
    EXPECT_LT(groundAt(0, 19.7f).y, 0.4f) << "the far end came down";
    EXPECT_GT(groundAt(0, 10.3f).y, 1.5f);
}

TEST_F(LevelTrackTest, FaultsOfTheNewPiecesNameTheirField) {
    using K = TrackPieceKind;
    const struct {
        TrackPiece piece;
        const char* field;
    } cases[] = {
        {[] { auto p = piece(K::plank, 8); p.delay = -1; return p; }(), "pieces[0].delay"},
        {[] { auto p = piece(K::plank, 8); p.offset = 9; return p; }(), "pieces[0].offset"},
        {[] { auto p = piece(K::pool, 8); p.surface = "jelly"; return p; }(), "pieces[0].surface"},
        {piece(K::pool, 0), "pieces[0].length"},
        {piece(K::seesaw, 10), "pieces[0].height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        LevelTrack t;
        t.pieces = {c.piece};
        auto error = t.validate();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->field, c.field);
    }
    LevelTrack lake;
    lake.water.catchHeight = -1;
    ASSERT_TRUE(lake.validate().has_value());
    EXPECT_EQ(lake.validate()->field, "water.catchHeight");
}

}  // namespace
