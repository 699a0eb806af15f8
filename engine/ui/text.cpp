/*
 * Sizes come from the world's TextMetrics service; without it both are 0.
 */
#include "engine/ui/text.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_metrics.h"

namespace mt {

float Text::preferredWidth() const {
    const TextMetrics* m = world().service<TextMetrics>();
    return m ? m->measure(*this, std::nullopt).x : 0.0f;
}

float Text::preferredHeight() const {
    const TextMetrics* m = world().service<TextMetrics>();
    if (!m) return 0.0f;
    std::optional<float> wrap;
    // The placement also covers a text without a RectTransform, which then wraps at the width it
    // fills.
    if (horizontalOverflow == HorizontalOverflow::Wrap) wrap = canvasPlacementOf(gameObject()).local.width;
    return m->measure(*this, wrap).y;
}

}  // namespace mt
