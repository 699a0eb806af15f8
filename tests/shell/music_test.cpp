// The background music: one looping player across scenes, switched through BGM_ON / BGM_OFF and
// kept under "BGM_TYPE"; the settings widget's toggle and volume slider ("BGM_VOLUME_TYPE").
#include "shell_fixture.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "shell/zr_bgm_manager.h"
#include "shell/zr_music_setting.h"

namespace shelltest {
namespace {

// The host is attached in the constructor, so it is there before a test creates its first widget.
class MusicTest : public ShellTest {
protected:
    MusicTest() { withHost(); }
    // instance is static and would outlive this test's world, so it is emptied here for the next
    // test to start without a player.
    ~MusicTest() override { ZR_BgmManager::instance = nullptr; }

    // reset() names the object and gives it its audio source. The track is then put straight into
    // the resource reference, so no file is loaded, and this happens before the frame in which the
    // player starts.
    ZR_BgmManager* makePlayer(const std::string& name = "Music") {
        mt::GameObject* o = make(name);
        auto* bgm = o->addComponent<ZR_BgmManager>();
        bgm->reset();
        bgm->_backGroundMusic.name = "track";
        bgm->_backGroundMusic.ptr = track;
        return bgm;
    }
    struct Widget {
        ZR_MusicSetting* setting;
        mt::Toggle* toggle;
        mt::Slider* slider;
        mt::Text* value;
    };
    // Links the controls by hand, as a scene file would. The tests do this before running a frame,
    // so the widget finds its fields filled when it starts.
    Widget makeWidget() {
        mt::GameObject* o = make("Settings");
        Widget w{o->addComponent<ZR_MusicSetting>(), make("Toggle", o)->addComponent<mt::Toggle>(),
                 make("Slider", o)->addComponent<mt::Slider>(), make("Value", o)->addComponent<mt::Text>()};
        w.setting->_BGMController = w.toggle;
        w.setting->_volumeSlider = w.slider;
        w.setting->_volumeValue = w.value;
        return w;
    }
    // Follows instance and _aud without a check; the tests call it after makePlayer() and a frame.
    mt::AudioSource& source() { return *ZR_BgmManager::instance->_aud; }

    // Kept by the fixture, so a test can compare pointers to see that the player uses this very
    // clip.
    std::shared_ptr<mt::AudioClip> track = std::make_shared<mt::AudioClip>(mt::AudioClip{"track", 22050, 1, {}, 0});
};

TEST_F(MusicTest, TheSetUpNamesThePlayerAndGivesItALoopingSourceThatPlaysThroughThePause) {
    ZR_BgmManager* bgm = makePlayer("Whatever");
    EXPECT_EQ(bgm->gameObject().name(), "ZR_BGM Manager");
    ASSERT_TRUE(bgm->_aud);
    EXPECT_TRUE(bgm->_aud->loop);
    EXPECT_TRUE(bgm->_aud->ignoreListenerPause);
}

TEST_F(MusicTest, AFirstRunPlaysTheMusicAndTheWidgetShowsOnAndSix) {
    makePlayer();
    Widget w = makeWidget();
    frame();
    EXPECT_TRUE(logged("BGM 开启"));
    EXPECT_TRUE(source().isPlaying());
    EXPECT_EQ(source().clip.get(), track.get());
    // Nothing was stored before, so the first run itself writes the "on" state as 1.
    EXPECT_EQ(prefs->getInt("BGM_TYPE"), 1);
    EXPECT_TRUE(w.toggle->isOn());
    EXPECT_FLOAT_EQ(w.slider->maxValue(), 10);
    // The default is 6 on a slider that ends at 10, which gives a volume of 6 / 10 = 0.6.
    EXPECT_FLOAT_EQ(w.slider->value(), 6);
    EXPECT_FLOAT_EQ(source().volume, 0.6f);
    EXPECT_EQ(w.value->text, "音量：6");
}

TEST_F(MusicTest, SwitchingOffPausesTheMusicAndItStaysOffOnTheNextStart) {
    makePlayer();
    Widget w = makeWidget();
    frame();
    // The toggle reaches the player at once: log line, stored 0 and paused source are all checked
    // without another frame.
    w.toggle->setIsOn(false);
    EXPECT_TRUE(logged("BGM 关闭"));
    EXPECT_EQ(prefs->getInt("BGM_TYPE"), 0);
    EXPECT_TRUE(source().isPaused());

    // The next start of the game: a fresh player reads the stored state.
    world.destroy(&ZR_BgmManager::instance->gameObject());
    world.destroy(&w.setting->gameObject());
    // The old player has to be gone before the next one is made; while it exists, a new player
    // counts as the second and is removed.
    frame();
    // Emptied so that the "off" line found below must come from the new start and not from the
    // toggle above.
    world.log().clear();
    makePlayer();
    Widget again = makeWidget();
    frame();
    EXPECT_FALSE(source().isPlaying());
    EXPECT_FALSE(again.toggle->isOn());
    EXPECT_TRUE(logged("BGM 关闭"));
    again.toggle->setIsOn(true);
    EXPECT_TRUE(source().isPlaying());
}

TEST_F(MusicTest, TheVolumeIsStoredAndShownTruncated) {
    makePlayer();
    Widget w = makeWidget();
    frame();
    // Just the stored number and the label are cut to a whole number; the player gets the exact
    // value. 7.6 is stored and shown as 7 but plays at 0.76, and 0.4 is stored as 0 and still
    // plays at 0.04.
    for (auto [value, stored, volume] : {std::tuple{7.6f, 7, 0.76f}, {0.4f, 0, 0.04f}, {10.0f, 10, 1.0f}}) {
        w.slider->setValue(value);
        EXPECT_EQ(prefs->getInt("BGM_VOLUME_TYPE"), stored) << value;
        EXPECT_EQ(w.value->text, "音量：" + std::to_string(stored));
        EXPECT_FLOAT_EQ(source().volume, volume);
    }
}

TEST_F(MusicTest, WithoutAPlayerTheWidgetStaysUnbound) {
    // The stored 3 and the label "scene" are markers: a bound widget would overwrite both when the
    // slider moves to 9.
    prefs->setInt("BGM_VOLUME_TYPE", 3);
    Widget w = makeWidget();
    w.value->text = "scene";
    frame();
    w.slider->setValue(9);
    EXPECT_EQ(prefs->getInt("BGM_VOLUME_TYPE"), 3);
    EXPECT_EQ(w.value->text, "scene");
    ZR_BgmManager::BGM_ON.raise();  // nobody listens: nothing happens
}

TEST_F(MusicTest, ASecondPlayerGoesAndTheTrackDoesNotRestart) {
    makePlayer();
    frame();
    frames(30);
    // Thirty frames of playback give a position to compare with. A restart would fall back to the
    // beginning, and the two frames run later could not catch up.
    const float playedFor = source().time();
    ASSERT_GT(playedFor, 0);
    ZR_BgmManager* first = ZR_BgmManager::instance.get();
    // Held by a Ref because this player is expected to be destroyed, which turns the Ref false.
    mt::Ref<ZR_BgmManager> second(makePlayer());
    frames(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(ZR_BgmManager::instance.get(), first);
    EXPECT_GT(source().time(), playedFor);  // still the same playback
    // One listener is left, so the second player did not stay subscribed when it went.
    EXPECT_EQ(ZR_BgmManager::BGM_ON.size(), 1u);
    EXPECT_TRUE(first->gameObject().survivesSceneLoads());
}

}  // namespace
}  // namespace shelltest
