// The sensitive-word filter: the list format with its three separators, the checks, the six and
// three log lines, and the two mended faults of empty entries and carriage returns.
#include <gmock/gmock.h>

#include <fstream>

#include "engine/core/core.h"
#include "engine/scene/resource_store.h"
#include "shell/bad_word_test.h"
#include "shell/shell_types.h"
#include "tests/platform/temp_dir.h"

using namespace mt;
using ::testing::ElementsAre;

namespace {

// The resource store is added by words() and not in SetUp(), so a test chooses its list, or the
// lack of one, before the first check loads it.
class BadWordFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerShellTypes(); }
    void SetUp() override { world.log().setEcho(false); }

    // The word list the filter will load; none at all with nullptr.
    void words(const char* text) {
        // The folder is made even for nullptr, so just the file is missing. An empty text still
        // creates a file, which makes "empty list" and "no list" two different cases.
        std::filesystem::create_directories(dir / "resources");
        // Binary mode keeps "\r\n" as written on every platform. The stream is a temporary that
        // closes at the end of the statement, so the text is on disk before the store is added.
        if (text) std::ofstream(dir / "resources" / "BadWord.txt", std::ios::binary) << text;
        world.addService<ResourceStore>(dir.path().string());
    }
    std::vector<std::string> takeLog() {
        // auto makes a copy, so the lines survive the clear() that follows.
        auto out = world.log().lines();
        world.log().clear();
        return out;
    }

    // Declared before world and therefore destroyed after it, so the folder object outlives the
    // store that was given its path.
    test::TempDir dir;
    World world;
    CurrentWorld current{world};
};

TEST_F(BadWordFilter, TheThreeSeparatorsSplitTheListAndTheChecksReadIt) {
    // One list uses the ideographic comma, the ASCII comma and the line feed, and yields four
    // words.
    words("笨蛋、坏蛋,混蛋\n傻瓜");
    // No filter exists yet; the static check creates it and loads the list, which is why instance
    // can be read on the next line.
    EXPECT_TRUE(BadWordTest::HaveBadWord("你这个混蛋！"));
    EXPECT_THAT(BadWordTest::instance->BadWordList, ElementsAre("笨蛋", "坏蛋", "混蛋", "傻瓜"));
    EXPECT_TRUE(BadWordTest::IsBadWord("混蛋"));
    // IsBadWord compares the whole text with a word, while HaveBadWord looks for a word inside the
    // text, so this sentence fails the one and is caught by the other.
    EXPECT_FALSE(BadWordTest::IsBadWord("你这个混蛋！"));
    EXPECT_TRUE(BadWordTest::IsNotBadWord("骑手"));
    EXPECT_FALSE(BadWordTest::HaveBadWord("好骑手"));
    // Ordinal and case-sensitive.
    EXPECT_FALSE(BadWordTest::HaveBadWord("笨"));
}

TEST_F(BadWordFilter, TheFirstCheckLogsSixLinesAndEveryLaterOneThree) {
    words("笨蛋");
    BadWordTest::HaveBadWord("x");
    // The check goes through three stages: filter, file and list. Each logs "missing" and then
    // "ready" the first time, 3 x 2 = 6 lines, and a single "already there" line afterwards.
    EXPECT_THAT(takeLog(), ElementsAre("敏感词检测器不存在，创建敏感词检测器", "敏感词检测器已就绪", "没有加载屏蔽词文件",
                                       "屏蔽词文件加载成功", "没有加载屏蔽词列表", "屏蔽词列表加载成功"));
    BadWordTest::IsBadWord("x");
    EXPECT_THAT(takeLog(), ElementsAre("敏感词检测器已创建", "已加载屏蔽词文件", "已加载屏蔽词列表"));
    GameObject* filter = world.find("BadWordTestManager");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->survivesSceneLoads());
    EXPECT_EQ(filter->transform().position(), Vec3(0, 0, 0));
}

TEST_F(BadWordFilter, EmptyEntriesMatchNothingAndACarriageReturnIsNotPartOfTheWord) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {"a trailing line feed", "笨蛋\n傻瓜\n", {"笨蛋", "傻瓜"}},
        {"two separators in a row", "笨蛋,,傻瓜、、", {"笨蛋", "傻瓜"}},
        {"carriage-return line feeds", "笨蛋\r\n傻瓜\r\n", {"笨蛋", "傻瓜"}},
        {"an empty text", "", {}},
    };
    // split() is tested by itself first, without a filter or a file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BadWordTest::split(c.text), c.list);
    }
    words("笨蛋\r\n傻瓜\r\n");
    // The file ends in a line feed, which leaves an empty piece after the last separator. Kept as
    // a word it would be found in every text, and this harmless one would be reported.
    EXPECT_FALSE(BadWordTest::HaveBadWord("好骑手"));
    EXPECT_FALSE(BadWordTest::IsBadWord(""));
    EXPECT_TRUE(BadWordTest::IsBadWord("笨蛋"));
}

TEST_F(BadWordFilter, AnEmptyListCountsAsBuiltAndAMissingOneIsTriedAgain) {
    words("");
    EXPECT_FALSE(BadWordTest::HaveBadWord("任何话"));
    takeLog();
    BadWordTest::HaveBadWord("任何话");
    // These are the "already loaded" lines, so a list with no words is not mistaken for one that
    // was never built.
    EXPECT_THAT(takeLog(), ElementsAre("敏感词检测器已创建", "已加载屏蔽词文件", "已加载屏蔽词列表"));
}

TEST_F(BadWordFilter, WithoutTheResourceEveryTextPassesAndTheLoadIsTriedAgain) {
    words(nullptr);
    EXPECT_FALSE(BadWordTest::HaveBadWord("笨蛋"));
    takeLog();
    // The same word would be caught if a list were present. The second check logs the "not loaded"
    // line again, which shows that the failed load was not remembered as done.
    EXPECT_TRUE(BadWordTest::IsNotBadWord("笨蛋"));
    EXPECT_THAT(takeLog(), ::testing::Contains("没有加载屏蔽词文件"));
}

TEST_F(BadWordFilter, ALaterFilterDestroysItsOwnObject) {
    words("笨蛋");
    // Creates the first filter directly, without a check, so that it holds instance before the
    // second one appears.
    BadWordTest::CreateBadWordTestManager();
    BadWordTest* first = BadWordTest::instance.get();
    GameObject* later = world.createObject("BadWordTestManager");
    later->addComponent<BadWordTest>();
    // Gives the later object a frame to go away; the pointer later is not used after this.
    world.frame(1.0f / 60);
    EXPECT_EQ(BadWordTest::instance.get(), first);
    EXPECT_EQ(world.findObjectsOfType<BadWordTest>().size(), 1u);
}

}  // namespace
