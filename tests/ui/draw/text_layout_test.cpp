// Text without pixels: UTF-8, line breaks, wrapping, truncation, alignment and measured sizes,
// through the system's Chinese font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/ui/draw/ui_draw_fixture.h"

using namespace mt;

namespace {

// Encodes one code point by hand, apart from the decoder under test. The lead byte carries the top
// bits and each following byte six more: U+4E2D gives E4 B8 AD. It does not check its input, so
// callers must pass valid code points.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    else
        s += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    return s;
}

// Lays text out without drawing it. lines() leaves the full result in out, so a test can go on to
// check its width, height, line count and flags until the next layout replaces it.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        face = test::sharedFonts()->defaultFace();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use face
        // without checking it.
        ASSERT_NE(face, nullptr) << test::sharedFonts()->problem();
    }
    // At 20 pixels a Chinese character is 20 wide, which makes the widths in the tests easy to
    // count. The default height of 1000 leaves room for far more lines than they need, so nothing
    // is cut unless a test asks for it.
    TextLayoutParams params(float width, float height = 1000, int px = 20) const {
        TextLayoutParams p;
        p.face = face;
        p.pixelSize = px;
        p.width = width;
        p.height = height;
        return p;
    }
    // The lines as laid out: glyphs grouped by baseline, spaces left out.
    std::vector<std::string> lines(const std::string& s, const TextLayoutParams& p) {
        layouter.layout(s, p, out);
        // The map sorts by baseline, so the lines come out from top to bottom. A line without
        // glyphs leaves no entry; tests that care about empty lines read out.lines instead.
        std::map<float, std::string> byBaseline;
        for (const LaidGlyph& g : out.glyphs) byBaseline[g.y] += utf8(g.codepoint);
        std::vector<std::string> v;
        for (auto& [y, line] : byBaseline) v.push_back(line);
        return v;
    }
    float width(const std::string& s, int px = 20) {
        float w = 0;
        // decodeUtf8 moves i on itself, hence no step in the loop header. The sum of the advances
        // is the width the text takes on one line, trailing spaces included.
        for (std::size_t i = 0; i < s.size();) w += face->advance(decodeUtf8(s, i), px, kGlyphRegular);
        return w;
    }

    FontFace* face = nullptr;
    TextLayouter layouter;
    TextLayout out;
};

}  // namespace

TEST(Utf8, DecodesCharactersAndReplacesIllFormedBytesOneByOne) {
    constexpr char32_t R = 0xFFFD;
    // In the last case the literal is split in two because b is a hex digit and would otherwise be
    // read as part of the \x escape.
    struct Case {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"A", U"A"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"\xC0\xAF", {R, R}},                // overlong '/'
        {"\xED\xA0\x80", {R, R, R}},         // a UTF-16 surrogate
        {"\xF5\x80\x80\x80", {R, R, R, R}},  // past U+10FFFF
        {"\xE4\xB8", {R, R}},                // cut short at the end
        {"a\x80" "b", {U'a', R, U'b'}},      // stray continuation byte
    };
    for (const Case& c : cases) {
        std::u32string got;
        // Each bad byte must give one U+FFFD and move i on by one; if a byte were not consumed,
        // this loop would not end.
        for (std::size_t i = 0; i < c.bytes.size();) got += decodeUtf8(c.bytes, i);
        EXPECT_EQ(got, c.expected) << c.bytes;
    }
}

TEST(LineBreaks, BetweenChineseCharactersAndAfterSpacesButNotInsideWordsOrBeforeClosingMarks) {
    struct Case {
        // The decision rests on the two neighbours alone. A closing mark may not start a line, an
        // opening one may not end it, and a space stays with the word before it, so the break
        // comes after the space.
        char32_t before, after;
        bool allowed;
    } cases[] = {
        {U'游', U'戏', true},   {U'a', U'b', false},  {U' ', U'b', true},   {U'a', U' ', false},
        {U'a', U'中', true},    {U'中', U'a', true},  {U'醒', U'：', false}, {U'间', U'。', false},
        {U'“', U'好', false},   {U'（', U'1', false}, {U'7', U'%', false},  {U'好', U'”', false},
        {U'。', U'请', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canBreakBetween(c.before, c.after), c.allowed) << utf8(c.before) << "|" << utf8(c.after);
}

TEST_F(Layout, ChineseWrapsAtTheWidthWithoutStartingALineWithPunctuation) {
    // Room for six characters a line; "：" may not open a line, so "醒" goes down with it.
    EXPECT_EQ(lines("健康游戏提醒：请合理安排游戏时间。", params(130)),
              (std::vector<std::string>{"健康游戏提", "醒：请合理安", "排游戏时间。"}));
    EXPECT_FALSE(out.overflows);
    // Each character's 20 pixels must end inside the box, with half a pixel allowed for rounding.
    for (const LaidGlyph& g : out.glyphs) EXPECT_LE(g.x + 20, 130.5f);
}

TEST_F(Layout, LatinWordsStayWholeUnlessOneAloneIsWiderThanTheBox) {
    // The box takes the wider of the two words plus one pixel, which is too little for both, so
    // the break has to fall at the space.
    EXPECT_EQ(lines("hello world", params(std::max(width("hello"), width("world")) + 1)), (std::vector<std::string>{"hello", "world"}));
    // The box ends in the middle of "fast", so the whole word moves down. The space after "Go" is
    // missing from the expected text because lines() leaves spaces out.
    EXPECT_EQ(lines("Go 加油 fast", params(width("Go 加油 fa"))), (std::vector<std::string>{"Go加油", "fast"}));
    // A single word wider than the box is the one case in which letters are parted. Joining the
    // pieces again shows that no letter was lost or repeated at a break.
    const std::vector<std::string> broken = lines("abcdefghij", params(width("abcd") + 0.5f));
    ASSERT_GE(broken.size(), 2u);
    EXPECT_EQ(broken[0], "abcd");
    std::string joined;
    for (auto& l : broken) joined += l;
    EXPECT_EQ(joined, "abcdefghij");
}

TEST_F(Layout, SpacesAtTheEndOfALineHangAndNewlinesBreak) {
    // The five spaces stick out past the edge: they neither open a new line nor count towards the
    // width.
    EXPECT_EQ(lines("ab     ", params(width("ab"))).size(), 1u);
    EXPECT_EQ(out.lines, 1);
    EXPECT_NEAR(out.width, width("ab"), 0.01f);
    // The \r\n pair counts as one break, so the lines are the first character, the second and an
    // empty one.
    lines("一\r\n二\n", params(100));
    EXPECT_EQ(out.lines, 3) << "a closing newline leaves an empty last line";
    lines("", params(100));
    EXPECT_EQ(out.lines, 0);
    EXPECT_EQ(out.height, 0);
}

TEST_F(Layout, OverflowKeepsOneLineAndTruncateDropsWhatDoesNotFit) {
    // Six characters of 20 pixels are 120 wide in a box of 50. Without wrapping they stay on one
    // line, and the layout reports the overflow instead of cutting it.
    TextLayoutParams p = params(50, 1000);
    p.wrap = false;
    EXPECT_EQ(lines("一二三四五六", p).size(), 1u);
    EXPECT_TRUE(out.overflows);
    EXPECT_NEAR(out.width, 120, 0.01f);

    const float lineHeight = face->metrics(20).lineHeight;
    // Fresh parameters, so wrapping is on again. Six characters at two a line need three lines,
    // and a height of one and a half lines has room for only the first.
    p = params(40, lineHeight * 1.5f);  // two characters a line, room for one line
    EXPECT_EQ(lines("一二三四五六", p).size(), 1u);
    EXPECT_TRUE(out.truncated);
    p.height = 0;
    EXPECT_EQ(lines("一二三四五六", p).size(), 1u) << "the first line always shows";
    // Without truncation all three lines stay, even though the height is still 0.
    p.truncate = false;
    EXPECT_EQ(lines("一二三四五六", p).size(), 3u);
    EXPECT_NEAR(out.height, lineHeight * 3, 0.01f);
    p.lineSpacing = 2;
    lines("一二三四五六", p);
    // Spacing stretches the steps between lines and not the first line itself: 1 + 2 x 2 = 5 line
    // heights for three lines.
    EXPECT_NEAR(out.height, lineHeight * 5, 0.01f);
}

TEST_F(Layout, AlignmentPlacesTheLinesInTheBox) {
    const FontMetrics m = face->metrics(20);
    // The first baseline: what the line height has beyond ascent and descent is split evenly above
    // and below. With a line height of 30, an ascent of 18 and a descent of 6 it lies at 3 + 18 =
    // 21.
    const float top = (m.lineHeight - m.ascent - m.descent) / 2 + m.ascent;
    struct Case {
        // 0, 1 and 2 stand for left, centre and right, and for top, middle and bottom. A 20-pixel
        // character leaves 80 of the 100 free, hence x at 0, 40 and 80; vertically the room to
        // spare is 100 less the line height.
        int h, v;
        float x, baseline;
    } cases[] = {
        {0, 0, 0, top},
        {1, 0, 40, top},
        {2, 0, 80, top},
        {1, 1, 40, (100 - m.lineHeight) / 2 + top},
        {2, 2, 80, 100 - m.lineHeight + top},
    };
    for (const Case& c : cases) {
        TextLayoutParams p = params(100, 100);
        p.horizontal = c.h;
        p.vertical = c.v;
        layouter.layout("中", p, out);
        ASSERT_EQ(out.glyphs.size(), 1u);
        EXPECT_NEAR(out.glyphs[0].x, c.x, 0.01f) << c.h << c.v;
        EXPECT_NEAR(out.glyphs[0].y, c.baseline, 0.01f) << c.h << c.v;
    }
}

TEST_F(Layout, ACharacterTheFontLacksTakesTheBoxesRoom) {
    for (char32_t c : {U'\U0010FFFF', U'\U000F0000'}) {
        // The test means something only if the installed font really lacks the character.
        ASSERT_FALSE(face->hasGlyph(c));
        const std::string s = "中" + utf8(c) + "文";
        layouter.layout(s, params(1000), out);
        ASSERT_EQ(out.glyphs.size(), 3u);
        // The distance from the missing character to the next one is the room it was given, which
        // must match the box drawn in its place.
        EXPECT_NEAR(out.glyphs[2].x - out.glyphs[1].x, missingGlyphAdvance(20), 0.01f);
    }
    // Bytes that are not UTF-8 must not stop the layout or break the line.
    layouter.layout("\xFF\xFE\x80 ok", params(1000), out);
    EXPECT_EQ(out.lines, 1);
}

TEST_F(Layout, BoldComesFromTheBoldFaceOrIsEmboldened) {
    const FontLibrary::Choice bold = test::sharedFonts()->face("", true);
    ASSERT_NE(bold.face, nullptr);
    EXPECT_TRUE(bold.face->bold() || bold.embolden);
    const FontLibrary::Choice regular = test::sharedFonts()->face("", false);
    EXPECT_FALSE(regular.embolden);
    // True when exactly one of the two holds: either a bold face of its own was found, or the
    // regular face is used again and is not bold itself.
    EXPECT_NE(bold.face == regular.face, bold.face->bold());
}

// ---------------------------------------------------------------- measured sizes of Text

namespace {
// Text components measured through a renderer that has no backend, since measuring needs the fonts
// and no drawing.
struct Measured : ::testing::Test {
    World world;
    InputService& input = world.addService<InputService>();
    UiRenderer ui{nullptr, test::sharedFonts()};
    GameObject* canvas = nullptr;

    void SetUp() override {
        world.log().setEcho(false);
        registerUiTypes();
        canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
        // Preferred sizes come from this service. A world that lacks it measures 0, as the test
        // without fonts further down shows.
        world.addService<TextMetrics>([this](const Text& t, std::optional<float> w) { return ui.measure(t, w); });
    }
    Text* text(const std::string& s, int size, Vec2 rect = {100, 100}) {
        GameObject* o = world.createObject("Text", &canvas->transform());
        o->addComponent<RectTransform>()->sizeDelta = rect;
        auto* t = o->addComponent<Text>();
        t->text = s;
        t->fontSize = size;
        return t;
    }
};
}  // namespace

TEST_F(Measured, PreferredWidthGrowsWithTheStringAndTheFontSize) {
    const float one = text("中", 20)->preferredWidth();
    EXPECT_NEAR(one, 20, 0.5f);
    EXPECT_NEAR(text("中文", 20)->preferredWidth(), 2 * one, 0.5f);
    // Twice the characters at twice the font size make four times the width.
    EXPECT_NEAR(text("中文", 40)->preferredWidth(), 4 * one, 1.0f);
    EXPECT_GT(text("MotoTrial!", 20)->preferredWidth(), text("MotoTrial", 20)->preferredWidth());
    // Wide texts do not wrap for their preferred width.
    EXPECT_NEAR(text("一二三四五六七八九十", 20, {50, 50})->preferredWidth(), 10 * one, 1.0f);
}

TEST_F(Measured, PreferredHeightWrapsAtTheRectangleWidth) {
    Text* t = text("一二三四五六七八九十", 20, {100, 20});
    const float line = text("一", 20)->preferredHeight();
    EXPECT_GT(line, 20);
    // Five characters of 20 fit into 100, so ten need two lines.
    EXPECT_NEAR(t->preferredHeight(), 2 * line, 0.5f);
    // At 60 wide three fit, giving 3 + 3 + 3 + 1, or four lines. No frame runs in between: the
    // height is worked out from the rectangle as it is when asked.
    t->gameObject().getComponent<RectTransform>()->sizeDelta.x = 60;
    EXPECT_NEAR(t->preferredHeight(), 4 * line, 0.5f);
    // With horizontal overflow nothing wraps, so the width no longer matters and the height is
    // that of one line.
    t->horizontalOverflow = Text::HorizontalOverflow::Overflow;
    EXPECT_NEAR(t->preferredHeight(), line, 0.5f);
}

TEST_F(Measured, SizesAreInCanvasUnitsOnAnyScreen) {
    Text* t = text("一二三四五六七八九十", 20, {100, 20});
    const float w = t->preferredWidth(), h = t->preferredHeight();
    input.setScreenSize(640, 360);  // half the reference: canvas units are half a pixel
    // On this screen one pixel is two canvas units, so rounding by a single pixel already shifts
    // the result by 2.
    EXPECT_NEAR(t->preferredWidth(), w, 2.0f);
    EXPECT_NEAR(t->preferredHeight(), h, 2.0f);
}

TEST(MeasuredWithoutFonts, AWorldWithoutTheDrawingMeasuresNothing) {
    World world;
    world.log().setEcho(false);
    GameObject* c = world.createObject("Canvas");
    c->addComponent<Canvas>();
    GameObject* o = world.createObject("Text", &c->transform());
    o->addComponent<RectTransform>();
    auto* t = o->addComponent<Text>();
    t->text = "中文";
    EXPECT_EQ(t->preferredWidth(), 0);
    EXPECT_EQ(t->preferredHeight(), 0);
}

// ---------------------------------------------------------------- where fonts come from

TEST(Fonts, TheDefaultFaceComesFromFontconfigAndCoversChinese) {
    const auto file = FontLibrary::findCjkFont(false);
    ASSERT_TRUE(file.has_value());
    FontFace* face = test::sharedFonts()->defaultFace();
    ASSERT_NE(face, nullptr);
    // The shared library must have settled on the very file the search finds, and not on some
    // other font that happens to cover Chinese.
    EXPECT_EQ(face->file(), *file);
    for (char32_t c : std::u32string_view(U"健康游戏提醒：请合理安排游戏时间。继续游戏好的确认进入游戏0123456789RN")) {
        EXPECT_TRUE(face->hasGlyph(c)) << utf8(c);
    }
}

TEST(Fonts, AFontFileThatCannotBeOpenedFallsBackToTheSystemFont) {
    FontLibrary lib(FontSettings{"no/such/font.ttf", {}});
    ASSERT_NE(lib.defaultFace(), nullptr);
    EXPECT_TRUE(lib.defaultFace()->hasGlyph(U'中'));
    // The fallback succeeds, yet the reason is kept in problem() so that the bad path can be
    // reported.
    EXPECT_NE(lib.problem().find("no/such/font.ttf"), std::string::npos);
}

// Files that are there but are no font (empty, a font cut short, a folder) fall back as well, and
// whatever FreeType opened of them is let go of.
TEST(Fonts, AFileThatIsNoFontFallsBackToTheSystemFont) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs that go on at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("mt_nofont_" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.ttf");
    { std::ofstream(dir / "empty.ttf", std::ios::binary); }
    {
        std::ifstream in(test::sharedFonts()->defaultFace()->file().path, std::ios::binary);
        std::vector<char> head(4096);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // The first 4096 bytes start like a real font and then stop. gcount() is what was really
        // read, so a shorter source would not be padded with zeros.
        std::ofstream(dir / "cut.otf", std::ios::binary).write(head.data(), in.gcount());
    }
    for (const char* name : {"empty.ttf", "cut.otf", "folder.ttf"}) {
        SCOPED_TRACE(name);
        FontLibrary lib(FontSettings{dir / name, {}});
        ASSERT_NE(lib.defaultFace(), nullptr);
        // Glyph coverage alone would not show which file is in use; the path proves that the bad
        // one was given up.
        EXPECT_NE(lib.defaultFace()->file().path, dir / name);
        EXPECT_TRUE(lib.defaultFace()->hasGlyph(U'中'));
    }
    fs::remove_all(dir);
}

TEST(Fonts, FontResourcesAreFoundByNameInsideTheFolderOnly) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("mt_fonts_" + std::to_string(::getpid()));
    fs::create_directories(root / "fonts");
    // A copy of the default font under a resource name, so the test needs no font file of its own.
    // Overwriting allows for one left behind by an earlier run with the same process number.
    fs::copy_file(test::sharedFonts()->defaultFace()->file().path, root / "fonts" / "ui.otf", fs::copy_options::overwrite_existing);
    World world;  // the log line for unknown names goes here
    world.log().setEcho(false);
    // The library logs to the current world, so one has to be set before it is used. It is cleared
    // at the end, while the world still exists.
    World::setCurrent(&world);
    {
        FontLibrary lib(FontSettings{{}, root});
        FontFace* named = lib.face("fonts/ui", false).face;
        ASSERT_NE(named, nullptr);
        // Both faces hold the same glyphs, so only the pointers tell the named font from the
        // default one.
        EXPECT_NE(named, lib.defaultFace());
        for (const char* bad : {"../fonts/ui", "fonts/../../x", "/etc/fonts/ui", "fonts/missing"})
            EXPECT_EQ(lib.face(bad, false).face, lib.defaultFace()) << bad;
        // Asks for the missing name a second time; the count of 1 below shows that the message is
        // logged once and not at every lookup.
        lib.face("fonts/missing", false);
        EXPECT_EQ(world.log().count("UI font \"fonts/missing\" not found; using the default font"), 1);
    }
    World::setCurrent(nullptr);
    fs::remove_all(root);
}
