/*
 * Resizes a panel along one axis, a step per frame. Opening and closing share animate(), which
 * raises its flag, runs the timer, and at the end updates _openPanel and calls the end hook.
 */
#include "host/pop_out_panel.h"

#include "engine/core/time.h"
#include "engine/core/world.h"

void ZRPopOutPanel::ChangePanelState() {
    if (PanelInAnimal()) return;
    if (_openPanel) ClosePanel();
    else OpenPanel(std::nullopt);
}

void ZRPopOutPanel::stopAnimations() {
    stopAllRoutines();
    // A stopped routine never reaches the line that lowers its flag, so both are cleared here.
    PanelInOpenAnimal = false;
    PanelInCloseAnimal = false;
}

void ZRPopOutPanel::startOpening() { startRoutine(animate(true)); }
void ZRPopOutPanel::startClosing() { startRoutine(animate(false)); }

mt::Routine ZRPopOutPanel::animate(bool open) {
    (open ? PanelInOpenAnimal : PanelInCloseAnimal) = true;
    float timer = 0;
    while (timer < AnimaTime) {
        co_await mt::endOfFrame();
        timer += mt::Time::deltaTime();
        const float progress = AnimaTime > 0 ? timer / AnimaTime : 1;
        // With initSize 5, popSize 87.5 and a curve value of 0.5 the size is 48.75. Closing reads
        // the curve backwards.
        SetSize(initSize + popSize * OpenCurve.evaluate(open ? progress : 1 - progress));
    }
    // The last step can overshoot, and an AnimaTime of 0 skips the loop, so the end size is set
    // exactly here.
    SetSize(open ? initSize + popSize : initSize);
    _openPanel = open;
    (open ? PanelInOpenAnimal : PanelInCloseAnimal) = false;
    if (open) openingEnded();
    else closingEnded();
}

void ZRPopOutPanel::SetSize(float value) {
    if (_popOutDirection == popDir::Vertical) SetHeight(value);
    else if (_popOutDirection == popDir::Horizontal) SetWidth(value);
}

void ZRPopOutPanel::SetWidth(float width) {
    if (_rect) _rect->setSize({width, PanelHeight});
}

void ZRPopOutPanel::SetHeight(float height) {
    if (_rect) _rect->setSize({PanelWidth, height});
}
