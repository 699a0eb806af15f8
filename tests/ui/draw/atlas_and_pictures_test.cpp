// The glyph atlas on a renderer that draws nothing (its bookkeeping only), and our own pictures
// texel by texel.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/draw/ui_draw_fixture.h"

using namespace mt;

TEST(GlyphAtlas, PagesGrowAsGlyphsArriveAndStartOverOnceTheLastIsFull) {
    auto backend = makeHeadlessBackend();
    FontFace* face = test::sharedFonts()->defaultFace();
    ASSERT_NE(face, nullptr);
    // Pages of 128 texels hold nine 40-pixel ideographs (three shelves of three).
    GlyphAtlas atlas(*backend, 128, 2);
    // 21 different characters against room for 18 on two pages of nine, so the loop must stop
    // early. A repeated character would find its glyph already placed and take no new room.
    const std::u32string text = U"健康游戏提醒请合理安排时间适度益脑沉迷伤身";
    int placed = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const GlyphAtlas::Glyph& g = atlas.glyph(face, text[i], 40, kGlyphRegular);
        // A texture of 0 means there was no room. The index stays on the character that was
        // refused, which is asked for again after the atlas has started over.
        if (!g.texture) break;
        EXPECT_FALSE(g.box);
        ++placed;
    }
    EXPECT_EQ(atlas.pageCount(), 2);
    // A looser bound than the 18 reckoned above, since the real glyph sizes depend on the font
    // that is installed.
    EXPECT_GE(placed, 12);
    ASSERT_LT(i, text.size()) << "the two pages must fill up";
    // Already placed glyphs still come back this frame.
    EXPECT_NE(atlas.glyph(face, text[0], 40, kGlyphRegular).texture, 0u);

    // The pages are given up at the start of a frame and not when the last one fills, because
    // quads of the running frame still refer to them. The refused character then opens a fresh
    // first page.
    atlas.beginFrame();
    EXPECT_EQ(atlas.pageCount(), 0);
    const GlyphAtlas::Glyph& again = atlas.glyph(face, text[i], 40, kGlyphRegular);
    EXPECT_NE(again.texture, 0u);
    EXPECT_EQ(atlas.pageCount(), 1);
    EXPECT_GT(again.width, 30);
    // Offsets count downwards from the baseline, so a glyph standing above it has a negative top.
    EXPECT_LT(again.top, -20) << "an ideograph stands above the baseline";
}

TEST(GlyphAtlas, EveryMissingCodePointOfASizeSharesOneBox) {
    auto backend = makeHeadlessBackend();
    GlyphAtlas atlas(*backend);
    FontFace* face = test::sharedFonts()->defaultFace();
    // Taken by value, so the later lookups cannot change what is compared. The three differ in
    // code point, style and even in having a face at all; the size, 30, is what they share, and it
    // alone decides the box.
    const GlyphAtlas::Glyph a = atlas.glyph(face, U'\U0010FFFF', 30, kGlyphRegular);
    const GlyphAtlas::Glyph b = atlas.glyph(face, U'\U000F0001', 30, kGlyphEmbolden);
    const GlyphAtlas::Glyph none = atlas.glyph(nullptr, U'中', 30, kGlyphRegular);
    for (const auto* g : {&a, &b, &none}) {
        EXPECT_TRUE(g->box);
        EXPECT_EQ(g->texture, a.texture);
        EXPECT_EQ(g->uv, a.uv);
    }
    // The counter-check: a character the font does have gets its own place in the atlas and is not
    // flagged as a box.
    EXPECT_NE(atlas.glyph(face, U'中', 30, kGlyphRegular).uv, a.uv);
    EXPECT_FALSE(atlas.glyph(face, U'中', 30, kGlyphRegular).box);
}

namespace {
// Returns the texture and fills info with its size, border and scale. ASSERT macros need a
// function returning void, so a failure is noted with EXPECT and the test goes on.
Texture picture(const char* name, Picture& info) {
    Texture t;
    EXPECT_TRUE(PictureLibrary::generate(name, t, info)) << name;
    return t;
}
// The texel at `radius` from the centre along `degrees` (counter-clockwise from +x, y up).
Color polar(const Texture& t, float degrees, float radius) {
    const float a = degrees * kDeg2Rad;
    // Texture rows count downwards while the angle is measured with y up, hence the minus before
    // the sine. At 90 degrees and radius 60 this reads the texel 60 rows above the centre.
    return t.pixel(static_cast<int>(t.width() / 2 + radius * std::cos(a)), static_cast<int>(t.height() / 2 - radius * std::sin(a)));
}
}  // namespace

TEST(Pictures, RoundedPicturesHaveSoftRoundCornersAndKeepThemWhenStretched) {
    Picture info;
    for (const char* name : {"rounded", "rounded_small", "bar"}) {
        const Texture t = picture(name, info);
        EXPECT_TRUE(info.sliced()) << name;
        EXPECT_EQ(t.pixel(0, 0).a, 0) << name;
        EXPECT_EQ(t.pixel(t.width() / 2, t.height() / 2), Color::white()) << name;
        // Anti-aliased: some texel along the corner's diagonal is partly covered.
        bool partial = false;
        // Walks from the corner towards the middle. A hard-edged corner would jump from 0 to 1
        // with nothing in between.
        for (int d = 0; d < t.height() / 2; ++d) partial |= t.pixel(d, d).a > 0.05f && t.pixel(d, d).a < 0.95f;
        EXPECT_TRUE(partial) << name;
        EXPECT_EQ(t.pixel(2, 2).r, 1.0f) << "empty texels stay white, so edges never darken";
    }
    picture("rounded", info);
    // The border is kept in texels; divided by pixelsPerUnit it becomes the size the corner keeps
    // on the canvas, whatever resolution the picture is drawn at.
    EXPECT_FLOAT_EQ(info.border.x / info.pixelsPerUnit, 20.5f);
    picture("rounded_small", info);
    EXPECT_FLOAT_EQ(info.border.x / info.pixelsPerUnit, 8.5f);
}

TEST(Pictures, TheNeedlePointsRightFromTheCentreAndTheGaugeMarksItsSweep) {
    Picture info;
    const Texture needle = picture("needle", info);
    EXPECT_FALSE(info.sliced());
    EXPECT_GT(polar(needle, 0, 100).a, 0.9f);
    EXPECT_EQ(polar(needle, 180, 100).a, 0);
    EXPECT_EQ(polar(needle, 90, 60).a, 0);

    // Ticks where the needle points at 0, 1000 … 5000 (z = 175 − rpm / 20), red from 4500.
    const Texture gauge = picture("gauge", info);
    for (float rpm : {0.f, 1000.f, 2000.f, 3000.f, 4000.f, 5000.f}) {
        // For 1000 the angle is 175 - 50 = 125 degrees, for 5000 it is 175 - 250 = -75. The three
        // channels must add up to more than 2.7 of 3, so the tick is nearly white.
        const Color tick = polar(gauge, 175 - rpm / 20, 200);
        EXPECT_GT(tick.r + tick.g + tick.b, 2.7f) << rpm;
    }
    const Color between = polar(gauge, 175 - 1250.0f / 20, 200);
    EXPECT_LT(between.r, 0.3f) << "the dark face between ticks";
    EXPECT_GT(between.a, 0.5f);
    // 4800 lies at -65 degrees, past the start of the red at -50 (4500). 4250, at -37.5, is still
    // before it. Both are read at radius 212, further out than the ticks were.
    const Color red = polar(gauge, 175 - 4800.0f / 20, 212);
    EXPECT_GT(red.r, 0.8f);
    EXPECT_LT(red.g, 0.4f);
    EXPECT_LT(polar(gauge, 175 - 4250.0f / 20, 212).r, 0.3f) << "no red below 4500";
    EXPECT_EQ(gauge.pixel(2, 2).a, 0);
}

// The pictures are composited a band of rows at a time: a round one comes out the same turned
// about its diagonal (rows become columns), texel for texel, across every band's edge.
TEST(Pictures, ARoundPictureIsTheSameTurnedAboutItsDiagonal) {
    Picture info;
    for (const char* name : {"circle", "gauge"}) {
        SCOPED_TRACE(name);
        const Texture t = picture(name, info);
        ASSERT_EQ(t.width(), t.height());
        const bool gauge = std::string_view(name) == "gauge";
        // Differences are counted and checked once at the end; an EXPECT for each texel could
        // flood the output. Each pair off the diagonal is met twice, which does not matter as only
        // 0 passes.
        int differ = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                // The dial's marks are not symmetric; its round face and rim are, to the edge.
                if (gauge && std::hypot(x + 0.5f - t.width() / 2.0f, y + 0.5f - t.height() / 2.0f) < 246) continue;
                differ += t.pixel(x, y) != t.pixel(y, x);
            }
        EXPECT_EQ(differ, 0);
    }
}

TEST(Pictures, OnlyOurOwnNamesAreGenerated) {
    Texture t;
    Picture info;
    // Names must match exactly: capitals, a folder in front, an empty name and an unknown one are
    // all refused.
    for (const char* name : {"", "Rounded", "ui/rounded", "knob"}) EXPECT_FALSE(PictureLibrary::generate(name, t, info)) << name;
}

TEST(Pictures, PicturesDrawnAheadAreTheOnesTheLibraryWouldDrawAndAreTakenOnce) {
    auto backend = makeHeadlessBackend();
    auto drawn = drawOwnPictures();
    EXPECT_EQ(drawn.size(), 6u);
    for (auto& [name, d] : drawn) {
        Picture info;
        const Texture own = picture(name.c_str(), info);
        ASSERT_TRUE(d.texture) << name;
        // Compares every texel, so a picture drawn ahead cannot differ from one drawn on demand.
        EXPECT_EQ(d.texture->pixels(), own.pixels()) << name;
        EXPECT_EQ(d.info.width, info.width) << name;
        EXPECT_EQ(d.info.pixelsPerUnit, info.pixelsPerUnit) << name;
        EXPECT_EQ(d.info.border, info.border) << name;
    }
    PictureLibrary ahead(*backend, {}), drawing(*backend, {});
    // The pictures are moved into the library here, so the comparisons that read them had to come
    // first.
    ahead.adopt(std::move(drawn));
    // "rounded" is asked for twice: the second time its picture has already been taken over and
    // must still be found. "knob" is known to neither library, so both have to return null.
    for (const char* name : {"rounded", "gauge", "rounded", "knob"}) {
        const Picture* a = ahead.find(name);
        const Picture* b = drawing.find(name);
        ASSERT_EQ(a == nullptr, b == nullptr) << name;
        if (!a) continue;
        // The texture only has to exist; its number may differ between the two libraries, so it is
        // not compared.
        EXPECT_NE(a->texture, 0u) << name;
        EXPECT_EQ(a->width, b->width) << name;
        EXPECT_EQ(a->height, b->height) << name;
        EXPECT_EQ(a->border, b->border) << name;
        EXPECT_EQ(a->pixelsPerUnit, b->pixelsPerUnit) << name;
    }
}
