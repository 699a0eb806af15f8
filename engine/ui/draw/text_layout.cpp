/*
 * Turns UTF-8 text into positioned glyphs in three passes: decode and measure each character into
 * chars_, split those into lines_ by index range, then align the lines in the box and emit glyphs.
 * The passes share the advances measured in the first, so line widths and pen positions agree.
 * chars_ and lines_ are refilled by each call, so one layouter cannot serve two layouts at once.
 */
#include "engine/ui/draw/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/draw/glyph_atlas.h"

namespace mt {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||    // radicals, CJK punctuation, kana, unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);    // supplementary ideographs
}

// These characters may hang past the right edge, do not count towards a line's width at its end,
// and produce no glyph.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }
bool isNewline(char32_t c) { return c == '\n' || c == 0x2028 || c == 0x2029; }

// Takes no room and draws nothing: other control characters, zero-width marks, variation selectors.
bool isInvisible(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

// Closing punctuation stays with what precedes it; opening punctuation with what follows.
bool noBreakBefore(char32_t c) {
    static constexpr std::u32string_view set =
        U"，。、；：？！）》」』】〕〉〗〙〛”’…‥·・ー～％,.;:?!)]}%ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ－—／・．！％），．：；？］｝｡｣､";
    return set.find(c) != std::u32string_view::npos;
}
bool noBreakAfter(char32_t c) {
    static constexpr std::u32string_view set = U"（《「『【〔〈〖〘〚“‘([{（［｛｢￥＄$";
    return set.find(c) != std::u32string_view::npos;
}

}  // namespace

// Needs i < s.size(). Bytes E4 B8 AD give 4, then 0x138, then 0x4E2D, and i moves by 3. Malformed
// input moves i by one byte only, so a valid character right after a bad lead byte is still
// decoded.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int n = 0;
    char32_t c = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) n = 1, c = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) n = 2, c = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) n = 3, c = b0 & 0x07, min = 0x10000;
    else {
        ++i;
        return kReplacement;
    }
    // The last continuation byte is at i + n, so this check must come before the loop reads it.
    if (i + n >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= n; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not characters.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(n) + 1;
    return c;
}

// The punctuation rules come first and override the rest. A break falls after a run of spaces, not
// before it, so the spaces stay on the earlier line. Between two Latin letters there is none.
bool canBreakBetween(char32_t before, char32_t after) {
    if (noBreakBefore(after) || noBreakAfter(before)) return false;
    if (isSpace(before)) return true;
    if (isSpace(after)) return false;
    return isCjk(before) || isCjk(after);
}

void TextLayouter::layout(std::string_view text, const TextLayoutParams& p, TextLayout& out) {
    out.glyphs.clear();
    out.width = out.height = 0;
    out.lines = 0;
    out.truncated = out.overflows = false;
    // The same clamp as in GlyphAtlas::glyph, so advances are measured at the size the atlas
    // rasterises.
    const int px = std::clamp(p.pixelSize, 1, 512);

    chars_.clear();
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = decodeUtf8(text, i);
        // Dropping the carriage return makes a CR LF pair count as one line end.
        if (c == '\r') continue;
        float a = 0;
        if (isNewline(c)) c = '\n';
        else if (isInvisible(c)) continue;
        else if (c == '\t') a = 4 * (p.face && p.face->hasGlyph(' ') ? p.face->advance(' ', px, p.style) : px * 0.25f);
        else if (p.face && p.face->hasGlyph(c)) a = p.face->advance(c, px, p.style);
        else if (c == ' ' || c == 0xA0) a = px * 0.25f;
        else a = missingGlyphAdvance(px);
        chars_.push_back({c, a});
    }

    // Lines: fill up to the width, then go back to the last place a break is allowed.
    lines_.clear();
    const float limit = p.wrap ? std::max(0.0f, p.width) : std::numeric_limits<float>::infinity();
    std::size_t begin = 0;
    while (!chars_.empty()) {
        float w = 0, inkW = 0, inkAtBreak = 0;
        std::size_t end = chars_.size(), lastBreak = begin;
        bool newline = false;
        for (std::size_t i = begin; i < chars_.size(); ++i) {
            const Char& ch = chars_[i];
            if (ch.c == '\n') {
                end = i;
                newline = true;
                break;
            }
            if (i > begin && canBreakBetween(chars_[i - 1].c, ch.c)) {
                lastBreak = i;
                // Remembers the width up to the break, because inkW goes on growing with
                // characters that may move to the next line.
                inkAtBreak = inkW;
            }
            // Spaces may hang past the edge; anything else that does not fit breaks the line,
            // unless it is the first thing on it.
            if (!isSpace(ch.c) && w + ch.advance > limit + 0.01f && i > begin) {
                // With advances of 20 and a limit of 50, "你好，我" overflows at the comma, which may
                // not start a line, so the break goes back to index 1 and "好，" moves down
                // together. Without an allowed break the word is cut at i. Either way end > begin,
                // so the outer loop advances.
                end = lastBreak > begin ? lastBreak : i;
                if (lastBreak > begin) inkW = inkAtBreak;
                break;
            }
            w += ch.advance;
            if (!isSpace(ch.c)) inkW = w;
        }
        lines_.push_back({begin, end, inkW});
        if (newline) begin = end + 1;  // a text ending in a newline ends in an empty line
        else if (end >= chars_.size()) break;
        else begin = end;
    }

    FontMetrics m = p.face ? p.face->metrics(px) : FontMetrics{px * 0.88f, px * 0.12f, px * 1.2f};
    const float advanceY = m.lineHeight * std::max(0.0f, p.lineSpacing);
    // Half the spare line height goes above the ascent: at px 20 without a face this is (24 - 17.6
    // - 2.4) / 2 = 2, putting the first baseline at 19.6.
    const float halfLeading = (m.lineHeight - m.ascent - m.descent) * 0.5f;
    std::size_t shown = lines_.size();
    if (p.truncate) {
        // Starts at 1, so the first line is kept however low the box is. With those measures,
        // spacing 1 and height 50, the second line ends at 46 and stays; the third would end at 70
        // and is dropped.
        for (std::size_t k = 1; k < lines_.size(); ++k)
            if (k * advanceY + halfLeading + m.ascent + m.descent > p.height + 0.5f) {
                shown = k;
                break;
            }
    }
    out.truncated = shown < lines_.size();
    out.lines = static_cast<int>(shown);
    if (shown == 0) return;
    out.height = (shown - 1) * advanceY + m.lineHeight;
    for (std::size_t k = 0; k < shown; ++k) out.width = std::max(out.width, lines_[k].width);
    out.overflows = out.truncated || out.height > p.height + 0.5f || out.width > p.width + 0.5f;

    // 0 is top, 1 middle, anything else bottom. Text taller than the box gives a negative y0 for
    // middle and bottom, so it sticks out above.
    const float y0 = p.vertical == 0 ? 0 : p.vertical == 1 ? (p.height - out.height) * 0.5f : p.height - out.height;
    for (std::size_t k = 0; k < shown; ++k) {
        const Line& line = lines_[k];
        // line.width leaves out trailing spaces, so centred and right-aligned lines are placed by
        // their visible part.
        const float x0 = p.horizontal == 0 ? 0 : p.horizontal == 1 ? (p.width - line.width) * 0.5f : p.width - line.width;
        const float baseline = y0 + k * advanceY + halfLeading + m.ascent;
        float x = x0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Char& ch = chars_[i];
            if (!isSpace(ch.c)) out.glyphs.push_back({ch.c, x, baseline});
            x += ch.advance;
        }
    }
}

}  // namespace mt
