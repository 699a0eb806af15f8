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

class ADListTest : public HostFixture {};

TEST_F(ADListTest, TheManagerLoadsTheShippedListsWhenItRegisters) {
    withHost();
    world.addService<ResourceStore>(std::string(MT_SOURCE_DIR) + "/content");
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

TEST_F(ADListTest, AnAssetWithFewerListsStillGivesEveryRoleOne) {
    auto root = std::filesystem::temp_directory_path() / ("mt_adlist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "resources");
    std::ofstream(root / "resources" / "btnManager.json")
        << R"({"关闭Log": true, "按钮列表": [{"name": "OV都弹广告按钮", "按钮列表": ["Play", "Next"]}, {"按钮列表": ["Home"]}]})";
    world.addService<ResourceStore>(root.string());
    std::shared_ptr<ADList> l = ADList::load("btnManager");
    std::filesystem::remove_all(root);
    ASSERT_NE(l, nullptr) << ::testing::PrintToString(world.log().lines());
    EXPECT_TRUE(l->关闭Log);
    ASSERT_EQ(l->按钮列表.size(), 9u);
    EXPECT_TRUE(l->按钮列表[0].Contains("Next"));
    EXPECT_EQ(l->按钮列表[1].name, "OPPO广告的按钮");
    EXPECT_TRUE(l->按钮列表[1].Contains("Home"));
    EXPECT_EQ(l->按钮列表[8].adType(), ADType::更新列表的按钮);
    EXPECT_TRUE(l->按钮列表[8].按钮列表.empty());

    BtnList& list = l->按钮列表[0];
    list.Add("Play");
    list.Remove("Play");
    EXPECT_EQ(list.按钮列表, (std::vector<std::string>{"Next", "Play"}));
}

}  // namespace
