/*
 * Builds small worlds to check one plain frame and the way text reaches the log. Raw texts go
 * through Log::line, and awkward names through message calls on an object; both are compared with
 * the lines the world's log has kept. The log is cleared between checks, so each sees only its own
 * lines.
 */
#include <gtest/gtest.h>

#include "engine/core/core.h"

using namespace mt;

TEST(CoreSmoke, WorldRunsAFrame) {
    World w;
    w.log().setEcho(false);
    auto* o = w.createObject("a");
    EXPECT_EQ(w.find("a"), o);
    w.frame(1.0f / 60);
    EXPECT_EQ(w.time().frameCount, 1);
}

TEST(CoreSmoke, NamesReachTheLogEscapedAndOnlyTheGamesOwnTextsBreakLines) {
    World w;
    w.log().setEcho(false);
    CurrentWorld cw(w);
    using namespace std::string_literals;
    const struct {
        // The s suffix keeps a NUL inside the string, where a plain literal would end.
        std::string raw, logged;
    } cases[] = {
        {"a text of the game's own\nover two lines", "a text of the game's own\nover two lines"},
        {"Object \"x\0y\" missing"s, "Object \"x\\0y\" missing"},
        {"cr\r tab\t bell\x07 del\x7f", "cr\\r tab\\t bell\\x07 del\\x7f"},
        {"广告管理器已就绪", "广告管理器已就绪"},
    };
    for (const auto& c : cases) {
        w.log().clear();
        Log::line(c.raw);
        EXPECT_EQ(w.log().lines(), std::vector<std::string>{c.logged});
    }
    // Unlike Log::line, logSafe escapes the newline too.
    EXPECT_EQ(logSafe("a\nb\0c"s), "a\\nb\\0c");
    // A message naming an operation with a newline, as a host answer could.
    w.log().clear();
    GameObject* o = w.createObject("Game\nManager");
    o->sendMessage("Level\nComplete");
    o->receiveHostAnswer("Level\nComplete");
    EXPECT_EQ(w.log().lines(), (std::vector<std::string>{"SendMessage Level\\nComplete has no receiver!",
                                                         "Host answer Game\\nManager.Level\\nComplete refused: not a host answer"}));
}
