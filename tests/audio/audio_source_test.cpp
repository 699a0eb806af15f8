// Audio sources against the silent backend: playing, stopping, pausing, the global pause, volume.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/world.h"

using namespace mt;

namespace {
// The backend reference is a static_cast, so the fixture counts on a service added without
// arguments holding the silent backend. The members initialise in this order, since audio needs
// world and backend needs audio.
struct AudioWorld : ::testing::Test {
    World world;
    AudioService& audio = world.addService<AudioService>();
    SilentAudioBackend& backend = static_cast<SilentAudioBackend&>(audio.backend());
    std::shared_ptr<AudioClip> oneSecond = std::make_shared<AudioClip>();

    AudioWorld() {
        world.log().setEcho(false);
        oneSecond->name = "crash";
        // The tests count on these samples lasting one second; their values are zero because only
        // timing and gain are checked.
        oneSecond->samples.assign(44100, 0.0f);
    }
    AudioSource* source(bool playOnAwake = false) {
        GameObject* o = world.createObject("Sound");
        // Fields are set before the object's creation calls run, as a scene load does.
        world.beginCreation();
        auto* s = o->addComponent<AudioSource>();
        s->clip = {oneSecond->name, oneSecond};
        s->playOnAwake = playOnAwake;
        world.endCreation();
        return s;
    }
    void run(float seconds) {
        // Adding a half before the cast rounds to the nearest frame count, so a product such as
        // 0.7 * 10 that lands just below 7 still gives seven frames.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) world.frame(0.1f);
    }
};
}  // namespace

TEST_F(AudioWorld, ANonLoopingClipEndsByItselfALoopingOneGoesOn) {
    AudioSource* once = source();
    AudioSource* loop = source();
    loop->loop = true;
    once->play();
    loop->play();
    run(0.5f);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.4f, 1e-4);  // the frame it started in does not count
    // Twelve frames have now run and eleven count, which makes 1.1 s: the single clip is over and
    // back at 0, the loop has wrapped to 0.1.
    run(0.7f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.0f);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_NEAR(loop->time(), 0.1f, 1e-4);
    EXPECT_EQ(backend.starts, 2);
    // The one stop belongs to the clip that ended; wrapping round adds neither a start nor a stop.
    EXPECT_EQ(backend.stops, 1);
}

TEST_F(AudioWorld, PitchSpeedsPlaybackAndPlayRestarts) {
    AudioSource* s = source();
    s->pitch = 2;
    s->play();
    run(0.3f);
    // Three frames of which two count, at double pitch: 2 * 0.1 * 2 = 0.4.
    EXPECT_NEAR(s->time(), 0.4f, 1e-4);
    s->play();
    EXPECT_EQ(s->time(), 0.0f);
    run(0.1f);
    EXPECT_EQ(backend.starts, 2);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    run(0.1f);
    // Playing again over a running sound counted as a second start but not as a stop, so only the
    // explicit stop shows here.
    EXPECT_EQ(backend.stops, 1);
}

TEST_F(AudioWorld, PauseAndUnPauseKeepThePlace) {
    AudioSource* s = source();
    s->play();
    run(0.3f);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    run(0.5f);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
    EXPECT_EQ(backend.pauses, 1);
    s->unPause();
    run(0.2f);
    // Both frames after the resume count, unlike the first one after play(): 0.2 held plus 0.2
    // makes 0.4.
    EXPECT_NEAR(s->time(), 0.4f, 1e-4);
    EXPECT_EQ(backend.resumes, 1);
    s->unPause();  // not paused: nothing
    s->stop();
    s->pause();  // stopped: nothing
    EXPECT_FALSE(s->isPaused());
}

TEST_F(AudioWorld, TheGlobalPauseHoldsAllButTheSourcesThatIgnoreIt) {
    AudioSource* engine = source();
    AudioSource* music = source();
    music->ignoreListenerPause = true;
    engine->play();
    music->play();
    run(0.2f);
    {
        // The AudioListener calls are static and take no world, so one has to be current while
        // they run.
        CurrentWorld cw(world);
        AudioListener::setPause(true);
        EXPECT_TRUE(AudioListener::pause());
    }
    run(0.5f);
    EXPECT_TRUE(engine->isPlaying());  // held, not paused by itself
    EXPECT_NEAR(engine->time(), 0.1f, 1e-4);
    EXPECT_NEAR(music->time(), 0.6f, 1e-4);
    // Lifting the pause through the service undoes the one set through AudioListener: both work on
    // the same state.
    audio.setPaused(false);
    run(0.2f);
    EXPECT_NEAR(engine->time(), 0.3f, 1e-4);
    // There are two sources but a single pause and resume, because the backend is not asked to
    // hold the music.
    EXPECT_EQ(backend.pauses, 1);
    EXPECT_EQ(backend.resumes, 1);
}

TEST_F(AudioWorld, MuteAndMasterVolumeScaleWhatIsHeard) {
    AudioSource* s = source();
    s->volume = 0.5f;
    s->play();
    run(0.1f);
    EXPECT_FLOAT_EQ(backend.lastGain, 0.5f);
    {
        CurrentWorld cw(world);
        AudioListener::setVolume(0.6f);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0.6f);
        AudioListener::setVolume(3);
        // A master volume above 1 is clamped to 1.
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
        AudioListener::setVolume(0.6f);
    }
    run(0.1f);
    // The gain is the source's volume times the master volume, 0.5 * 0.6 = 0.3.
    EXPECT_FLOAT_EQ(backend.lastGain, 0.3f);
    s->mute = true;
    run(0.1f);
    EXPECT_FLOAT_EQ(backend.lastGain, 0.0f);
    EXPECT_FLOAT_EQ(s->effectiveGain(), 0.0f);
    EXPECT_TRUE(s->isPlaying());  // muted sources play on silently
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
}

TEST_F(AudioWorld, ActivationPlaysOnAwakeAndDeactivationStops) {
    AudioSource* breathing = source(true);
    // No frame has run yet: ending the creation is enough to start a source with playOnAwake.
    EXPECT_TRUE(breathing->isPlaying());
    breathing->gameObject().setActive(false);
    EXPECT_FALSE(breathing->isPlaying());
    breathing->gameObject().setActive(true);
    EXPECT_TRUE(breathing->isPlaying());
    breathing->setEnabled(false);
    EXPECT_FALSE(breathing->isPlaying());
}

TEST_F(AudioWorld, ANewClipStopsThePlayingOneAndNoClipPlaysNothing) {
    auto skid = std::make_shared<AudioClip>();
    skid->name = "skid";
    // This clip has a length but no samples. The 1.5 s run below is longer than the first clip, so
    // still playing then proves that the new length is used.
    skid->lengthSeconds = 2;
    AudioSource* s = source();
    s->play();
    run(0.1f);
    s->setClip({skid->name, skid});
    EXPECT_FALSE(s->isPlaying());
    s->play();
    run(1.5f);
    EXPECT_TRUE(s->isPlaying());  // a known length without samples counts too
    s->clip = {};
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioTypes, SourcesAreReachableByName) {
    // The types have to be registered before the lookup. Fields are found under their C++
    // spelling, operations under a capitalised one.
    registerAudioTypes();
    const TypeInfo* t = Registry::global().find("AudioSource");
    ASSERT_TRUE(t);
    for (const char* f : {"clip", "volume", "pitch", "loop", "mute", "playOnAwake", "ignoreListenerPause"})
        EXPECT_TRUE(t->field(f)) << f;
    EXPECT_EQ(t->field("clip")->type->name, "AudioClip");
    for (const char* op : {"Play", "Pause", "UnPause", "Stop"}) EXPECT_TRUE(t->op(op)) << op;
}
