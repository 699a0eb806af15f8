// The button lists that the ad manager loads when it registers.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/scene/resource_store.h"
#include "host/ad_list.h"
#include "host/zr_ad_manager.h"
#include "tests/host/host_fixture.h"

using namespace mt;
using namespace mt::test;

namespace {

// Checks that ADList::load yields nine button lists, in the order of ADType, whatever the asset
// holds. The first test goes through the manager: adding its component, with the shipped content
// mounted, fills the static ZRADManager::_ADList. The second calls load directly on small files
// written to a temporary folder, and ends with duplicate names in a single BtnList.
class ADListTest : public HostFixture {};

TEST_F(ADListTest, TheManagerLoadsTheShippedListsWhenItRegisters) {
    withHost();
    world.addService<ResourceStore>(std::string(MT_SOURCE_DIR) + "/content");
    // The pointer is static, so a list left by an earlier test could satisfy the null check below.
    // Clearing it ties the result to this registration.
    ZRADManager::_ADList.reset();
    world.createObject("ZR_ADManager")->addComponent("ZRADManager");
    ASSERT_NE(ZRADManager::_ADList, nullptr) << ::testing::PrintToString(world.log().lines());
    const ADList& l = *ZRADManager::_ADList;
    ASSERT_EQ(l.按钮列表.size(), 9u);
    for (int i = 0; i < kADTypeCount; ++i) {
        EXPECT_EQ(l.按钮列表[i].adType(), static_cast<ADType>(i));
        EXPECT_EQ(l.按钮列表[i].name, adTypeName(static_cast<ADType>(i)));
    }
    EXPECT_TRUE(l.打印按钮名字);
    EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(ADListTest, AnAssetThatIsMissingOrMalformedGivesNineEmptyListsAndOneLine) {
    const std::string nine = R"([{"name": "OV都弹广告按钮"}, {"name": "OPPO广告的按钮"}, {"name": "VIVO广告的按钮"},
        {"name": "测试原生的按钮"}, {"name": "测试插屏的按钮"}, {"name": "游戏操作的按钮"}, {"name": "激励广告的按钮"},
        {"name": "不接广告的按钮"}, {"name": "更新列表的按钮", "按钮列表": ["Refresh"]}])";
    struct Case {
        const char* what;
        const char* text;  // null: no file
        // False means that load must fall back to nine empty lists and log one line.
        bool usable;
    };
    // All nine names are here and only the first two have changed places, so a check of the count
    // alone would accept this text.
    const std::string swapped = R"({"按钮列表": [{"name": "OPPO广告的按钮"}, {"name": "OV都弹广告按钮"}, {"name": "VIVO广告的按钮"},
        {"name": "测试原生的按钮"}, {"name": "测试插屏的按钮"}, {"name": "游戏操作的按钮"}, {"name": "激励广告的按钮"},
        {"name": "不接广告的按钮"}, {"name": "更新列表的按钮", "按钮列表": ["Refresh"]}]})";
    const std::string good = R"({"关闭Log": true, "按钮列表": )" + nine + "}";
    const Case cases[] = {
        {"nine lists in order", good.c_str(), true},
        {"missing", nullptr, false},
        {"not JSON", "{\"按钮列表\": [", false},
        {"two lists", R"({"按钮列表": [{"name": "OV都弹广告按钮", "按钮列表": ["Play"]}, {"name": "OPPO广告的按钮"}]})", false},
        {"two lists swapped", swapped.c_str(), false},
        {"a list of numbers", R"({"按钮列表": [{"name": "OV都弹广告按钮", "按钮列表": [1]}]})", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each case keeps the logs apart, so the count of one line belongs to this
        // case alone.
        World w;
        CurrentWorld current(w);
        w.log().setEcho(false);
        auto root = std::filesystem::temp_directory_path() / ("mt_adlist_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(root / "resources");
        if (c.text) std::ofstream(root / "resources" / "btnManager.json") << c.text;
        w.addService<ResourceStore>(root.string());
        std::shared_ptr<ADList> l = ADList::load("btnManager");
        // Removed before the assertions, because a failing ASSERT returns at once and would leave
        // the folder behind.
        std::filesystem::remove_all(root);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->按钮列表.size(), 9u);
        for (int i = 0; i < kADTypeCount; ++i) EXPECT_EQ(l->按钮列表[i].adType(), static_cast<ADType>(i));
        EXPECT_EQ(l->按钮列表[8].Contains("Refresh"), c.usable);
        EXPECT_EQ(l->关闭Log, c.usable);
        if (c.usable) {
            EXPECT_TRUE(w.log().lines().empty());
        } else {
            ASSERT_EQ(w.log().lines().size(), 1u) << ::testing::PrintToString(w.log().lines());
            EXPECT_THAT(w.log().lines()[0], ::testing::HasSubstr("\"btnManager\""));
            for (const BtnList& list : l->按钮列表) EXPECT_TRUE(list.按钮列表.empty());
        }
    }

    BtnList list(ADType::OV都弹广告按钮);
    list.Add("Next");
    list.Add("Play");
    list.Add("Play");
    // Remove takes out one occurrence, not every match: Next, Play, Play becomes Next, Play.
    list.Remove("Play");
    EXPECT_EQ(list.按钮列表, (std::vector<std::string>{"Next", "Play"}));
}

}  // namespace
