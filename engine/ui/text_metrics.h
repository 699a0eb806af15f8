// How large texts come out when drawn, for layout and tests. The UI drawing owns the fonts and
// installs the real measure; in a world without one every text measures as empty.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "engine/core/service.h"
#include "engine/math/math.h"

namespace mt {

class Text;

class TextMetrics : public Service {
public:
    // In canvas units: the width of the widest line and the height of all lines, wrapped at
    // `wrapWidth` when given, at the text's own font, size and style.
    using Measure = std::function<Vec2(const Text&, std::optional<float> wrapWidth)>;

    explicit TextMetrics(Measure m) : measure_(std::move(m)) {}
    Vec2 measure(const Text& t, std::optional<float> wrapWidth) const { return measure_ ? measure_(t, wrapWidth) : Vec2(0); }

private:
    Measure measure_;
};

}  // namespace mt
