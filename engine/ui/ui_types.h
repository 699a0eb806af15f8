// Registers the UI component types, their fields and enums with the reflection registry.
#pragma once

namespace mt {

// Idempotent. Names as scenes write them: "Canvas", "RectTransform", "Graphic", "Image", "Text",
// "Outline", "Selectable", "Button", "Toggle", "ToggleGroup", "Slider", "EventTrigger"; records
// "Keyframe" and "EasingCurve".
void registerUiTypes();

}  // namespace mt
