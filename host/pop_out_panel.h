// The test panel and the pop-out panel share one pattern: a rectangle whose size along one axis
// runs between a collapsed size and the collapsed size plus a pop-out amount, along an easing
// curve, over AnimaTime seconds of game time (so it stands still while the game is paused).
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/easing_curve.h"
#include "engine/ui/rect_transform.h"

class ZRPopOutPanel : public mt::Component {
public:
    enum class popDir : int { Horizontal = 0, Vertical = 1 };

    float popSize = 87.5f;
    float PanelWidth = 300;   // the width while the height is animated
    float PanelHeight = 300;  // the height while the width is animated
    mt::Ref<mt::RectTransform> _rect;
    popDir _popOutDirection = popDir::Horizontal;
    bool _openPanel = false;  // set when an opening ends, cleared when a closing ends
    mt::EasingCurve OpenCurve;
    float AnimaTime = 1;

    // Opens a collapsed panel, closes an open one; ignored while either runs.
    void ChangePanelState();
    void OpenPanel() { OpenPanel(std::nullopt); }
    virtual void OpenPanel(const std::optional<std::string>& info) = 0;
    virtual void ClosePanel() = 0;

    bool PanelInAnimal() const { return PanelInOpenAnimal || PanelInCloseAnimal; }
    bool opening() const { return PanelInOpenAnimal; }
    bool closing() const { return PanelInCloseAnimal; }
    float collapsedSize() const { return initSize; }

protected:
    friend void registerHostTypes();
    // Stops whichever animation runs where it stands.
    void stopAnimations();
    void startOpening();
    void startClosing();
    virtual void openingEnded() {}
    virtual void closingEnded() {}
    void SetSize(float value);
    void SetWidth(float width);
    void SetHeight(float height);

    float initSize = 5;
    bool PanelInOpenAnimal = false;
    bool PanelInCloseAnimal = false;

private:
    mt::Routine animate(bool open);
};
