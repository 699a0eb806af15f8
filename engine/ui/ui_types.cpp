/*
 * Ties the names that scenes write to the C++ types and members behind them. Enums come ahead of
 * the components whose fields use them, bases ahead of the types that name them, and the Keyframe
 * record ahead of EasingCurve. Fields are given as member pointers, so a value written through
 * them reaches the member without passing a setter; Slider and Toggle make up for that in awake().
 * The strings are what scene data depends on: a member can be renamed freely while its string
 * stays.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/binding.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/easing_curve.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/orientation_layout.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

namespace mt {

void registerUiTypes() {
    // Set before the work starts, so a further call returns at once and nothing is registered
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    // Toggle and Slider below have fields that hold bindings, so the binding type goes in first.
    registerBindingType();
    // The registry is global and belongs to no world, which is why one run serves them all.
    Registry& r = Registry::global();

    // The registered name differs from the C++ one here: Canvas::ScaleMode is known as
    // CanvasScaleMode.
    r.enumeration<Canvas::ScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                                                         {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
    r.enumeration<Canvas::ScreenMatchMode>("ScreenMatchMode",
                                           {{"MatchWidthOrHeight", Canvas::ScreenMatchMode::MatchWidthOrHeight},
                                            {"Expand", Canvas::ScreenMatchMode::Expand},
                                            {"Shrink", Canvas::ScreenMatchMode::Shrink}});
    r.component<Canvas>("Canvas")
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("constantScaleFactor", &Canvas::constantScaleFactor);

    // Only the authored inputs are fields. The rectangles in canvas units and pixels are computed
    // by methods and have no entry.
    r.component<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot);

    // Image and Text name Graphic as their base, so color and raycastTarget are listed once, here.
    r.component<Graphic>("Graphic").field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);

    r.enumeration<Image::Type>("ImageType", {{"Simple", Image::Type::Simple},
                                             {"Sliced", Image::Type::Sliced},
                                             {"Filled", Image::Type::Filled}});
    r.enumeration<Image::FillMethod>("FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                    {"Vertical", Image::FillMethod::Vertical},
                                                    {"Radial360", Image::FillMethod::Radial360}});
    r.component<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("preserveAspect", &Image::preserveAspect);

    r.enumeration<Text::FontStyle>("FontStyle", {{"Normal", Text::FontStyle::Normal},
                                                 {"Bold", Text::FontStyle::Bold},
                                                 {"Italic", Text::FontStyle::Italic},
                                                 {"BoldAndItalic", Text::FontStyle::BoldAndItalic}});
    // The type of Text's alignment field: nine places for the text in its rectangle, unrelated to
    // the anchorMin and anchorMax of a RectTransform.
    r.enumeration<Text::Anchor>("TextAnchor", {{"UpperLeft", Text::Anchor::UpperLeft},
                                               {"UpperCenter", Text::Anchor::UpperCenter},
                                               {"UpperRight", Text::Anchor::UpperRight},
                                               {"MiddleLeft", Text::Anchor::MiddleLeft},
                                               {"MiddleCenter", Text::Anchor::MiddleCenter},
                                               {"MiddleRight", Text::Anchor::MiddleRight},
                                               {"LowerLeft", Text::Anchor::LowerLeft},
                                               {"LowerCenter", Text::Anchor::LowerCenter},
                                               {"LowerRight", Text::Anchor::LowerRight}});
    // This enum and the next are registered as wrap modes although C++ calls them overflows. Both
    // have an entry named Overflow, told apart by the enum it belongs to.
    r.enumeration<Text::HorizontalOverflow>("HorizontalWrapMode", {{"Wrap", Text::HorizontalOverflow::Wrap},
                                                                   {"Overflow", Text::HorizontalOverflow::Overflow}});
    r.enumeration<Text::VerticalOverflow>("VerticalWrapMode", {{"Truncate", Text::VerticalOverflow::Truncate},
                                                               {"Overflow", Text::VerticalOverflow::Overflow}});
    // The colour comes with Graphic, but the Text constructor has set it to a dark grey (50/255 a
    // channel) before any field is written.
    r.component<Text>("Text")
        .base<Graphic>()
        .field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("lineSpacing", &Text::lineSpacing)
        .field("alignment", &Text::alignment)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow)
        .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .field("resizeTextMinSize", &Text::resizeTextMinSize)
        .field("resizeTextMaxSize", &Text::resizeTextMaxSize);

    // No base is named, so the effect's colour is a field of its own and not Graphic's color.
    r.component<Outline>("Outline")
        .field("effectColor", &Outline::effectColor)
        .field("effectDistance", &Outline::effectDistance)
        .field("useGraphicAlpha", &Outline::useGraphicAlpha);

    // The pressed state is left out: it belongs to a pointer held down at run time, not to a
    // scene.
    r.component<Selectable>("Selectable").field("interactable", &Selectable::interactable);
    r.component<Button>("Button").base<Selectable>().field("onClick", &Button::onClick);
    // Membership is not listed here; each toggle points at its group through its own group field.
    r.component<ToggleGroup>("ToggleGroup").field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    // isOn goes straight to the private isOn_, reachable because this function is a friend.
    // Neither the group's rule nor any notification runs on such a write; Toggle::awake() then
    // brings the graphic in line. valueChanged is for code and has no entry.
    r.component<Toggle>("Toggle")
        .base<Selectable>()
        .field("isOn", &Toggle::isOn_)
        .field("group", &Toggle::group)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged);
    r.enumeration<Slider::Direction>("SliderDirection", {{"LeftToRight", Slider::Direction::LeftToRight},
                                                         {"RightToLeft", Slider::Direction::RightToLeft},
                                                         {"BottomToTop", Slider::Direction::BottomToTop},
                                                         {"TopToBottom", Slider::Direction::TopToBottom}});
    // The range, wholeNumbers and value go straight to private members, past set(). That makes the
    // order of the fields in a scene harmless: a value of 5 written while max is still 1 stays 5,
    // and awake() constrains it once the whole range is known.
    r.component<Slider>("Slider")
        .base<Selectable>()
        .field("minValue", &Slider::min_)
        .field("maxValue", &Slider::max_)
        .field("wholeNumbers", &Slider::whole_)
        .field("value", &Slider::value_)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged);
    // The three binding lists drop the Bindings suffix of their members in the scene names.
    r.component<EventTrigger>("EventTrigger")
        .field("onPointerDown", &EventTrigger::onPointerDownBindings)
        .field("onPointerUp", &EventTrigger::onPointerUpBindings)
        .field("onPointerClick", &EventTrigger::onPointerClickBindings)
        .field("keys", &EventTrigger::keys);

    // Four of the names repeat those of RectTransform. The pivot is not among them, so an entry
    // cannot state one.
    r.record<PortraitRect>("PortraitRect")
        .field("target", &PortraitRect::target)
        .field("path", &PortraitRect::path)
        .field("anchorMin", &PortraitRect::anchorMin)
        .field("anchorMax", &PortraitRect::anchorMax)
        .field("anchoredPosition", &PortraitRect::anchoredPosition)
        .field("sizeDelta", &PortraitRect::sizeDelta);
    r.component<OrientationLayout>("OrientationLayout")
        .field("portraitResolution", &OrientationLayout::portraitResolution)
        .field("portrait", &OrientationLayout::portrait);
    r.record<Keyframe>("Keyframe")
        .field("time", &Keyframe::time)
        .field("value", &Keyframe::value)
        .field("inTangent", &Keyframe::inTangent)
        .field("outTangent", &Keyframe::outTangent);
    r.record<EasingCurve>("EasingCurve").field("keys", &EasingCurve::keys);
}

}  // namespace mt
