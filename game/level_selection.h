// The level selection: which levels are still locked, the highlight of the level picked, the
// start of a picked level after a three-second loading panel with an interstitial, and the
// unlocking of a locked level by a rewarded video ("PlayVideo" with its level key, answered by
// "PlayVideoSuccess"). Level 1 is unlocked whenever the scene starts; the back key returns to
// the main menu.
//
// A level whose scene this build does not have yet starts nothing: picked while unlocked, it
// logs one line instead of loading (LevelButtons shows such a level as still to come).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class Button;
class GameObject;
}  // namespace mt

class LevelSelection : public mt::Component {
public:
    std::string LevelName = "level1";
    mt::Ref<mt::GameObject> LordingPanel;
    std::vector<mt::Ref<mt::GameObject>> LevelSelector;  // element i: highlight of level i + 1
    mt::Ref<mt::Button> Level1, Level2, Level3, Level4, Level5, Level6, Level7, Level8, Level9, Level10;
    std::string selected, UnSelected;  // pictures
    // Lock overlays of the level buttons; l1 is not used.
    mt::Ref<mt::GameObject> l1, l2, l3, l4, l5, l6, l7, l8, l9, l10;
    bool isLording = false;

    void start() override;
    void update() override;

    void LevelSelect(int index);
    void DisplayLoading();
    void PlayBtn();
    void LordingBack();
    void PlayVideoSuccess(std::string index);

    // The lock overlay of level n (1 … 10), or an empty reference.
    const mt::Ref<mt::GameObject>& lockOf(int n) const;
    // The scene of that level key is in the scene list.
    static bool levelBuilt(const std::string& key);

private:
    void askForVideo();
};
