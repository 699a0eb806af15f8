// The level selection: locks, picking, the three-second start with its interstitial, rewarded
// unlocking through the host and the back key.
#include "menu_fixture.h"

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level_buttons.h"
#include "game/level_selection.h"

namespace menutest {
namespace {

class SelectionTest : public MenuTest {
protected:
    void SetUp() override {
        withAdmanager();
        enter("LevelSelection");
    }
    LevelSelection* makeSelection() {
        build([&] {
            mt::GameObject* root = make("LevelSelection");
            selection = root->addComponent<LevelSelection>();
            selection->LordingPanel = make("LoadingPanel", root);
            mt::Ref<mt::GameObject>* locks[] = {&selection->l1, &selection->l2, &selection->l3, &selection->l4,
                                                &selection->l5, &selection->l6, &selection->l7, &selection->l8,
                                                &selection->l9, &selection->l10};
            for (int n = 1; n <= 10; ++n) {
                mt::GameObject* highlight = make("Highlight" + std::to_string(n), root);
                highlight->setActive(false);
                selection->LevelSelector.emplace_back(highlight);
                *locks[n - 1] = make("Lock" + std::to_string(n), root);
            }
        });
        return selection;
    }
    bool locked(int n) { return selection->lockOf(n)->activeSelf(); }
    bool highlighted(int n) { return selection->LevelSelector[n - 1]->activeSelf(); }

    LevelSelection* selection = nullptr;
};

TEST_F(SelectionTest, AFreshInstallOpensLevelOneOnlyAndStartsItThreeSecondsAfterPlay) {
    world.time().timeScale = 0;  // as a level leaves it
    makeSelection();
    frame();
    EXPECT_EQ(prefs->getInt("level1"), 1);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(selection->LordingPanel->activeSelf());
    for (int n = 2; n <= 10; ++n) EXPECT_TRUE(locked(n)) << n;

    selection->DisplayLoading();  // no pick: level 1
    EXPECT_TRUE(selection->LordingPanel->activeSelf());
    EXPECT_TRUE(selection->isLording);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].method, "ShowAD");
    seconds(2.9);
    EXPECT_EQ(scene(), "LevelSelection");
    seconds(0.2);
    EXPECT_EQ(scene(), "level1");
}

TEST_F(SelectionTest, PickingALockedLevelAsksForAVideoAndHighlightsIt) {
    makeSelection();
    frame();
    selection->LevelSelect(4);
    EXPECT_EQ(selection->LevelName, "level4");
    ASSERT_EQ(calls("PlayVideo").size(), 1u);
    EXPECT_EQ(calls("PlayVideo")[0].args, std::vector<std::string>{"level4"});
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(highlighted(n), n == 4) << n;
    EXPECT_TRUE(logged("level4"));
    EXPECT_TRUE(logged("0"));

    // Play on a locked level asks again and starts nothing.
    selection->DisplayLoading();
    EXPECT_EQ(calls("PlayVideo").size(), 2u);
    EXPECT_FALSE(selection->isLording);

    // The host's answer opens it; its lock goes in the next frame.
    host->inbox().post({"LevelSelection", "PlayVideoSuccess", "level4"});
    frame();
    EXPECT_EQ(prefs->getInt("level4"), 1);
    frame();
    EXPECT_FALSE(locked(4));
    EXPECT_TRUE(locked(3));
}

TEST_F(SelectionTest, PickingAnOpenLevelMakesNoHostCall) {
    prefs->setInt("level2", 1);
    makeSelection();
    frame();
    EXPECT_FALSE(locked(2));
    selection->LevelSelect(2);
    selection->LevelSelect(1);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(2));
}

TEST_F(SelectionTest, ALevelCompletedElsewhereOpensTheNextOnesLock) {
    makeSelection();
    frame();
    EXPECT_TRUE(locked(4));
    prefs->setInt("level4", 1);  // what completing level 3 stores
    frame();
    EXPECT_FALSE(locked(4));
    // Never shown again here, whatever the store says later.
    prefs->setInt("level4", 0);
    frame();
    EXPECT_FALSE(locked(4));
}

TEST_F(SelectionTest, TheBackKeyLeavesForTheMenuExceptWhileALevelLoads) {
    makeSelection();
    frame();
    selection->DisplayLoading();
    pressBack();
    EXPECT_EQ(scene(), "LevelSelection");
    EXPECT_EQ(calls("ShowAD").size(), 1u);

    enter("LevelSelection");
    withAdmanager();
    makeSelection();
    frame();
    pressBack();
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(calls("ShowAD").size(), 2u);
}

TEST_F(SelectionTest, AnOpenLevelThisBuildDoesNotHaveLogsOneLineInsteadOfLoading) {
    prefs->setInt("level7", 1);
    makeSelection();
    frame();
    selection->LevelSelect(7);
    world.log().clear();
    selection->DisplayLoading();
    EXPECT_FALSE(selection->isLording);
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(world.log().lines().size(), 2u);
    EXPECT_EQ(world.log().lines()[1], "level7 is not in this build yet: there is no scene to start");
    seconds(4);
    EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(SelectionTest, AnAnswerNamingNoLevelUnlocksNothing) {
    makeSelection();
    frame();
    for (const char* key : {"ControlMode", "level11", "", "level0"}) {
        host->inbox().post({"LevelSelection", "PlayVideoSuccess", key});
        frame();
        if (*key) { EXPECT_FALSE(prefs->hasKey(key)) << key; }
    }
    EXPECT_EQ(prefs->getInt("ControlMode"), 0);
}

// The buttons' look: a thumbnail where the level has one, else its number; a badge where the
// build has no scene for it.
TEST_F(SelectionTest, LevelButtonsShowThumbnailsNumbersAndLevelsStillToCome) {
    LevelButtons* buttons = nullptr;
    std::vector<mt::Image*> thumbs;
    std::vector<mt::GameObject*> numbers, badges;
    build([&] {
        mt::GameObject* root = make("Buttons");
        buttons = root->addComponent<LevelButtons>();
        for (int n = 1; n <= 10; ++n) {
            thumbs.push_back(make("Thumb", root)->addComponent<mt::Image>());
            numbers.push_back(make("Number", root));
            badges.push_back(make("Badge", root));
            buttons->thumbnails.emplace_back(thumbs.back());
            buttons->numbers.emplace_back(numbers.back());
            buttons->comingSoon.emplace_back(badges.back());
        }
    });
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const bool picture = n == 2;  // the test content has a thumbnail for level 2 alone
        EXPECT_EQ(thumbs[n - 1]->gameObject().activeSelf(), picture);
        EXPECT_EQ(numbers[n - 1]->activeSelf(), !picture);
        if (picture) { EXPECT_EQ(thumbs[n - 1]->sprite, "level_thumb_level2"); }
        EXPECT_EQ(badges[n - 1]->activeSelf(), n > 4);
    }
}

// Beside each unlocked level its best time, when it was completed; nothing where there is none,
// nor on a locked level (its lock covers the button), nor for a stored time that is no time.
TEST_F(SelectionTest, UnlockedLevelsShowTheirBestTimeAndOthersNone) {
    prefs->setInt("level1", 1);
    prefs->setInt("level2", 1);
    prefs->setInt("level3", 1);
    prefs->setFloat("BestTime_level1", 42.3f);
    prefs->setFloat("BestTime_level2", -1);   // never a real time
    prefs->setFloat("BestTime_level4", 61);   // locked
    std::vector<mt::Text*> times;
    build([&] {
        mt::GameObject* root = make("Buttons");
        auto* buttons = root->addComponent<LevelButtons>();
        for (int n = 1; n <= 10; ++n) {
            times.push_back(make("Best", root)->addComponent<mt::Text>());
            buttons->bestTimes.emplace_back(times.back());
        }
    });
    frame();
    EXPECT_TRUE(times[0]->gameObject().activeSelf());
    EXPECT_EQ(times[0]->text, "最佳 0:42.30");
    for (int n = 2; n <= 10; ++n) EXPECT_FALSE(times[n - 1]->gameObject().activeSelf()) << n;
}

}  // namespace
}  // namespace menutest
