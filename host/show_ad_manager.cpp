/*
 * Turns clicks on buttons and toggles into ad placements. ShowADManager walks the world's objects,
 * subscribes ClickEvent() once to each control it finds, and looks again after a scene load or a
 * delayed refresh. ClickEvent() first applies the key-driven edits, then looks the object's name
 * up in the lists shared through _ADList and calls the matching ZRADManager functions. The small
 * components at the end work without the lists.
 */
#include "host/show_ad_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/host_service.h"
#include "engine/scene/scene_manager.h"
#include "host/zr_ad_manager.h"
#include "host/zr_kuo_zhan.h"

std::shared_ptr<ADList> ShowADManager::_ADList;
mt::Ref<ShowADManager> ShowADManager::_instance;
mt::Event<std::string> ShowADManager::tipShown;

namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The lists the click decision reads: the manager's, else nine empty ones, so that a click made
// before any manager registered still gets the catch-all placement.
ADList& lists() {
    static ADList none;
    if (ShowADManager::_ADList) return *ShowADManager::_ADList;
    // Emptied on each call, so a name added while there is no manager is gone by the next lookup.
    // The assignment also replaces the nine elements: a BtnList& from an earlier call must not be
    // used after another one.
    none = ADList();
    return none;
}

BtnList& list(ADType t) { return lists().按钮列表[static_cast<int>(t)]; }

struct AddRule {
    const char* key_1;
    const char* key_2;
    ADType type;
};
// The rules are tested independently of each other: with A, N and O held, one click adds the name
// to lists 0 and 1.
constexpr AddRule kAddRules[] = {
    {"a", "n", ADType::OV都弹广告按钮}, {"a", "o", ADType::OPPO广告的按钮}, {"a", "v", ADType::VIVO广告的按钮},
    {"t", "n", ADType::测试原生的按钮}, {"t", "i", ADType::测试插屏的按钮}, {"t", "p", ADType::游戏操作的按钮},
    {"t", "v", ADType::激励广告的按钮}, {"h", "d", ADType::不接广告的按钮}, {"t", "c", ADType::更新列表的按钮},
};

// Every button and toggle of the loaded scenes, active or not: the objects of the active scene
// and those that survived into it.
template <class F>
void forEachControl(mt::World& w, F&& f) {
    for (const auto& o : w.objects()) {
        if (o->destroyed()) continue;
        // An object with both a button and a toggle is passed twice, once as each type, so f has
        // to accept either pointer.
        if (auto* b = o->getComponent<mt::Button>()) f(b);
        if (auto* t = o->getComponent<mt::Toggle>()) f(t);
    }
}

}  // namespace

void ShowADManager::ShowClickTipe(const std::string& info) { tipShown.raise(info); }

bool ShowADManager::checkButton(ADType ad_type, const std::string& btn_name) {
    return checkButton(ad_type, btn_name, nullptr);
}

bool ShowADManager::checkButton(ADType ad_type, const std::string& btn_name, const std::function<void()>& ADMethpd) {
    // The result says whether the name is listed, not whether a placement succeeded. With an empty
    // ADMethpd the call is only a test that also raises a tip.
    if (!list(ad_type).Contains(btn_name)) return false;
    ShowClickTipe("按钮 " + quoted(btn_name) + " 是 " + std::string(adTypeName(ad_type)) + " 。");
    if (ADMethpd) ADMethpd();
    return true;
}

void ShowADManager::AdAddBtn(const char* key_1, const char* key_2, ADType adType, const std::string& btn_name) {
    if (!mt::Input::getKey(key_1) || !mt::Input::getKey(key_2)) return;
    BtnList& l = list(adType);
    // Keeps repeated clicks from storing the name twice; Remove() takes out only one entry.
    if (l.Contains(btn_name)) return;
    l.Add(btn_name);
    ShowClickTipe("按钮" + quoted(btn_name) + "更换为 " + std::string(adTypeName(adType)) + " 。");
}

void ShowADManager::AdRemoveBtn(const char* key_1, const char* key_2, const std::string& btn_name) {
    if (!mt::Input::getKey(key_1) || !mt::Input::getKey(key_2)) return;
    for (BtnList& l : lists().按钮列表) {
        if (!l.Contains(btn_name)) continue;
        l.Remove(btn_name);
        ShowClickTipe("按钮" + quoted(btn_name) + "从列表 " + l.name + " 移除。");
    }
}

void ShowADManager::ClickEvent(const std::string& btn_name) {
    // Edits come before the lookups, so the same click already follows them: T+P on an unlisted
    // button adds it to list 5 and then makes the ShowADOnPlay placement.
    for (const AddRule& r : kAddRules) AdAddBtn(r.key_1, r.key_2, r.type, btn_name);
    AdRemoveBtn("t", "d", btn_name);

    // These six checks do not end the decision. A name that is only in list 1 gets ShowOPPO and,
    // further down, the catch-all as well.
    checkButton(ADType::OV都弹广告按钮, btn_name, [] { ZRADManager::ShowOV(); });
    checkButton(ADType::OPPO广告的按钮, btn_name, &ZRADManager::ShowOPPO);
    checkButton(ADType::VIVO广告的按钮, btn_name, &ZRADManager::ShowVIVO);
    checkButton(ADType::测试原生的按钮, btn_name, &ZRADManager::ShowTestNative);
    checkButton(ADType::测试插屏的按钮, btn_name, &ZRADManager::ShowTestTable);
    checkButton(ADType::更新列表的按钮, btn_name, &ShowADManager::RefreshBtnList);

    // From here the first match ends the decision: a name in lists 5 and 7 gets ShowADOnPlay.
    // Lists 6 and 7 make no placement themselves and only hold back the catch-all.
    if (checkButton(ADType::游戏操作的按钮, btn_name, &ZRADManager::ShowADOnPlay)) return;
    if (checkButton(ADType::激励广告的按钮, btn_name)) return;
    if (checkButton(ADType::不接广告的按钮, btn_name)) return;
    ShowClickTipe("按钮 " + quoted(btn_name) + " 是 点哪都弹的按钮 。");
    ZRADManager::ShowADOnAnyWhere();
}

void ShowADManager::RefreshBtnList() {
    mt::Log::line("更新列表");
    // The delayed call goes by name, so the string must match the registered operation. Without a
    // manager only the log line remains.
    if (ShowADManager* m = _instance.get()) m->invoke("RefreshBtnList_Con", 1);
}

// false keeps the lists of found controls, so known ones are skipped and new ones are added.
void ShowADManager::RefreshBtnList_Con() { hookControls(false); }

void ShowADManager::awake() {
    // A duplicate leaves before it touches the lists or subscribes, so its onDestroy() has nothing
    // to undo.
    if (_instance && _instance != this) {
        world().destroy(&gameObject());
        return;
    }
    _instance = this;
    // One set of lists for the facade beside it and the triggers, so that an edit is seen by both.
    auto* facade = getComponent<ZRADManager>();
    if (facade && facade == ZRADManager::registered() && ZRADManager::_ADList) {
        _ADList = ZRADManager::_ADList;
    } else {
        // Also replaces lists the facade may have held, so both pointers name one ADList on either
        // branch.
        _ADList = ADList::load("btnManager");
        ZRADManager::_ADList = _ADList;
    }
    gameObject().setSurvivesSceneLoads(true);
    if (auto* scenes = world().service<mt::SceneManager>())
        sceneLoaded_ = scenes->sceneLoaded.subscribe([this](const mt::SceneInfo&) { checkScene(); });
    // Covers the scene the manager wakes in, whose load event may not reach the new subscription.
    checkScene();
}

void ShowADManager::onDestroy() {
    // The handler captures this, so it must not outlive the component. 0 means that nothing was
    // subscribed.
    if (sceneLoaded_)
        if (auto* scenes = world().service<mt::SceneManager>()) scenes->sceneLoaded.unsubscribe(sceneLoaded_);
    if (_instance == this) _instance = nullptr;
}

void ShowADManager::reset() {
    ZR_KuoZhan::Zero(transform());
    mt::Log::line("按钮检测器已就绪");
    if (!getComponent<ZRADManager>()) gameObject().addComponent<ZRADManager>();
    if (gameObject().name() != "ZR_ADManager") gameObject().setName("ZR_ADManager");
}

void ShowADManager::checkScene() {
    mt::Log::line("检测场景加载是否完成");
    const int scene = world().activeScene();
    // A load event and a delayed retry can both arrive for one scene; the later one ends here.
    if (_thisScene && scene == *_thisScene) return;
    auto* scenes = world().service<mt::SceneManager>();
    // Without a scene manager, a world counts as loaded once it is no longer being created.
    const bool loaded = scenes ? scenes->isLoaded(scene) : !world().creating();
    if (!loaded) {
        // _thisScene is not updated yet, so the retry passes the test above and repeats until the
        // scene is loaded.
        invoke("checkScene", 0.5f);
        return;
    }
    _thisScene = scene;
    mt::Log::line("新场景已加载，场景名字" + (scenes ? scenes->activeSceneName() : std::string()));
    hookControls(true);
}

void ShowADManager::hookControls(bool fresh) {
    if (fresh) {
        _allButton.clear();
        _allToggle.clear();
        // Only dead references go. The live ones mark controls whose subscription still stands.
        std::erase_if(hooked_, [](const mt::Ref<mt::Component>& c) { return !c; });
    }
    // A control keeps its hook for life: a surviving control found again in the next scene must
    // not report its clicks twice.
    forEachControl(world(), [this](auto* control) {
        using C = std::remove_pointer_t<decltype(control)>;
        // The two lists differ in type, so the choice is made at compile time; the auto& return
        // type hands back the member itself, not a copy.
        auto& found = [this]() -> auto& {
            if constexpr (std::is_same_v<C, mt::Button>) return _allButton;
            else return _allToggle;
        }();
        // The found lists say what this scene has, hooked_ says what already reports clicks. After
        // a fresh start a surviving control passes this test, is listed again, and stops at the
        // second one.
        if (std::find(found.begin(), found.end(), control) != found.end()) return;
        found.emplace_back(control);
        if (std::find(hooked_.begin(), hooked_.end(), control) != hooked_.end()) return;
        hooked_.emplace_back(control);
        // The name is read at the time of the click, so renaming an object changes its lists. The
        // raw pointer is held by the control's own event.
        if constexpr (std::is_same_v<C, mt::Button>)
            control->clicked.subscribe([control] { ClickEvent(control->gameObject().name()); });
        else
            control->valueChanged.subscribe([control](bool) { ClickEvent(control->gameObject().name()); });
    });
}

namespace {
// Keeps no record of what it hooked: two such components in one scene make two placements per
// click, in addition to what ClickEvent() does.
template <class F>
void hookScene(mt::World& w, F placement) {
    forEachControl(w, [placement](auto* control) {
        using C = std::remove_pointer_t<decltype(control)>;
        if constexpr (std::is_same_v<C, mt::Button>) control->clicked.subscribe(placement);
        else control->valueChanged.subscribe([placement](bool) { placement(); });
    });
}
}  // namespace

void ShowADOnAnyWhere::start() { hookScene(world(), &ZRADManager::ShowADOnAnyWhere); }

void ShowADOnAnyWhere::reset() {
    ZR_KuoZhan::Zero(transform());
    gameObject().setName("ShowADOnAnyWhere");
}

void ShowADOnPlay::start() { hookScene(world(), &ZRADManager::ShowADOnPlay); }

void ShowADOnPlay::reset() {
    ZR_KuoZhan::Zero(transform());
    gameObject().setName("ShowADOnPlay");
}

void ShowADOnFinish::onEnable() { ZRADManager::ShowADOnFinish(); }

std::string_view adClassName(ADClass c) {
    static constexpr std::string_view names[] = {"ShowTestNative", "ShowTestTable", "ShowADOnPlay", "ShowADOnAnyWhere",
                                                 "ShowOPPO",       "ShowVIVO",      "ShowOV"};
    int i = static_cast<int>(c);
    // The bound 7 must follow the length of the table above.
    return i >= 0 && i < 7 ? names[i] : std::string_view();
}

void ClickAD::onPointerDown(const mt::PointerEventData&) {
    ++ClickTime;
    // With a setting of 2, presses 1 and 2 only count, and the third (3 > 2) resets the count and
    // calls the host. With 0 each press calls it.
    if (ClickTime > 弹出广告的点击次数) {
        ClickTime = 0;
        ShowAD();
    }
}

void ClickAD::ShowAD() { mt::Host::call(adClassName(_adtype)); }

// The name goes to the host as given, so it need not be one of the ADClass names.
void OV_ClickAD::ShowAD(const std::string& ADName) {
    if (!mt::Host::call(ADName)) mt::Log::line("接口：" + ADName + "没有实现。");
}
