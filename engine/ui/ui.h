// engine/ui — the UI model: canvases, rectangles, images, texts, outlines, buttons, toggles,
// sliders, press and release triggers, pointer events and easing curves. State and events only;
// the renderer draws what these components hold.
#pragma once

#include "engine/ui/button.h"            // Button: click → bindings, then code handlers
#include "engine/ui/canvas.h"            // Canvas: sort order, scaling from 1280 × 720
#include "engine/ui/control_bindings.h"  // invokeBindings: a control's scene bindings
#include "engine/ui/easing_curve.h"      // EasingCurve, Keyframe
#include "engine/ui/event_system.h"      // EventSystem: hit-testing and pointer events
#include "engine/ui/event_trigger.h"     // EventTrigger: press / release bindings, keys
#include "engine/ui/graphic.h"           // Graphic: colour, hit target
#include "engine/ui/image.h"             // Image
#include "engine/ui/outline.h"           // Outline effect
#include "engine/ui/pointer_events.h"    // PointerEventData and the handler interfaces
#include "engine/ui/rect.h"              // Rect
#include "engine/ui/rect_transform.h"    // RectTransform: anchors, pivot, screen rectangle
#include "engine/ui/selectable.h"        // Selectable: interactable, pressed
#include "engine/ui/slider.h"            // Slider
#include "engine/ui/text.h"              // Text
#include "engine/ui/text_metrics.h"      // TextMetrics: how large a text is drawn
#include "engine/ui/toggle.h"            // Toggle
#include "engine/ui/toggle_group.h"      // ToggleGroup
#include "engine/ui/ui_types.h"          // registerUiTypes
