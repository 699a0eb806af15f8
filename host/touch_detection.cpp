/*
 * Polls input once per update and, for each touch in its Began phase, casts one ray per active
 * camera through screenPointToRay. The name of each hit object goes to ShowADManager::ClickEvent
 * at once and is also collected for the panel text. The camera list is gathered afresh for each
 * touch, so it follows cameras being switched on or off. PlayVideoIcon works separately: its
 * instances listen to a static event while enabled, and ShowVideoIcon raises that event to switch
 * their first child.
 */
#include "host/touch_detection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "host/native_test_manager.h"
#include "host/show_ad_manager.h"

mt::Ref<TouchDetection> TouchDetection::instance;
PlayVideoIcon::PlayerVideoIconEvent PlayVideoIcon::ShowPlayerVideoIcon;

namespace {

// The enabled cameras of active objects, in the order they draw.
std::vector<mt::Camera*> activeCameras(const mt::World& w) {
    std::vector<mt::Camera*> out;
    for (mt::Camera* c : w.findObjectsOfType<mt::Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // A stable sort keeps cameras of equal depth in the order the world returned them, so hits are
    // reported in a repeatable order.
    std::stable_sort(out.begin(), out.end(), [](const mt::Camera* a, const mt::Camera* b) { return a->depth < b->depth; });
    return out;
}

mt::Vec2 screenSize(const mt::World& w) {
    if (auto* in = w.service<mt::InputService>())
        return {static_cast<float>(in->screenWidth()), static_cast<float>(in->screenHeight())};
    // Without an input service a 1280 by 720 screen is assumed.
    return {1280, 720};
}

}  // namespace

bool screenPointToRay(const mt::Camera& camera, mt::Vec2 p, mt::Vec2 screen, mt::Vec3& origin, mt::Vec3& direction) {
    const mt::Vec4 r = camera.rect;
    const float w = screen.x * r.z, h = screen.y * r.w;
    // An empty screen or camera rectangle gives no ray, which also protects the divisions below.
    if (w <= 0 || h <= 0) return false;
    // Viewport fractions from the bottom-left of the camera's rectangle.
    const float vx = (p.x - screen.x * r.x) / w;
    // Touches count y downwards and the rectangle counts it upwards, hence the flip: on a 1280 by
    // 720 screen with a full rectangle, the point (960, 180) gives vx 0.75 and vy 0.75.
    const float vy = ((screen.y - p.y) - screen.y * r.y) / h;
    const float tanHalf = std::tan(std::clamp(camera.fieldOfView, 0.01f, 179.0f) * 0.5f * mt::kDeg2Rad);
    // Fractions 0 to 1 become -1 to 1 and are scaled to the view at distance 1. With vx and vy
    // 0.75 and a 60 degree field of view, this is about (0.51, 0.29, 1).
    const mt::Vec3 local((2 * vx - 1) * tanHalf * (w / h), (2 * vy - 1) * tanHalf, 1);
    const mt::Transform& t = camera.transform();
    // Since local.z is 1, scaling by the near distance lands exactly on the near plane; a
    // normalized vector would fall short of it away from the centre.
    origin = t.position() + t.rotation() * (local * camera.nearClipPlane);
    direction = glm::normalize(t.rotation() * local);
    return true;
}

void TouchDetection::awake() {
    if (!instance) instance = this;
    if (instance != this) {
        world().destroy(&gameObject());
        return;
    }
    gameObject().setSurvivesSceneLoads(true);
}

void TouchDetection::onDestroy() {
    // A duplicate destroyed by awake must not clear the registered instance.
    if (instance == this) instance = nullptr;
}

void TouchDetection::update() {
    if (mt::Input::getKeyDown("p")) test();
    if (mt::Input::getKeyDown("l") && NativeTestManager::instance) NativeTestManager::instance->ClosePanel();
    for (const mt::Touch& touch : mt::Input::touches()) {
        if (touch.phase != mt::TouchPhase::Began) continue;
        std::string names;
        for (mt::Camera* camera : activeCameras(world())) {
            mt::Vec3 origin, direction;
            if (!screenPointToRay(*camera, touch.position, screenSize(world()), origin, direction)) continue;
            mt::RaycastHit hit;
            // The ray reaches 10 units from the near plane. An object hit through two cameras is
            // listed and clicked twice.
            if (!mt::Physics::raycast(origin, direction, 10, hit) || !hit.collider) continue;
            const std::string name = hit.collider->gameObject().name();
            names += name + ";\n";
            ShowADManager::ClickEvent(name);
        }
        // Touches that hit nothing are counted and shown too, with an empty list.
        ++n;
        NativeTestManager::ShowTestNative(std::to_string(n) + "你点击到了这些按钮：\n" + names);
    }
}

void TouchDetection::test() {
    std::string names;
    int number = 0;
    for (mt::Camera* camera : activeCameras(world())) {
        ++number;
        mt::Log::line("Camera " + std::to_string(number) + " Name:" + camera->gameObject().name());
        names += camera->gameObject().name() + ";";
    }
    NativeTestManager::ShowTestNative("正在使用的摄像机们为：\n" + names);
}

void PlayVideoIcon::ShowVideoIcon(bool type) {
    if (!ShowPlayerVideoIcon.empty()) ShowPlayerVideoIcon.raise(type);
}

void PlayVideoIcon::reset() {
    if (gameObject().name() != "ZR_PlayVideoIconManager") gameObject().setName("ZR_PlayVideoIconManager");
    const auto& children = transform().children();
    // Without children _chi is null, and both the event handler and start do nothing.
    _chi = children.empty() ? nullptr : &children.front()->gameObject();
}

void PlayVideoIcon::onEnable() {
    // The handler captures this, so the subscription must end before the component goes away;
    // onDisable sees to that.
    subscription_ = ShowPlayerVideoIcon.subscribe([this](bool type) {
        if (_chi) _chi->setActive(type);
    });
}

void PlayVideoIcon::onDisable() {
    ShowPlayerVideoIcon.unsubscribe(subscription_);
    subscription_ = 0;
}

void PlayVideoIcon::start() {
    if (_chi) _chi->setActive(false);
}
