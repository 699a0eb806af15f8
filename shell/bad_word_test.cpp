/*
 * Answers word checks in two stages. HaveBadWord and IsBadWord first run CreateBadWordTestManager,
 * whose steps depend on each other in order: the instance, the text it holds, then the list split
 * from that text. Finished steps are skipped on later calls. The cores then scan the list from the
 * front, one for a substring and one for an exact match, both case-sensitive; they prepare nothing
 * themselves and return false without an instance.
 */
#include "shell/bad_word_test.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/resource_store.h"
#include "host/zr_kuo_zhan.h"

mt::Ref<BadWordTest> BadWordTest::instance;

std::vector<std::string> BadWordTest::split(const std::string& text) {
    static const std::string kIdeographicComma = "、";
    std::vector<std::string> out;
    std::string entry;
    // Closes the current entry: drops one trailing carriage return, then keeps the entry only if
    // something is left.
    auto finish = [&] {
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        if (!entry.empty()) out.push_back(entry);
        entry.clear();
    };
    // Works on bytes, stepping over the whole multi-byte comma at once. The text "a,b\r\n、c" gives
    // "a", "b" and "c": the carriage return is dropped, and the empty entry between the line feed
    // and the comma is skipped.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ',' || text[i] == '\n') {
            finish();
            ++i;
        } else if (text.compare(i, kIdeographicComma.size(), kIdeographicComma) == 0) {
            finish();
            i += kIdeographicComma.size();
        } else {
            entry += text[i++];
        }
    }
    // The last entry usually has no separator after it and would be lost without this call.
    finish();
    return out;
}

void BadWordTest::awake() {
    if (instance && instance != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().setSurvivesSceneLoads(true);
}

void BadWordTest::onDestroy() {
    if (instance == this) instance = nullptr;
}

void BadWordTest::reset() {
    if (gameObject().name() != "BadWordTestManager") gameObject().setName("BadWordTestManager");
    ZR_KuoZhan::Zero(transform());
    mt::Log::line("敏感词检测器已就绪");
}

void BadWordTest::CreateBadWordTestInstance() {
    if (instance) {
        mt::Log::line("敏感词检测器已创建");
        return;
    }
    mt::Log::line("敏感词检测器不存在，创建敏感词检测器");
    mt::World* w = mt::World::current();
    if (!w) return;
    BadWordTest* filter = w->createObject("New Game Object")->addComponent<BadWordTest>();
    // Gives the new object its name and resets its transform.
    filter->reset();
    // While a scene is being created the new one's creation call waits: it is the filter then.
    if (!instance) instance = filter;
}

// Needs an existing instance, as does BuildBadWordList; CreateBadWordTestManager checks for one
// before calling either. If the load yields nothing, badWordText stays unset and the next check
// tries again.
void BadWordTest::LoadBadWordText() {
    if (instance->badWordText) {
        mt::Log::line("已加载屏蔽词文件");
        return;
    }
    mt::Log::line("没有加载屏蔽词文件");
    instance->badWordText = mt::Resources::loadText("BadWord");
    mt::Log::line("屏蔽词文件加载成功");
}

void BadWordTest::BuildBadWordList() {
    if (instance->listBuilt_) {
        mt::Log::line("已加载屏蔽词列表");
        return;
    }
    mt::Log::line("没有加载屏蔽词列表");
    // A list built from a missing resource stays empty, and is built again once the text loads.
    instance->BadWordList = instance->badWordText ? split(instance->badWordText->text) : std::vector<std::string>{};
    instance->listBuilt_ = static_cast<bool>(instance->badWordText);
    mt::Log::line("屏蔽词列表加载成功");
}

void BadWordTest::CreateBadWordTestManager() {
    CreateBadWordTestInstance();
    // With no current world no instance can be made, and the checks then return false.
    if (!instance) return;
    LoadBadWordText();
    BuildBadWordList();
}

bool BadWordTest::new_BadWordTest(const std::string& str) {
    if (!instance) return false;
    const auto& words = instance->BadWordList;
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return str.find(w) != std::string::npos; });
}

bool BadWordTest::f_BadWordTest(const std::string& str) {
    if (!instance) return false;
    const auto& words = instance->BadWordList;
    return std::find(words.begin(), words.end(), str) != words.end();
}

bool BadWordTest::HaveBadWord(const std::string& str) {
    CreateBadWordTestManager();
    return new_BadWordTest(str);
}

bool BadWordTest::IsBadWord(const std::string& str) {
    CreateBadWordTestManager();
    return f_BadWordTest(str);
}
