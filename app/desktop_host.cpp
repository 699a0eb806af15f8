/*
 * Turns each host call into a log line and, depending on the policy, a callback posted to the
 * inbox, at once or when a timed placeholder closes. Calls arrive through the bridge's responder
 * in onCall, which works out the reply and hands ads, videos and pages to show(). With a display
 * time they wait in a queue whose front is the one on screen; endOfFrame closes it when its time
 * is up, posts its reply and starts the next one's time. The placeholder objects are built once
 * and then only switched on and off.
 */
#include "app/desktop_host.h"

#include <cstdio>

#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace mt {

namespace {

// Gives, for example, ShowVideo("a", "b", "c"), or ShowAD() without arguments. Quotes inside an
// argument are not escaped.
std::string describe(const HostCall& c) {
    std::string s = c.method + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) s += (i ? ", \"" : "\"") + c.args[i] + "\"";
    return s + ")";
}

bool isInterstitial(std::string_view method) { return method.starts_with("Show") && method != "ShowVideo"; }

// Drawn over every canvas of the game.
constexpr int kPlaceholderSortingOrder = 30000;

}  // namespace

// The names are matched exactly, in lower case; for any other name the caller chooses the
// fallback.
std::optional<HostPolicy> hostPolicyFromName(std::string_view name) {
    if (name == "watched") return HostPolicy::Watched;
    if (name == "cancelled") return HostPolicy::Cancelled;
    if (name == "silent") return HostPolicy::Silent;
    return std::nullopt;
}

DesktopHost::DesktopHost(World& world, Settings settings) : world_(world), settings_(settings) {}

DesktopHost::~DesktopHost() = default;

// The responder captures `this`, so this host must live as long as the bridge can pass on calls.
std::unique_ptr<HostBridge> DesktopHost::makeBridge() {
    auto bridge = std::make_unique<RecordingHostBridge>();
    bridge->setResponder([this](const HostCall& c, HostInbox& inbox) { onCall(c, inbox); });
    return bridge;
}

void DesktopHost::onCall(const HostCall& c, HostInbox& inbox) {
    world_.log().write("host: " + describe(c));
    const std::string& m = c.method;
    // Cancelled is the policy for which both flags are false: videos then get no reward, while the
    // answers that only exclude Silent are still given.
    const bool silent = settings_.policy == HostPolicy::Silent;
    const bool watched = settings_.policy == HostPolicy::Watched;

    if (m == "UnityExit" || m == "U3DToAndroidExit") {
        if (auto* device = world_.service<DeviceState>()) device->requestQuit();
    } else if (m == "SetPolicy" || m == "SetEmail" || m == "SetMoreGame") {
        // The e-mail line shows whatever number comes back: the one the game offered will do.
        if (!silent && c.args.size() == 3) answer({c.args[0], c.args[1], m == "SetEmail" ? c.args[2] : "1"}, inbox);
    } else if (m == "CleanPackageData") {
        if (!silent) answer({"ZR_LogOutButton", "CleanPackageCallBack", ""}, inbox);
    } else if (m == "ShowVideo") {
        // The reply stays empty unless the video was watched, but the video is shown either way.
        // Exactly three arguments are needed, as they are the object, method and value of the
        // callback.
        std::optional<HostCallback> reward;
        if (watched && c.args.size() == 3) reward = HostCallback{c.args[0], c.args[1], c.args[2]};
        show("视频广告 (ShowVideo)", std::move(reward), inbox);
    } else if (m == "PlayVideo") {
        // Without arguments both Watched and Cancelled reply, with different methods; with a key
        // only Watched does. The receiving object is looked up now, when the call comes, not when
        // the video closes.
        std::optional<HostCallback> reply;
        if (c.args.empty() && !silent) {
            if (auto target = levelControllerObject())
                reply = HostCallback{*target, watched ? "RewardSuccess" : "RewardVideoCanceledPanel", ""};
            else
                world_.log().write("host: no level controller to answer PlayVideo()");
        } else if (!c.args.empty() && watched) {
            reply = HostCallback{levelSelectionObject(), "PlayVideoSuccess", c.args[0]};
        }
        show("视频广告 (PlayVideo)", std::move(reply), inbox);
    } else if (m == "Policy") {
        show("隐私政策 (Policy)", std::nullopt, inbox);
    } else if (m == "MoreGame") {
        show("更多精彩 (MoreGame)", std::nullopt, inbox);
    } else if (isInterstitial(m)) {
        show("广告 (" + m + ")", std::nullopt, inbox);
    }
}

void DesktopHost::show(std::string caption, std::optional<HostCallback> reply, HostInbox& inbox) {
    if (settings_.adSeconds <= 0) {
        if (reply) answer(std::move(*reply), inbox);
        return;
    }
    // Only an ad that finds the queue empty starts the clock; one that has to wait gets its start
    // time in endOfFrame when it reaches the front.
    if (queue_.empty()) frontSince_ = world_.time().realTime;
    queue_.push_back({std::move(caption), std::move(reply)});
    updatePlaceholder();
}

void DesktopHost::answer(HostCallback cb, HostInbox& inbox) {
    world_.log().write("host: answer " + cb.object + "." + cb.method + "(\"" + cb.value + "\")");
    inbox.post(std::move(cb));
}

// Runs at the end of covered frames as well, where GameApp::coveredFrame calls it directly. Those
// frames advance realTime, without which an ad would never close.
void DesktopHost::endOfFrame(World& w) {
    // Made before the first ad, so that it has had its creation calls when an ad holds the game.
    if (settings_.adSeconds > 0 && !placeholder_) placeholder().setActive(false);
    if (queue_.empty()) return;
    const double now = w.time().realTime;
    HostService* host = w.service<HostService>();
    // Resetting frontSince_ to `now` gives the next ad its full time, so at most one closes per
    // call. With 1.5 seconds and ads asked for at 10.0 and 10.5, the first closes in the first
    // frame at or after 11.5 and the second 1.5 seconds or more after that.
    while (!queue_.empty() && now - frontSince_ >= settings_.adSeconds) {
        if (queue_.front().answer && host) answer(std::move(*queue_.front().answer), host->inbox());
        queue_.pop_front();
        frontSince_ = now;
    }
    updatePlaceholder();
}

std::string DesktopHost::caption() const { return queue_.empty() ? std::string() : queue_.front().caption; }

// The first active object with the component wins, in the world's object order; the tag is tried
// only when there is none. Callbacks address objects by name, so the name is all that is returned.
std::optional<std::string> DesktopHost::levelControllerObject() const {
    for (const auto& o : world_.objects())
        if (o->activeInHierarchy() && !o->destroyed() && o->getComponent("game_Manager")) return o->name();
    if (GameObject* tagged = world_.findWithTag("GamePlayManger")) return tagged->name();
    return std::nullopt;
}

std::string DesktopHost::levelSelectionObject() const {
    for (const auto& o : world_.objects())
        if (o->activeInHierarchy() && !o->destroyed() && o->getComponent("LevelSelection")) return o->name();
    return std::string(kLevelSelectionObject);
}

// Brings the screen in line with the queue: hidden when it is empty, otherwise showing the front's
// caption. It must follow every change of the queue.
void DesktopHost::updatePlaceholder() {
    if (queue_.empty()) {
        if (placeholder_) placeholder_->setActive(false);
        return;
    }
    GameObject& root = placeholder();
    captionText_->text = queue_.front().caption;
    root.setActive(true);
}

// Returns the existing root while both references hold, and otherwise builds the canvas with its
// dimming image, caption and hint.
GameObject& DesktopHost::placeholder() {
    if (placeholder_ && captionText_) return *placeholder_;
    GameObject* root = world_.createObject(std::string(kPlaceholderObject));
    // A scene may load while an ad is up or between two ads; the placeholder has to outlast it.
    root->setSurvivesSceneLoads(true);
    root->addComponent<Canvas>()->sortingOrder = kPlaceholderSortingOrder;

    auto* dim = world_.createObject("Dim", &root->transform())->addComponent<Image>();
    dim->color = Color(0.02f, 0.03f, 0.05f, 0.78f);
    // As with the two texts below, touches must not land on the placeholder.
    dim->raycastTarget = false;

    auto* text = world_.createObject("Caption", &root->transform())->addComponent<Text>();
    text->color = Color(1, 1, 1, 1);
    text->fontSize = 48;
    text->fontStyle = Text::FontStyle::Bold;
    text->alignment = Text::Anchor::MiddleCenter;
    text->horizontalOverflow = Text::HorizontalOverflow::Overflow;
    text->verticalOverflow = Text::VerticalOverflow::Overflow;
    text->raycastTarget = false;

    GameObject* hintObject = world_.createObject("Hint", &root->transform());
    auto* place = hintObject->addComponent<RectTransform>();
    place->anchoredPosition = Vec2(0, -80);
    place->sizeDelta = Vec2(1200, 60);
    auto* hint = hintObject->addComponent<Text>();
    char seconds[32];
    // One decimal: 1.5 seconds reads "1.5". The hint is written once, which is enough because
    // settings_ is not changed after construction.
    std::snprintf(seconds, sizeof seconds, "%.1f", settings_.adSeconds);
    hint->text = std::string("桌面替身宿主 · ") + seconds + " 秒后关闭";
    hint->color = Color(0.78f, 0.80f, 0.84f, 1);
    hint->fontSize = 26;
    hint->alignment = Text::Anchor::MiddleCenter;
    hint->horizontalOverflow = Text::HorizontalOverflow::Overflow;
    hint->raycastTarget = false;

    placeholder_ = Ref<GameObject>(root);
    captionText_ = Ref<Text>(text);
    return *root;
}

}  // namespace mt
