// The UI drawn for real into a 320 × 180 frame and read back: texts, pictures, order, hiding,
// rotation and scale, and hit-testing against what is drawn.
#include <gtest/gtest.h>

#include "tests/ui/draw/ui_draw_fixture.h"

using namespace mt;
using test::Pixels;

namespace {

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kGold{1, 0.8f, 0, 1};

using UiPixels = test::UiDrawWorld;

// Coverage of a region: 1 where anything brighter than black was drawn.
std::vector<bool> mask(const Pixels& p, int x0, int y0, int w, int h) {
    // Row by row, w * h entries. The region must lie inside the frame, because at() does not clip.
    std::vector<bool> m;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Color c = p.at(x, y);
            m.push_back(c.r + c.g + c.b > 0.3f);
        }
    return m;
}
int ones(const std::vector<bool>& m) { return static_cast<int>(std::count(m.begin(), m.end(), true)); }
int differences(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    // Both masks must come from regions of the same size, since the index runs over `a` alone.
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

TEST_F(UiPixels, ATextsPixelsAppearInsideItsRectangleInItsColour) {
    // Positions count upwards from the parent's centre while frame rows count downwards: {-60, 20}
    // puts the label's centre at x 160 - 60 = 100, y 90 - 20 = 70.
    GameObject* c = canvas("Canvas");
    // The rectangle spans x 40 … 160 and y 40 … 100 of the frame.
    Text* t = text(c, "Label", {-60, 20}, {120, 60}, "中文", 40, kGold);
    t->alignment = Text::Anchor::MiddleCenter;
    Pixels p = draw();
    const int inside = p.count(40, 40, 160, 100, kGold, 0.05f);
    EXPECT_GT(inside, 200);
    // The whole-frame count equals the count in the rectangle only if no gold pixel lies
    // elsewhere.
    EXPECT_EQ(p.count(kGold, 0.05f), inside) << "no text pixel outside its rectangle";
    // The wider tolerance lets in partly covered edge pixels, so the box follows the glyphs'
    // outline more closely than the strict count above.
    const auto b = p.bounds(kGold, 0.3f);
    EXPECT_NEAR((b[0] + b[2]) / 2.0, 100, 3) << "centred across";
    EXPECT_NEAR((b[1] + b[3]) / 2.0, 70, 4) << "centred down";
    EXPECT_NEAR(b[2] - b[0], 80, 6) << "two characters of 40 pixels";

    t->alignment = Text::Anchor::UpperLeft;
    p = draw();
    const auto ul = p.bounds(kGold, 0.3f);
    // The rectangle starts at (40, 40). The slack is larger downwards because a line leaves some
    // room above its glyphs.
    EXPECT_LE(ul[0], 44);
    EXPECT_LE(ul[1], 52);

    // Colours keep their alpha: half-transparent gold over black.
    t->color = {1, 0.8f, 0, 0.5f};
    // Over black, half alpha halves each channel: {1, 0.8, 0} becomes {0.5, 0.4, 0}, so even fully
    // covered pixels no longer match kGold.
    p = draw();
    EXPECT_EQ(p.count(kGold, 0.05f), 0);
    EXPECT_GT(p.count({0.5f, 0.4f, 0, 1}, 0.05f), 150);
}

TEST_F(UiPixels, ChineseGlyphsDrawThemselvesAndMissingOnesDrawTheBox) {
    FontFace* face = ui->fonts().defaultFace();
    ASSERT_NE(face, nullptr);
    // The box checks below mean something only if the default font lacks these code points, so the
    // test stops here if it has them.
    ASSERT_FALSE(face->hasGlyph(U'\U0010FFFF'));
    ASSERT_FALSE(face->hasGlyph(U'\U000F0001'));
    GameObject* c = canvas("Canvas");
    // Three 60 × 60 cells side by side: x 10 … 70, 130 … 190, 250 … 310; y 60 … 120.
    const char* strings[] = {"游", "\xF4\x8F\xBF\xBF", "\xF3\xB0\x80\x81"};
    for (int i = 0; i < 3; ++i) {
        Text* t = text(c, "Cell", {-120.0f + 120 * i, 0}, {60, 60}, strings[i], 48);
        t->alignment = Text::Anchor::MiddleCenter;
    }
    const Pixels p = draw();
    // The cells sit a whole 120 pixels apart, so equal glyphs fall on the pixel grid alike and
    // their masks can be compared entry by entry.
    const auto glyph = mask(p, 10, 60, 60, 60), box = mask(p, 130, 60, 60, 60), box2 = mask(p, 250, 60, 60, 60);
    EXPECT_GT(ones(glyph), 150);
    EXPECT_GT(ones(box), 60);
    EXPECT_GT(differences(glyph, box), 150) << "a Chinese glyph is not the box";
    EXPECT_EQ(differences(box, box2), 0) << "every missing code point draws the same box";
    // The box is a frame: its middle is empty.
    EXPECT_LT(p.at(160, 90 - 8).r, 0.2f);
}

TEST_F(UiPixels, HitTestingOnAScaledCanvasMatchesTheDrawnRectangle) {
    // A screen a quarter of the reference size: one canvas unit is a quarter pixel.
    GameObject* c = canvas("Canvas", 0, false);
    Image* img = image(c, "Start", {0, 0}, {0, 0}, {0, 1, 0, 1});
    auto* rt = img->gameObject().getComponent<RectTransform>();
    // Anchor and pivot are both the top left corner, so the position is the offset of the button's
    // own corner: 300 right and 100 down in canvas units, replacing the centred layout that
    // image() set up.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {300, -100};
    rt->sizeDelta = {400, 200};
    int clicks = 0;
    img->gameObject().addComponent<Button>()->clicked.subscribe([&] { ++clicks; });

    const Pixels p = draw();
    const auto b = p.bounds({0, 1, 0, 1}, 0.05f);
    // At 320 / 1280 = 0.25 pixels a unit, the corner lands at (75, 25) and 400 × 200 units become
    // 100 × 50 pixels, ending at (175, 75).
    EXPECT_EQ(b, (std::array<int, 4>{75, 25, 175, 75}));
    const Rect hit = rt->screenRect();
    EXPECT_NEAR(hit.x, b[0], 0.5f);
    EXPECT_NEAR(hit.y, b[1], 0.5f);
    EXPECT_NEAR(hit.width, b[2] - b[0], 0.5f);
    EXPECT_NEAR(hit.height, b[3] - b[1], 0.5f);

    auto tap = [&](Vec2 at) {
        // Press and release are both queued before the one frame that handles them, so a tap has
        // to count as a click even when it begins and ends within a single frame.
        input.feedTouch(0, TouchPhase::Began, at);
        input.feedTouch(0, TouchPhase::Ended, at);
        world.frame(1.0f / 60);
    };
    tap({(b[0] + b[2]) / 2.0f, (b[1] + b[3]) / 2.0f});
    EXPECT_EQ(clicks, 1);
    // Two pixels past the right edge, at (177, 50), then two above the top, at (125, 23). Neither
    // may raise the count.
    tap({b[2] + 2.0f, (b[1] + b[3]) / 2.0f});
    tap({(b[0] + b[2]) / 2.0f, b[1] - 2.0f});
    EXPECT_EQ(clicks, 1) << "just outside what is drawn is not the button";
}

TEST_F(UiPixels, HigherSortOrdersDrawOnTopAndWinTheHit) {
    // The canvas with the higher order is created first, so creation order alone would give the
    // opposite picture.
    GameObject* high = canvas("High", 5);
    Image* red = image(high, "Red", {0, 0}, {100, 100}, {1, 0, 0, 1});
    GameObject* low = canvas("Low", 1);  // created later, drawn first
    Image* blue = image(low, "Blue", {0, 0}, {100, 100}, {0, 0, 1, 1});
    Image* child = image(&blue->gameObject(), "Child", {20, 0}, {40, 40}, {1, 1, 1, 1});

    Pixels p = draw();
    // The region also takes in x 160 … 170, where the white child lies, so all 400 red pixels show
    // that the child stays below along with its canvas.
    EXPECT_EQ(p.count(150, 80, 170, 100, {1, 0, 0, 1}, 0.05f), 400);
    EXPECT_EQ(events.raycast({160, 90}), &red->gameObject());

    // A nested canvas that overrides sorting leaves its parent's order.
    child->gameObject().addComponent<Canvas>()->overrideSorting = true;
    child->gameObject().getComponent<Canvas>()->sortingOrder = 9;
    p = draw();
    EXPECT_EQ(p.count(170, 80, 190, 100, {1, 1, 1, 1}, 0.05f), 400);
    // Only the child moved up: left of its edge at x 160, red still covers the blue parent.
    EXPECT_EQ(p.count(150, 80, 160, 100, {1, 0, 0, 1}, 0.05f), 200);
    EXPECT_EQ(events.raycast({180, 90}), &child->gameObject());

    // Same order: hierarchy order, later on top; children over their parent.
    child->gameObject().getComponent<Canvas>()->overrideSorting = false;
    // Both root canvases now have order 1, so the tie goes to Low, the later one in the hierarchy.
    high->getComponent<Canvas>()->sortingOrder = 1;
    p = draw();
    EXPECT_EQ(p.count(150, 80, 160, 100, {0, 0, 1, 1}, 0.05f), 200);
    EXPECT_EQ(p.count(170, 80, 190, 100, {1, 1, 1, 1}, 0.05f), 400);
    // x 155 is inside the blue square but left of the child, which starts at 160.
    EXPECT_EQ(events.raycast({155, 90}), &blue->gameObject());
}

TEST_F(UiPixels, InactiveObjectsDisabledGraphicsAndDisabledCanvasesAreNotDrawn) {
    GameObject* c = canvas("Canvas");
    Image* parent = image(c, "Panel", {0, 0}, {200, 100}, {1, 0, 0, 1});
    image(&parent->gameObject(), "Inner", {0, 0}, {50, 50}, {0, 1, 0, 1});
    Pixels p = draw();
    // Makes sure the inner square is drawn to begin with; otherwise its absence further down would
    // prove nothing.
    ASSERT_GT(p.count({0, 1, 0, 1}, 0.05f), 2000);

    // Disabling the Image component hides that graphic alone, whereas setActive(false) on its
    // object takes the whole subtree away.
    parent->setEnabled(false);  // its child still draws
    p = draw();
    EXPECT_EQ(p.count({1, 0, 0, 1}, 0.05f), 0);
    EXPECT_EQ(p.count({0, 1, 0, 1}, 0.05f), 2500);
    parent->setEnabled(true);
    parent->gameObject().setActive(false);  // children go with it
    p = draw();
    EXPECT_EQ(p.count(kBlack, 0.01f), p.width * p.height);
    // The panel is switched back on first, so that the black frame below can only come from the
    // disabled canvas.
    parent->gameObject().setActive(true);
    c->getComponent<Canvas>()->setEnabled(false);
    p = draw();
    EXPECT_EQ(p.count(kBlack, 0.01f), p.width * p.height);
}

TEST_F(UiPixels, TheTransformTurnsAndScalesWhatIsDrawnAboutThePivot) {
    GameObject* c = canvas("Canvas");
    // A needle 100 long from its pivot at the frame's centre.
    Image* needle = image(c, "Needle", {0, 0}, {100, 10}, {1, 1, 1, 1});
    // Moving the pivot to the middle of the left edge leaves the anchored position at the centre,
    // so the needle now runs from x 160 to 260 instead of 110 to 210.
    needle->gameObject().getComponent<RectTransform>()->pivot = {0, 0.5f};
    struct Case {
        float z;
        std::array<int, 4> bounds;
    } cases[] = {
        {0, {160, 85, 260, 95}},
        {90, {155, -10, 165, 90}},   // up: z turns counter-clockwise
        {-90, {155, 90, 165, 190}},  // down
        {180, {60, 85, 160, 95}},
    };
    for (const Case& k : cases) {
        needle->transform().setEulerAngles({0, 0, k.z});
        const Pixels p = draw();
        auto b = p.bounds({1, 1, 1, 1}, 0.3f);
        std::array<int, 4> want = k.bounds;
        // Upright, the needle reaches 100 pixels from row 90, past the frame's 180 rows: -10 is
        // clamped to 0 and 190 to 180, as bounds() sees only what is in the frame.
        for (int i : {1, 3}) want[i] = std::clamp(want[i], 0, p.height);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], want[i], 1) << "z " << k.z << " edge " << i;
    }

    // The boost bar: scaled along x about its left-hand pivot.
    needle->transform().setEulerAngles({0, 0, 0});
    needle->transform().setLocalScale({0.4f, 1, 1});
    Pixels p = draw();
    // 100 * 0.4 = 40 pixels, growing from the pivot at x 160; the height keeps its scale of 1.
    EXPECT_EQ(p.bounds({1, 1, 1, 1}, 0.3f), (std::array<int, 4>{160, 85, 200, 95}));

    // A child turns with its parent, about the parent's pivot.
    needle->transform().setLocalScale({1, 1, 1});
    // The tip is placed from the needle's centre, which is 50 units from the pivot, so it sits 50
    // + 20 = 70 units along. After the quarter turn that is straight up, at row 90 - 70 = 20.
    image(&needle->gameObject(), "Tip", {20, 0}, {10, 10}, {1, 0, 0, 1});
    needle->transform().setEulerAngles({0, 0, 90});
    p = draw();
    const auto tb = p.bounds({1, 0, 0, 1}, 0.3f);
    EXPECT_NEAR((tb[0] + tb[2]) / 2.0, 160, 1);
    EXPECT_NEAR((tb[1] + tb[3]) / 2.0, 90 - 70, 1) << "the tip's centre, 70 units up the needle";
}

TEST_F(UiPixels, AnOutlineDrawsOffsetCopiesBehindTheGraphic) {
    GameObject* c = canvas("Canvas");
    Image* square = image(c, "Square", {0, 0}, {40, 40}, {1, 1, 1, 1});
    auto* o = square->gameObject().addComponent<Outline>();
    o->effectColor = {1, 0, 0, 1};
    o->effectDistance = {3, -3};
    Pixels p = draw();
    // The square keeps its pixels; a 3-pixel red rim shows on every side.
    EXPECT_EQ(p.count(140, 70, 180, 110, {1, 1, 1, 1}, 0.05f), 1600);
    // The square covers 140 … 180 by 70 … 110. Widened by 3 on each side that is 137 … 183 by 67 …
    // 113, so copies are needed in both directions of each axis, not just along {3, -3}. The 1600
    // white pixels (40 * 40) show that they lie behind.
    EXPECT_EQ(p.bounds({1, 0, 0, 1}, 0.05f), (std::array<int, 4>{137, 67, 183, 113}));

    Text* t = text(c, "Speed", {0, 0}, {200, 80}, "87", 48, {1, 1, 1, 1});
    t->alignment = Text::Anchor::MiddleCenter;
    // With the square hidden, its red rim is gone too. The zero count that follows is the
    // baseline, so red found later must come from the text's own outline.
    square->gameObject().setActive(false);
    p = draw();
    EXPECT_EQ(p.count({1, 0, 0, 1}, 0.2f), 0);
    t->gameObject().addComponent<Outline>()->effectColor = {1, 0, 0, 1};
    p = draw();
    EXPECT_GT(p.count({1, 0, 0, 1}, 0.2f), 40);
    EXPECT_GT(p.count({1, 1, 1, 1}, 0.1f), 100);
}

TEST_F(UiPixels, RoundedFilledAndUnknownPictures) {
    GameObject* c = canvas("Canvas");
    Image* img = image(c, "Panel", {0, 0}, {120, 80}, {1, 1, 1, 1}, "rounded");  // x 100 … 220, y 50 … 130
    Pixels p = draw();
    // The panel's corner is at (100, 50), so this probe is one pixel in from both sides. The two
    // edge probes below are equally close to one side but far from the corners, and accept 0.6
    // because an edge may be softened.
    EXPECT_LT(p.at(101, 51).r, 0.1f) << "the corner is cut round";
    EXPECT_GT(p.at(160, 90).r, 0.95f);
    EXPECT_GT(p.at(101, 90).r, 0.6f) << "the straight edge is not";
    EXPECT_GT(p.at(160, 51).r, 0.6f);
    // The middle is drawn in plain colour and the rim from the picture: a tinted panel shows one
    // colour across where they meet (every pixel of a row through the middle and the straight rims).
    img->color = {0.2f, 0.6f, 0.4f, 1};
    p = draw();
    // The row starts and ends 4 pixels inside the panel, clear of the soft edge: 216 - 104 = 112
    // pixels. The tolerance of 1.5 / 255 forgives one step of 8-bit rounding but not a visible
    // seam.
    EXPECT_EQ(p.count(104, 90, 216, 91, {0.2f, 0.6f, 0.4f, 1}, 1.5f / 255), 112);
    EXPECT_EQ(p.count(160, 54, 161, 126, {0.2f, 0.6f, 0.4f, 1}, 1.5f / 255), 72);
    // Back to white, because the probes below read the red channel as coverage.
    img->color = {1, 1, 1, 1};

    img->sprite = "circle";
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillAmount = 0.5f;
    img->gameObject().getComponent<RectTransform>()->sizeDelta = {80, 80};  // x 120 … 200
    p = draw();
    // Half of x 120 … 200 is filled from the left, up to x 160; the probes stand 10 pixels on
    // either side of that line.
    EXPECT_GT(p.at(150, 90).r, 0.95f);
    EXPECT_LT(p.at(170, 90).r, 0.05f);

    // Radial from the top, clockwise: a quarter is the top right.
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = 2;
    img->fillAmount = 0.25f;
    p = draw();
    // The circle's centre is (160, 90) and its radius 40. Each probe is 15 across and 20 up or
    // down from it, 25 away, so it is well inside the circle and in just one quarter.
    EXPECT_GT(p.at(175, 70).r, 0.95f);
    EXPECT_LT(p.at(145, 70).r, 0.05f);
    EXPECT_LT(p.at(175, 110).r, 0.05f);
    img->fillAmount = 0.75f;
    p = draw();
    // Three quarters clockwise from the top take in the bottom left; only the top left stays
    // empty.
    EXPECT_GT(p.at(145, 110).r, 0.95f);
    EXPECT_LT(p.at(145, 70).r, 0.05f);

    // A picture nobody has: a plain rectangle, and one log line.
    img->type = Image::Type::Simple;
    img->sprite = "no_such_picture";
    // Drawn twice on purpose, so that the count of 1 below shows the message is not repeated on
    // each frame.
    draw();
    p = draw();
    EXPECT_EQ(p.count({1, 1, 1, 1}, 0.01f), 80 * 80);
    EXPECT_EQ(world.log().count("UI picture \"no_such_picture\" not found"), 1);
}

TEST_F(UiPixels, ASliderFillShowsItsValueAndControlsShowTheirState) {
    GameObject* c = canvas("Canvas");
    Image* back = image(c, "Loading", {0, 0}, {200, 20}, {0, 0, 1, 1});  // x 60 … 260
    auto* slider = back->gameObject().addComponent<Slider>();
    GameObject* fill = rect(&back->gameObject(), "Fill", {0, 0}, {0, 0});
    fill->addComponent<Image>()->color = {0, 1, 0, 1};
    auto* fr = fill->getComponent<RectTransform>();
    // With no size of its own, the fill is exactly as large as the span between its anchors, which
    // is how the slider's value can set its width.
    fr->anchorMin = {0, 0};
    fr->anchorMax = {1, 1};
    slider->fillRect = fr;
    slider->setValue(0.25f);
    Pixels p = draw();
    // A quarter of 200 pixels is 50, so the fill ends at 60 + 50 = 110; at 0.9 it is 180, ending
    // at 240.
    EXPECT_EQ(p.bounds({0, 1, 0, 1}, 0.05f), (std::array<int, 4>{60, 80, 110, 100}));
    slider->setValue(0.9f);
    p = draw();
    EXPECT_EQ(p.bounds({0, 1, 0, 1}, 0.05f), (std::array<int, 4>{60, 80, 240, 100}));

    // The control's own image: darker while held down, faded while it takes no presses.
    input.feedTouch(0, TouchPhase::Began, {100, 90});
    p = draw();
    // x 250 is beyond the fill's end at 240, so the probe reads the bar's own blue, tinted to 200
    // / 255, about 0.78.
    EXPECT_NEAR(p.at(250, 90).b, 200.0f / 255, 0.02f);
    input.feedTouch(0, TouchPhase::Ended, {100, 90});
    // The release and this change reach the same frame, which must show the disabled look: the
    // darker tint at an alpha of 128 / 255 over black, about 0.39.
    slider->interactable = false;
    p = draw();
    EXPECT_NEAR(p.at(250, 90).b, 200.0f / 255 * 128.0f / 255, 0.02f);
}

TEST_F(UiPixels, BoldTextIsHeavierAndBestFitShrinksTheTextIntoItsRectangle) {
    GameObject* c = canvas("Canvas");
    Text* t = text(c, "Title", {0, 0}, {300, 80}, "温馨提示", 40);
    t->alignment = Text::Anchor::MiddleCenter;
    // A tolerance of 0.5 counts pixels that are at least about half covered, so thicker strokes
    // raise the number.
    const int regular = draw().count({1, 1, 1, 1}, 0.5f);
    t->fontStyle = Text::FontStyle::Bold;
    const int bold = draw().count({1, 1, 1, 1}, 0.5f);
    EXPECT_GT(bold, regular * 1.15) << regular << " regular pixels";

    // Four characters of up to 60 units into 100 × 40: about 25 units each.
    t->fontStyle = Text::FontStyle::Normal;
    t->gameObject().getComponent<RectTransform>()->sizeDelta = {100, 40};
    // At its set size of 40 the text would be about 160 wide. The lower bound of 80 below also
    // rules out a fit that merely falls to the minimum of 10, about 40 wide.
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 10;
    t->resizeTextMaxSize = 60;
    const auto b = draw().bounds({1, 1, 1, 1}, 0.5f);
    EXPECT_LE(b[2] - b[0], 100);
    EXPECT_GT(b[2] - b[0], 80);
    EXPECT_LE(b[3] - b[1], 40);
}

TEST_F(UiPixels, PngPicturesAreFoundByResourceName) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("mt_ui_pictures_" + std::to_string(::getpid()));
    fs::create_directories(root / "ui");
    std::vector<std::uint8_t> magenta;
    for (int i = 0; i < 16; ++i) magenta.insert(magenta.end(), {255, 0, 255, 255});
    ASSERT_TRUE(writePng(root / "ui" / "dot.png", 4, 4, magenta));
    // The fixture's renderer looks in the game's resources, so it is replaced by one rooted at the
    // temporary folder, on the same surface and fonts.
    ui = std::make_unique<UiRenderer>(gl, test::sharedFonts(), root);

    GameObject* c = canvas("Canvas");
    Image* a = image(c, "A", {-50, 0}, {40, 40}, {1, 1, 1, 1}, "ui/dot");
    Image* b = image(c, "B", {50, 0}, {40, 40}, {1, 1, 1, 0.5f}, "dot");  // a bare name is looked for under ui/
    (void)a;
    (void)b;
    const Pixels p = draw();
    EXPECT_EQ(p.count(90, 70, 130, 110, {1, 0, 1, 1}, 0.02f), 1600);
    // White at half alpha over black turns the magenta into {0.5, 0, 0.5}.
    EXPECT_EQ(p.count(190, 70, 230, 110, {0.5f, 0, 0.5f, 1}, 0.02f), 1600) << "tinted by the image's colour";
    // The renderer goes before the folder it was given as its root; TearDown then finds the
    // pointer already null.
    ui.reset();
    fs::remove_all(root);
}

// A plain TEST without the fixture, so it needs no OpenGL context and runs where the pixel tests
// are skipped.
TEST(UiInstall, AHeadlessRendererGetsTheTextMeasureButNoDrawing) {
    World w;
    w.log().setEcho(false);
    Renderer& r = Renderer::install(w);
    UiRenderer& ui = UiRenderer::install(w, r);
    // Installing again must hand back the same renderer, not replace the one the world already
    // uses.
    EXPECT_EQ(&UiRenderer::install(w, r), &ui);
    EXPECT_EQ(ui.atlas(), nullptr);
    GameObject* c = w.createObject("Canvas");
    c->addComponent<Canvas>();
    GameObject* o = w.createObject("Text", &c->transform());
    o->addComponent<RectTransform>();
    auto* t = o->addComponent<Text>();
    t->text = "进入游戏";
    t->fontSize = 30;
    // Four full-width characters of 30 units each make 120, measured before any frame has run.
    EXPECT_NEAR(t->preferredWidth(), 120, 1);
    w.frame(1.0f / 60);
    // The frame ran with an enabled canvas and text in place, so zero means that drawing was left
    // out, not that there was nothing to draw.
    EXPECT_EQ(ui.stats().graphics, 0);
}
