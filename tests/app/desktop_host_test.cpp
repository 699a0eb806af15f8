// The desktop stand-in host: what it answers under each policy, to whom and when.
#include "app/desktop_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/all_types.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/platform/host_service.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"

using namespace mt;

namespace {

// Length of the frames the tests run, in seconds. The ad timing test counts on it, so changing it
// means recounting that test's loops.
constexpr float kFrame = 1.0f / 60;

// A world with the desktop host behind its host service, as the game runs it.
struct HostWorld {
    // Declared first because both pointers below refer to services held by this world and are good
    // only as long as it lives.
    World w;
    DesktopHost* desktop = nullptr;
    HostService* host = nullptr;

    // With the default adSeconds of 0 a video's answer is due in the next frame. A positive value
    // keeps each ad up for that many seconds first.
    explicit HostWorld(HostPolicy policy, double adSeconds = 0) {
        // Fills the global type registry, which the level selection test relies on when it looks
        // up and adds a component by name.
        registerAllTypes();
        w.log().setEcho(false);
        w.addService<DeviceState>();
        // The desktop host has to exist before the host service, which is built from the bridge it
        // makes.
        desktop = &w.addService<DesktopHost>(w, DesktopHost::Settings{policy, adSeconds});
        host = &w.addService<HostService>(desktop->makeBridge());
    }
    // Calls the host from inside a frame, as game code does.
    void call(HostCall c) {
        CurrentWorld current(w);
        host->call(std::move(c));
    }
    // The list keeps growing over the life of the world and is not emptied by reading, so
    // comparing the whole of it also catches stray or repeated answers.
    std::vector<HostCallback> delivered() const { return host->callbacks(); }
};

}  // namespace

// The table pins what depends on the policy and what does not: cancelling stops the reward and
// unlock answers, yet a link setting is still answered, while Silent holds back both. The
// arguments matter too: SetMoreGame sent with "7" comes back as "1", but SetEmail returns its
// number unchanged.
TEST(DesktopHost, AnswersEachCallByPolicyInTheNextFrame) {
    struct Case {
        const char* what;
        HostPolicy policy;
        HostCall call;
        // Empty means that no callback at all may arrive, not that its content is left open.
        std::optional<HostCallback> answer;
    } cases[] = {
        {"reward video watched", HostPolicy::Watched, {"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}},
         HostCallback{"ZR_RewardManager", "RewardCallBack", ""}},
        {"reward video cancelled", HostPolicy::Cancelled, {"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}},
         std::nullopt},
        {"reward video silent", HostPolicy::Silent, {"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}},
         std::nullopt},
        {"level unlock watched", HostPolicy::Watched, {"PlayVideo", {"level4"}},
         HostCallback{"LevelSelection", "PlayVideoSuccess", "level4"}},
        {"level unlock cancelled", HostPolicy::Cancelled, {"PlayVideo", {"level4"}}, std::nullopt},
        {"policy link", HostPolicy::Watched, {"SetPolicy", {"ZR_PolicyManager", "setPolicy", "1"}},
         HostCallback{"ZR_PolicyManager", "setPolicy", "1"}},
        {"more games link, cancelled videos", HostPolicy::Cancelled,
         {"SetMoreGame", {"ZR_MoreGameManager", "setMoreGame", "7"}},
         HostCallback{"ZR_MoreGameManager", "setMoreGame", "1"}},
        {"e-mail line shows the number sent", HostPolicy::Watched,
         {"SetEmail", {"ZR_EmailManager", "setEmail", "1234567890"}},
         HostCallback{"ZR_EmailManager", "setEmail", "1234567890"}},
        {"link silent", HostPolicy::Silent, {"SetPolicy", {"ZR_PolicyManager", "setPolicy", "1"}}, std::nullopt},
        {"account clearing", HostPolicy::Watched, {"CleanPackageData", {}},
         HostCallback{"ZR_LogOutButton", "CleanPackageCallBack", ""}},
        {"an interstitial", HostPolicy::Watched, {"ShowAD", {}}, std::nullopt},
        {"game over", HostPolicy::Watched, {"GameOver", {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps one case's callbacks out of the next one's list.
        HostWorld hw(c.policy);
        hw.w.frame(kFrame);
        hw.call(c.call);
        EXPECT_TRUE(hw.delivered().empty()) << c.what << ": nothing arrives within the calling frame";
        hw.w.frame(kFrame);
        // The extra frame would expose an answer delivered twice.
        hw.w.frame(kFrame);
        std::vector<HostCallback> expected;
        if (c.answer) expected.push_back(*c.answer);
        EXPECT_EQ(hw.delivered(), expected) << c.what;
    }
}

// No frame runs here, so the expected lines show that an answer is logged when the call is made,
// ahead of its delivery. ShowAD has no answer and leaves a single line.
TEST(DesktopHost, LogsEveryCallAndAnswer) {
    HostWorld hw(HostPolicy::Watched);
    hw.call({"ShowAD", {}});
    hw.call({"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}});
    EXPECT_EQ(hw.w.log().lines(), (std::vector<std::string>{
                                      "host: ShowAD()",
                                      "host: ShowVideo(\"ZR_RewardManager\", \"RewardCallBack\", \"\")",
                                      "host: answer ZR_RewardManager.RewardCallBack(\"\")",
                                  }));
}

TEST(DesktopHost, RewardedReviveReachesTheLevelController) {
    // Watched: the real level controller hears "RewardSuccess" and asks for the revive.
    {
        HostWorld hw(HostPolicy::Watched);
        GameObject* level = hw.w.createObject("GameManager");
        level->setTag("GamePlayManger");
        level->addComponent<game_Manager>();
        hw.w.frame(kFrame);
        hw.call({"PlayVideo", {}});
        hw.w.frame(kFrame);
        EXPECT_EQ(hw.delivered(), (std::vector<HostCallback>{{"GameManager", "RewardSuccess", ""}}));
        // The callback list proves the message was sent; this line in the log proves the
        // controller's own handler ran, and ran once.
        EXPECT_EQ(hw.w.log().count("请求复活"), 1);
    }
    // Cancelled: the controller shows its cancel panel.
    {
        HostWorld hw(HostPolicy::Cancelled);
        GameObject* level = hw.w.createObject("Level");
        auto* manager = level->addComponent<game_Manager>();
        GameObject* cancelPanel = hw.w.createObject("RewardCancelPanel");
        // Hidden beforehand, so finding it active at the end can only be the work of the cancel
        // callback.
        cancelPanel->setActive(false);
        manager->RewardCancelPanel = cancelPanel;
        hw.w.frame(kFrame);
        hw.call({"PlayVideo", {}});
        hw.w.frame(kFrame);
        // The answer is addressed by the name of the object that carries the controller, here
        // "Level", which has no tag. Unlike a cancelled level unlock, a cancelled revive does get
        // an answer.
        EXPECT_EQ(hw.delivered(), (std::vector<HostCallback>{{"Level", "RewardVideoCanceledPanel", ""}}));
        EXPECT_TRUE(cancelPanel->activeSelf());
    }
    // Without a level controller the object tagged for it is answered; with neither, nobody.
    {
        HostWorld hw(HostPolicy::Watched);
        // The object has the tag but no controller, and the callback is still recorded under its
        // name.
        hw.w.createObject("Flow")->setTag("GamePlayManger");
        hw.call({"PlayVideo", {}});
        hw.w.frame(kFrame);
        EXPECT_EQ(hw.delivered(), (std::vector<HostCallback>{{"Flow", "RewardSuccess", ""}}));
    }
    {
        HostWorld hw(HostPolicy::Watched);
        hw.call({"PlayVideo", {}});
        hw.w.frame(kFrame);
        EXPECT_TRUE(hw.delivered().empty());
        EXPECT_TRUE(hw.w.log().contains("host: no level controller to answer PlayVideo()"));
    }
}

TEST(DesktopHost, LevelUnlockGoesToTheObjectCarryingTheLevelSelectionWhenThereIsOne) {
    HostWorld hw(HostPolicy::Watched);
    // This check must follow the construction of hw, which registers the types.
    if (!Registry::global().has("LevelSelection")) GTEST_SKIP() << "the level selection is not in the game yet";
    // Adding the component by name needs no header for its type. The object is called "Levels" to
    // tell this route from the table above, where no object carries the component and the answer
    // goes to the name "LevelSelection".
    hw.w.createObject("Levels")->addComponent("LevelSelection");
    hw.call({"PlayVideo", {"level2"}});
    hw.w.frame(kFrame);
    EXPECT_EQ(hw.delivered(), (std::vector<HostCallback>{{"Levels", "PlayVideoSuccess", "level2"}}));
}

// No frame is run: the quit request must be set by the time the call returns, and the Silent
// policy does not hold it back.
TEST(DesktopHost, ExitCallsEndTheGame) {
    for (const char* method : {"UnityExit", "U3DToAndroidExit"}) {
        HostWorld hw(HostPolicy::Silent);
        hw.call({method, {}});
        EXPECT_TRUE(hw.w.service<DeviceState>()->quitRequested()) << method;
    }
}

TEST(DesktopHost, InAWindowAdsStayUpOneAfterAnotherAndVideosAnswerWhenTheyClose) {
    // Each ad stays up for 1.5 seconds, so the two queued below need about 3 seconds in all.
    HostWorld hw(HostPolicy::Watched, 1.5);
    hw.w.frame(kFrame);
    hw.call({"ShowOPPO", {}});
    hw.call({"ShowVideo", {"ZR_RewardManager", "RewardCallBack", ""}});
    // A link setting does not wait behind the ads.
    hw.call({"SetPolicy", {"ZR_PolicyManager", "setPolicy", "1"}});
    hw.w.frame(kFrame);
    EXPECT_EQ(hw.delivered(), (std::vector<HostCallback>{{"ZR_PolicyManager", "setPolicy", "1"}}));
    EXPECT_EQ(hw.desktop->caption(), "广告 (ShowOPPO)");

    GameObject* placeholder = hw.w.find(DesktopHost::kPlaceholderObject);
    ASSERT_NE(placeholder, nullptr);
    // A scene change while an ad is up must not take the placeholder away.
    EXPECT_TRUE(placeholder->survivesSceneLoads());
    auto* caption = placeholder->getComponentInChildren<Text>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "广告 (ShowOPPO)");
    EXPECT_FALSE(caption->raycastTarget);

    // Real time, not game time: the ad closes while the game is paused too.
    hw.w.time().timeScale = 0;
    // 95 frames are about 1.58 s. With the frame already run the first ad has had 1.6 s and is
    // closed, while the video has been up for only about a tenth of a second, so its answer is
    // still to come.
    for (int i = 0; i < 95; ++i) hw.w.frame(kFrame);  // past 1.5 s: the video is up
    EXPECT_EQ(hw.desktop->caption(), "视频广告 (ShowVideo)");
    // The same Text is read again: the placeholder is reused for the next ad, with its caption
    // changed in place.
    EXPECT_EQ(caption->text, "视频广告 (ShowVideo)");
    EXPECT_EQ(hw.delivered().size(), 1u);
    // Now 191 frames, about 3.18 s, have passed since the ads were asked for, which is beyond the
    // end of both.
    for (int i = 0; i < 95; ++i) hw.w.frame(kFrame);
    EXPECT_EQ(hw.delivered().back(), (HostCallback{"ZR_RewardManager", "RewardCallBack", ""}));
    EXPECT_EQ(hw.desktop->caption(), "");
    // The placeholder is switched off rather than destroyed, so the pointer found earlier can
    // still be read here.
    EXPECT_FALSE(placeholder->activeSelf());
}
