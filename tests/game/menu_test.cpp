// The main menu and the player's settings: panels, control mode, exit, the music / sound /
// vibration toggles and the controllers that mute sources by them.
#include "menu_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/audio_settings.h"
#include "game/menu_manager.h"
#include "engine/ui/orientation_layout.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/sound_controllers.h"

namespace menutest {
namespace {

// Plain pointers to one built menu. They own nothing, and a test that enters the menu scene again
// builds a new Menu instead of reusing these.
struct Menu {
    menuManager* manager;
    mt::GameObject *mainPanel, *settings, *exitDialog, *handleMark, *tiltMark;
};

class MainMenuTest : public MenuTest {
protected:
    // Wraps buildMenu() in build(), so the manager's creation calls come only after all its panel
    // references are set. build() returns nothing, hence the copy out through the captured m.
    Menu makeMenu() {
        Menu m{};
        build([&] { m = buildMenu(); });
        return m;
    }
    // Call it through makeMenu(). It adds the manager first and fills in its panels afterwards, so
    // outside build() the manager could be started with its references still empty.
    Menu buildMenu() {
        Menu m{};
        mt::GameObject* root = make("Menu");
        m.manager = root->addComponent<menuManager>();
        m.mainPanel = make("MainMenu", root);
        m.settings = make("SettingDialog", root);
        m.exitDialog = make("CloseDialog", root);
        m.handleMark = make("ButtonSelector", m.settings);
        m.tiltMark = make("TiltSelector", m.settings);
        // Both dialogs begin hidden and the main panel visible, the state from which the panel
        // test opens them one at a time.
        m.settings->setActive(false);
        m.exitDialog->setActive(false);
        m.manager->MainMenu = m.mainPanel;
        m.manager->settingDialog = m.settings;
        m.manager->closeDialog = m.exitDialog;
        m.manager->ButtonSelector = m.handleMark;
        m.manager->TiltSelector = m.tiltMark;
        return m;
    }
};

// Time scale, volume and control mode are first set to values the menu must change, so the checks
// cannot pass on defaults. The stored mode is 2 for the handle and 3 for tilt, and each selector
// mark is active only in its own mode.
TEST_F(MainMenuTest, EveryVisitReleasesTimeAndSoundAndPutsTheHandleControlsBack) {
    enter("MainMenu");
    world.time().timeScale = 0;  // as a level leaves it
    listener->setVolume(0.2f);
    prefs->setInt("ControlMode", 3);
    Menu m = makeMenu();
    frame();
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FLOAT_EQ(listener->volume(), 1);
    EXPECT_EQ(prefs->getInt("ControlMode"), 2);
    EXPECT_EQ(device->sleepTimeout(), mt::SleepTimeout::never);
    EXPECT_TRUE(m.handleMark->activeSelf());
    EXPECT_FALSE(m.tiltMark->activeSelf());

    // Tilt chosen, then a level and back: the handle mark again.
    m.manager->TiltModeActive();
    // The 3 must outlive this frame: putting the handle back belongs to the menu's arrival and is
    // not repeated while the menu runs.
    frame();
    EXPECT_EQ(prefs->getInt("ControlMode"), 3);
    EXPECT_FALSE(m.handleMark->activeSelf());
    EXPECT_TRUE(m.tiltMark->activeSelf());
    enter("level1");
    frame();
    // The level leaves the tilt choice stored, so the 2 found below comes from the next menu and
    // not from leaving the first one.
    EXPECT_EQ(prefs->getInt("ControlMode"), 3);
    enter("MainMenu");
    // The loaded scene holds no menu of its own, so each visit needs a newly built one, whose
    // creation does the reset.
    Menu again = makeMenu();
    frame();
    EXPECT_EQ(prefs->getInt("ControlMode"), 2);
    EXPECT_TRUE(again.handleMark->activeSelf());
    EXPECT_FALSE(again.tiltMark->activeSelf());
}

// Calls the button handlers directly and checks the panels with no frame in between: each handler
// has to switch its panels before it returns.
TEST_F(MainMenuTest, ThePanelsFollowTheButtons) {
    enter("MainMenu");
    Menu m = makeMenu();
    frame();
    EXPECT_FALSE(m.manager->isSetting);
    m.manager->Setting();
    EXPECT_TRUE(m.settings->activeSelf());
    EXPECT_FALSE(m.mainPanel->activeSelf());
    EXPECT_TRUE(m.manager->isSetting);
    m.manager->SettingBack();
    EXPECT_FALSE(m.settings->activeSelf());
    EXPECT_TRUE(m.mainPanel->activeSelf());
    m.manager->Exit();
    EXPECT_TRUE(m.exitDialog->activeSelf());
    EXPECT_FALSE(m.mainPanel->activeSelf());
    EXPECT_TRUE(m.manager->isQuit);
    m.manager->ExitGame();
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(calls("U3DToAndroidExit").size(), 1u);
    EXPECT_TRUE(calls("U3DToAndroidExit")[0].args.empty());
    // Play is called with the exit dialog still open and must work all the same. The scene name is
    // read one frame later, so nothing here depends on the change happening inside the call.
    m.manager->Play();
    frame();
    EXPECT_EQ(scene(), "LevelSelection");
}


// pressBack() runs one frame with the key down and one with it up, so a reaction to either would
// show. calls() without a name returns every recorded call, which also proves that building the
// menu makes none.
TEST_F(MainMenuTest, TheMenuDoesNotAnswerTheBackKey) {
    enter("MainMenu");
    makeMenu();
    frame();
    pressBack();
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(calls().empty());
}

// ---------------------------------------------------------------- settings toggles

class SettingsTest : public MenuTest {
protected:
    // Besides returning the component it sets music and mark, which the tests read directly, so
    // call it before using either.
    audio* makeSettings() {
        audio* a = nullptr;
        build([&] { a = buildSettings(); });
        return a;
    }
    // Runs inside build(): the component exists before its buttons, sprite names and source are
    // assigned, and must not start until they are.
    audio* buildSettings() {
        mt::GameObject* root = make("Settings");
        music = make("Music", root)->addComponent<mt::AudioSource>();
        auto* a = root->addComponent<audio>();
        a->musicButton = make("MusicButton", root)->addComponent<mt::Button>();
        a->soundButton = make("SoundButton", root)->addComponent<mt::Button>();
        a->vibrateButton = make("VibrateButton", root)->addComponent<mt::Button>();
        // Only the music and sound buttons get an image. Vibration shows its state by switching
        // the check mark on and off, so picture() must not be used on its button.
        a->musicButton->gameObject().addComponent<mt::Image>();
        a->soundButton->gameObject().addComponent<mt::Image>();
        a->MusicOn = "music_on";
        a->MusicOff = "music_off";
        a->SoundOn = "sound_on";
        a->SoundOff = "sound_off";
        a->MusicAudio = music;
        mark = make("Check", &a->vibrateButton->gameObject());
        a->VibrationSelector = mark;
        return a;
    }
    // Needs an image on the button. The result is empty until the settings component has chosen a
    // sprite.
    std::string picture(const mt::Ref<mt::Button>& b) { return b->getComponent<mt::Image>()->sprite; }

    mt::AudioSource* music = nullptr;
    mt::GameObject* mark = nullptr;
};

// The preferences start with none of the three keys. The test wants the text ON really written to
// the store, not merely assumed when a key is absent.
TEST_F(SettingsTest, AFirstRunStoresOnForAllThreeAndShowsThem) {
    enter("MainMenu");
    audio* a = makeSettings();
    frame();
    EXPECT_EQ(prefs->getString("MusicStatus"), "ON");
    EXPECT_EQ(prefs->getString("SoundStatus"), "ON");
    EXPECT_EQ(prefs->getString("VibrationStatus"), "ON");
    EXPECT_FALSE(music->mute);
    EXPECT_EQ(picture(a->musicButton), "music_on");
    EXPECT_EQ(picture(a->soundButton), "sound_on");
    EXPECT_TRUE(mark->activeSelf());
}

// Starts from the ON state of a first run. No frame runs between a toggle and its checks, so
// store, mute flag and picture must all change within the call.
TEST_F(SettingsTest, EachToggleFlipsItsSettingBothWays) {
    enter("MainMenu");
    audio* a = makeSettings();
    frame();
    a->MusicChange();
    EXPECT_EQ(prefs->getString("MusicStatus"), "OFF");
    EXPECT_TRUE(music->mute);
    EXPECT_EQ(picture(a->musicButton), "music_off");
    a->MusicChange();
    EXPECT_EQ(prefs->getString("MusicStatus"), "ON");
    EXPECT_FALSE(music->mute);
    a->SoundChange();
    EXPECT_EQ(prefs->getString("SoundStatus"), "OFF");
    EXPECT_EQ(picture(a->soundButton), "sound_off");

    // Vibration: a buzz only when it is switched on.
    a->VibrationChange();
    EXPECT_EQ(prefs->getString("VibrationStatus"), "OFF");
    EXPECT_FALSE(mark->activeSelf());
    // Zero covers more than switching off: storing and showing ON in the first frame did not buzz
    // either. The count adds up, so the one expected below is the buzz of switching on again.
    EXPECT_EQ(device->vibrationCount(), 0);
    a->VibrationChange();
    EXPECT_EQ(prefs->getString("VibrationStatus"), "ON");
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_EQ(device->vibrationCount(), 1);
}

TEST_F(SettingsTest, AStoredValueOtherThanOnOrOffDisablesItsToggle) {
    // Stored before the component is built, since it reads the settings when it starts. A status
    // that is neither ON nor OFF must survive both start and toggle unchanged.
    prefs->setString("MusicStatus", "maybe");
    prefs->setString("VibrationStatus", "");
    enter("MainMenu");
    music = nullptr;
    audio* a = makeSettings();
    // A first run would leave the source unmuted, so treating the unknown status as ON would clear
    // this flag and fail the check below.
    music->mute = true;  // as the scene set it
    frame();
    a->MusicChange();
    a->VibrationChange();
    EXPECT_EQ(prefs->getString("MusicStatus"), "maybe");
    EXPECT_EQ(prefs->getString("VibrationStatus"), "");
    EXPECT_TRUE(music->mute);
    EXPECT_EQ(picture(a->musicButton), "");
    EXPECT_EQ(device->vibrationCount(), 0);
}

// ---------------------------------------------------------------- sound controllers

class SoundsTest : public MenuTest {
protected:
    SoundsController* makeSounds(bool giveArray) {
        SoundsController* s = nullptr;
        build([&] { s = buildSounds(giveArray); });
        return s;
    }
    // Sets source for the tests. Without giveArray the controller's list stays empty, and the
    // level tests then rely on it finding the source on its own object.
    SoundsController* buildSounds(bool giveArray) {
        mt::GameObject* o = make("Ambience");
        source = o->addComponent<mt::AudioSource>();
        // With its own start switched off, the source can only be started by the controller, so
        // every start counted is the controller's.
        source->playOnAwake = false;
        source->clip.ptr = std::make_shared<mt::AudioClip>(mt::AudioClip{"chirp", 22050, 1, {}, 0.5f});
        auto* s = o->addComponent<SoundsController>();
        if (giveArray) s->ad1 = {mt::Ref<mt::AudioSource>(source)};
        return s;
    }
    // Counts the starts of the source: each play() starts it from the beginning.
    int startsOver(double secondsToRun) {
        int starts = 0;
        float last = source->time();
        bool wasPlaying = source->isPlaying();
        // Adding 0.5 before the cast rounds to the nearest frame: 1.1 s gives 66 frames, 9.5 s
        // gives 570.
        for (int i = 0; i < static_cast<int>(secondsToRun * 60 + 0.5); ++i) {
            frame();
            // A start shows as silence turning into playing, or as a playing position that jumps
            // back. A source already playing on entry is not counted.
            if (source->isPlaying() && (!wasPlaying || source->time() < last)) ++starts;
            wasPlaying = source->isPlaying();
            last = source->time();
        }
        return starts;
    }
    mt::AudioSource* source = nullptr;
};

TEST_F(SoundsTest, InTheMenuTheSourcesPlayOnceWhenCreated) {
    enter("MainMenu");
    makeSounds(true);
    EXPECT_TRUE(source->isPlaying());  // started by its creation
    // The start at creation came before counting began, so 0 means no repetition within 25 s, time
    // enough for two in a level.
    EXPECT_EQ(startsOver(25), 0);
}

TEST_F(SoundsTest, InALevelTheyPlayAfterOneSecondAndThenEveryTen) {
    enter("level1");
    makeSounds(false);
    frame();
    EXPECT_FALSE(source->isPlaying());
    // Traced from creation: this ends at about 1.12 s and catches the start at 1 s. The next run
    // ends at 10.62 s with none, the third at 11.62 s with the one at 11 s, and the last at 31.62
    // s with those at 21 s and 31 s.
    EXPECT_EQ(startsOver(1.1), 1);
    EXPECT_EQ(startsOver(9.5), 0);
    EXPECT_EQ(startsOver(1.0), 1);
    EXPECT_EQ(startsOver(20), 2);
    // Time frozen: the repetition waits.
    world.time().timeScale = 0;
    EXPECT_EQ(startsOver(30), 0);
}

// Muting and starting are separate: the timed start still happens with the sound off, and only the
// mute flag silences it.
TEST_F(SoundsTest, SoundOffMutesTheSourcesThoughTheyStillStart) {
    prefs->setString("SoundStatus", "OFF");
    enter("level1");
    makeSounds(false);
    frame();
    EXPECT_EQ(startsOver(1.1), 1);
    EXPECT_TRUE(source->mute);
}

TEST_F(SoundsTest, MusicOffMutesTheSourcesOfAnAudioController) {
    for (auto [status, muted] : {std::pair{"OFF", true}, {"ON", false}}) {
        prefs->setString("MusicStatus", status);
        mt::GameObject* o = make("Music");
        auto* first = o->addComponent<mt::AudioSource>();
        auto* second = o->addComponent<mt::AudioSource>();
        // Both flags start opposite to the expected result, so ON has to unmute actively and OFF
        // has to mute.
        first->mute = second->mute = !muted;
        auto* c = o->addComponent<AudioController>();
        frame();
        // The test never fills this list: the controller collects both sources from its own
        // object.
        EXPECT_EQ(c->ad1.size(), 2u);
        EXPECT_EQ(first->mute, muted) << status;
        EXPECT_EQ(second->mute, muted) << status;
    }
}

}  // namespace
}  // namespace menutest

namespace menutest {
namespace {

// A phone turned upright gets the portrait places and scale; turned back, the scene's own.
TEST_F(MenuTest, TheMenusFollowTheScreenBetweenLandscapeAndPortrait) {
    mt::OrientationLayout* layout = nullptr;
    mt::RectTransform* button = nullptr;
    build([&] {
        mt::GameObject* canvas = make("Canvas");
        canvas->addComponent<mt::Canvas>();
        button = make("Button", canvas)->addComponent<mt::RectTransform>();
        // The scene's own place is set before the layout starts, because the layout must remember
        // it to restore it after portrait.
        button->anchoredPosition = {400, -268};
        layout = canvas->addComponent<mt::OrientationLayout>();
        mt::PortraitRect p;
        p.target = button;
        p.anchoredPosition = {0, -700};
        p.sizeDelta = {220, 80};
        layout->portrait.push_back(p);
    });
    auto* canvas = layout->getComponent<mt::Canvas>();
    frame();
    EXPECT_EQ(canvas->referenceResolution, mt::Vec2(1280, 720));
    EXPECT_EQ(button->anchoredPosition, mt::Vec2(400, -268));
    // Taller than wide, which makes it portrait: the canvas reference turns from 1280 by 720 to
    // 720 by 1280.
    input->setScreenSize(1080, 2400);
    frame();
    EXPECT_TRUE(layout->isPortrait());
    EXPECT_EQ(canvas->referenceResolution, mt::Vec2(720, 1280));
    EXPECT_EQ(button->anchoredPosition, mt::Vec2(0, -700));
    EXPECT_EQ(button->sizeDelta, mt::Vec2(220, 80));
    input->setScreenSize(2400, 1080);
    frame();
    EXPECT_EQ(canvas->referenceResolution, mt::Vec2(1280, 720));
    EXPECT_EQ(button->anchoredPosition, mt::Vec2(400, -268));
    // The test never set this size. It is what the button had before portrait made it 220 by 80,
    // so the size is restored along with the place.
    EXPECT_EQ(button->sizeDelta, mt::Vec2(100, 100));
}

}  // namespace
}  // namespace menutest
