// Lays a UTF-8 text out in lines inside a box, in pixels of one font size: decoding, line breaks,
// alignment, wrapping and vertical truncation. Where lines may break: after spaces, and on either
// side of a Chinese, Japanese or Korean character, except before closing punctuation ("，。！" …)
// and after opening punctuation ("“（《" …); a Latin word stays whole unless it alone is wider
// than the box. Spaces at the end of a wrapped line hang outside it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/ui/draw/font_library.h"

namespace mt {

// The next code point of `s` from byte `i` (advanced past it); an ill-formed sequence reads as
// U+FFFD and consumes one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i);

// Whether a line may break between two code points `before` and `after`.
bool canBreakBetween(char32_t before, char32_t after);

struct TextLayoutParams {
    FontFace* face = nullptr;  // null: every character is a box
    int pixelSize = 14;
    unsigned style = kGlyphRegular;
    float lineSpacing = 1;
    // The box, in pixels; lines wrap at its width when `wrap`, and lines that do not fit its
    // height are dropped when `truncate` (the first line always stays, so a text never vanishes
    // because its box is a little short).
    float width = 0, height = 0;
    bool wrap = true;
    bool truncate = true;
    int horizontal = 0;  // 0 left, 1 centre, 2 right
    int vertical = 0;    // 0 upper, 1 middle, 2 lower
};

struct LaidGlyph {
    char32_t codepoint;
    // Pen position on the baseline, relative to the box's top-left corner, y down.
    float x, y;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // only those that draw something (no spaces)
    float width = 0;   // the widest line
    float height = 0;  // the lines shown, first top to last bottom
    int lines = 0;
    bool truncated = false;  // lines were dropped
    bool overflows = false;  // a line is wider than the box, or the lines are taller than it
};

class TextLayouter {
public:
    void layout(std::string_view text, const TextLayoutParams& p, TextLayout& out);

private:
    struct Char {
        char32_t c;
        float advance;
    };
    struct Line {
        std::size_t begin, end;  // characters [begin, end)
        float width;             // without trailing spaces
    };
    std::vector<Char> chars_;
    std::vector<Line> lines_;
};

}  // namespace mt
