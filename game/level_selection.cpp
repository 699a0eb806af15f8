#include "game/level_selection.h"

#include "common/pref_keys.h"
#include "common/scene_names.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "game/scene_objects.h"
#include "host/admanager.h"

using gameflow::setActive;

namespace {
// Picking and starting count a level as open when its value is not 0; the overlays want 1.
int stored(const std::string& key) { return mt::Prefs::getInt(key); }
}  // namespace

const mt::Ref<mt::GameObject>& LevelSelection::lockOf(int n) const {
    static const mt::Ref<mt::GameObject> none;
    const mt::Ref<mt::GameObject>* locks[] = {&l1, &l2, &l3, &l4, &l5, &l6, &l7, &l8, &l9, &l10};
    return n >= 1 && n <= 10 ? *locks[n - 1] : none;
}

bool LevelSelection::levelBuilt(const std::string& key) {
    const mt::SceneManager* scenes = mt::Scenes::manager();
    return scenes && scenes->positionOf(key) >= 0;
}

// A level left with time frozen arrives here with time scale 0.
void LevelSelection::start() {
    LevelName = "level1";
    mt::Prefs::setInt(mt::prefkey::levelKey(1), 1);
    mt::Time::setTimeScale(1);
    isLording = false;
    setActive(LordingPanel, false);
}

void LevelSelection::update() {
    if (mt::Input::backKeyDown() && !isLording) LordingBack();
    // An overlay, once hidden, is never shown again here.
    for (int n = 2; n <= mt::prefkey::levelCount; ++n)
        if (stored(std::string(mt::prefkey::levelKey(n))) == 1) setActive(lockOf(n), false);
}

void LevelSelection::LevelSelect(int index) {
    LevelName = "level" + std::to_string(index);
    mt::Log::line(LevelName);
    mt::Log::line(std::to_string(stored(LevelName)));
    if (stored(LevelName) == 0) askForVideo();
    for (int i = 0; i < static_cast<int>(LevelSelector.size()); ++i) setActive(LevelSelector[i], i == index - 1);
}

void LevelSelection::DisplayLoading() {
    mt::Log::line(std::to_string(stored(LevelName)));
    if (stored(LevelName) == 0) {
        askForVideo();
        return;
    }
    if (!levelBuilt(LevelName)) {
        mt::Log::line(LevelName + " is not in this build yet: there is no scene to start");
        return;
    }
    setActive(LordingPanel, true);
    isLording = true;
    invoke("PlayBtn", 3);
    if (Admanager::Instance) Admanager::Instance->ShowAD();
}

void LevelSelection::PlayBtn() { mt::Scenes::load(LevelName); }

void LevelSelection::LordingBack() {
    setActive(LordingPanel, true);
    if (Admanager::Instance) Admanager::Instance->ShowAD();
    mt::Scenes::load(mt::scenename::mainMenu);
}

// The overlay follows in the next frame; the player then presses play again.
// Only a level key is stored: the answer comes from outside the game and must not write any
// other preference.
void LevelSelection::PlayVideoSuccess(std::string index) {
    if (mt::prefkey::levelNumber(index) == 0) {
        mt::Log::line("PlayVideoSuccess: \"" + index + "\" is not a level key; nothing unlocked");
        return;
    }
    mt::Prefs::setInt(index, 1);
}

void LevelSelection::askForVideo() { mt::Host::call("PlayVideo", LevelName); }
