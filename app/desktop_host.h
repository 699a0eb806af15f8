// The desktop stand-in for the phone's host activity, so the game can be played and tested on a
// computer with every host call answered the way the real host answers it.
//
// It logs each call ("host: ShowAD()", arguments quoted) and answers by its policy:
//   watched    the player sits through every video:
//              "PlayVideo"           → "RewardSuccess" to the level controller's object
//              "PlayVideo" key       → "PlayVideoSuccess" with the key to the level selection
//              "ShowVideo" o, m, v   → m with v to o (the reward manager's "RewardCallBack")
//   cancelled  the player closes every video early: "PlayVideo" → "RewardVideoCanceledPanel"
//              to the level controller's object; the other videos go unanswered
//   silent     nothing is ever answered
// Whatever the policy but silent, the link settings and account clearing are answered too:
//   "SetPolicy" / "SetMoreGame" o, m, v → m with "1" (show the widget) to o
//   "SetEmail" o, m, number            → m with the number it was sent (the address shown) to o
//   "CleanPackageData"                 → "CleanPackageCallBack" to "ZR_LogOutButton"
// "UnityExit" and "U3DToAndroidExit" end the game after the current frame.
//
// Interstitials ("ShowAD", "ShowPauseAD", every "Show…" placement), videos and the policy and
// more-games pages stay up for `adSeconds` of real time, one after another, with a full-screen
// placeholder on a canvas of its own; a video's answer comes when it closes. The placeholder
// takes no touches, so a scripted ride plays the same with and without it. With `adSeconds` 0
// (headless runs) nothing is drawn and every answer arrives at the start of the next frame, so
// runs repeat exactly. While a placeholder is up the game stands still (see covering()).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/platform/host_bridge.h"

namespace mt {

class GameObject;
class Text;
class World;

enum class HostPolicy { Watched, Cancelled, Silent };
std::optional<HostPolicy> hostPolicyFromName(std::string_view name);

class DesktopHost : public Service {
public:
    struct Settings {
        HostPolicy policy = HostPolicy::Watched;
        // Real seconds an ad or video stays up; 0: answered in the next frame, nothing shown.
        double adSeconds = 0;
    };

    // Answers "PlayVideo" with a level key go to the object carrying the LevelSelection
    // component, or to the object of this name when no such object is active.
    static constexpr std::string_view kLevelSelectionObject = "LevelSelection";
    // The root of the placeholder canvas.
    static constexpr std::string_view kPlaceholderObject = "DesktopHostPlaceholder";

    DesktopHost(World& world, Settings settings);
    ~DesktopHost() override;

    // The bridge for the world's HostService; it hands every call to this host. Make one.
    std::unique_ptr<HostBridge> makeBridge();

    // Closes the ads whose time is up, posting their answers, and keeps the placeholder showing
    // the ad that is up.
    void endOfFrame(World& w) override;

    // The caption of the ad or video on screen ("广告 (ShowAD)"), or empty.
    std::string caption() const;
    // An ad or video covers the game in the window: the game stands still meanwhile, as a phone's
    // does under the host's ad activity. Never while headless.
    bool covering() const { return !queue_.empty(); }

private:
    struct Shown {
        std::string caption;
        std::optional<HostCallback> answer;
    };

    void onCall(const HostCall& c, HostInbox& inbox);
    void show(std::string caption, std::optional<HostCallback> answer, HostInbox& inbox);
    void answer(HostCallback cb, HostInbox& inbox);
    std::optional<std::string> levelControllerObject() const;
    std::string levelSelectionObject() const;
    void updatePlaceholder();
    GameObject& placeholder();

    World& world_;
    Settings settings_;
    std::deque<Shown> queue_;
    double frontSince_ = 0;
    Ref<GameObject> placeholder_;
    Ref<Text> captionText_;
};

}  // namespace mt
