// Best times on level 1, ridden with its recorded ride: the first completion stores its time and
// says so on the complete panel; a later attempt replaces the stored best only when it is faster,
// and the panel shows the ride against the best.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/text.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using namespace mt::test;

namespace {

struct Attempt {
    float stored = 0;     // the best afterwards
    std::string caption;  // on the complete panel
};

// Rides level 1 once; `before` (when positive) is the best stored before the ride.
Attempt ride(const TempDir& dir, float before) {
    AppOptions o;
    o.scene = "level1";
    o.host = "recording";
    o.headless = true;
    o.seconds = 40;
    o.prefs = dir / "prefs.db";
    o.input = defaultContentFolder() / "replays" / "level1.json";
    GameApp app(o);
    app.world().log().setEcho(false);
    auto& prefs = *app.world().service<PrefsStore>();
    if (before > 0) prefs.setFloat("BestTime_level1", before);
    EXPECT_EQ(app.run(), 0);
    Attempt a;
    a.stored = prefs.getFloat("BestTime_level1");
    GameObject* text = app.world().find("GameManager/LevelCanvas/LevelCompletePanel/Card/BestTime");
    EXPECT_NE(text, nullptr);
    if (text) a.caption = text->getComponent<Text>()->text;
    return a;
}

}  // namespace

TEST(BestTime, ASecondAttemptStoresItsTimeOnlyWhenItIsBetter) {
    TempDir dir;
    const Attempt first = ride(dir, 0);
    ASSERT_GT(first.stored, 10);
    EXPECT_NE(first.caption.find("新纪录"), std::string::npos) << first.caption;

    // The same ride again is no better: the best stays, the panel shows it.
    const Attempt again = ride(dir, 0);
    EXPECT_EQ(again.stored, first.stored);
    EXPECT_NE(again.caption.find("最佳"), std::string::npos) << again.caption;
    EXPECT_EQ(again.caption.find("新纪录"), std::string::npos) << again.caption;

    const struct {
        float before;
        bool replaced;
    } cases[] = {{first.stored + 5, true}, {first.stored - 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const Attempt a = ride(dir, c.before);
        EXPECT_EQ(a.stored, c.replaced ? first.stored : c.before);
    }
}
