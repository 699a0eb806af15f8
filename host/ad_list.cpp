#include "host/ad_list.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/scene/resource_store.h"

std::string_view adTypeName(ADType t) {
    static constexpr std::string_view names[kADTypeCount] = {
        "OV都弹广告按钮", "OPPO广告的按钮", "VIVO广告的按钮", "测试原生的按钮", "测试插屏的按钮",
        "游戏操作的按钮", "激励广告的按钮", "不接广告的按钮", "更新列表的按钮"};
    int i = static_cast<int>(t);
    return i >= 0 && i < kADTypeCount ? names[i] : std::string_view();
}

BtnList::BtnList(ADType ListName) : name(adTypeName(ListName)), m_adType(ListName) {}

bool BtnList::Contains(const std::string& btn_name) const {
    return std::find(按钮列表.begin(), 按钮列表.end(), btn_name) != 按钮列表.end();
}

void BtnList::Add(std::string btn_name) { 按钮列表.push_back(std::move(btn_name)); }

void BtnList::Remove(const std::string& btn_name) {
    auto it = std::find(按钮列表.begin(), 按钮列表.end(), btn_name);
    if (it != 按钮列表.end()) 按钮列表.erase(it);
}

ADList::ADList() {
    for (int i = 0; i < kADTypeCount; ++i) 按钮列表.emplace_back(static_cast<ADType>(i));
}

std::shared_ptr<ADList> ADList::load(std::string_view name) {
    mt::World* w = mt::World::current();
    mt::ResourceStore* store = w ? w->service<mt::ResourceStore>() : nullptr;
    if (!store) return nullptr;
    auto list = std::make_shared<ADList>();
    if (!store->loadRecord(name, *mt::Registry::global().desc<ADList>(), list.get())) return nullptr;
    // The triggers index the lists by role: an asset with fewer lists would leave roles without one.
    list->按钮列表.resize(kADTypeCount);
    for (int i = 0; i < kADTypeCount; ++i) {
        BtnList& l = list->按钮列表[i];
        l.m_adType = static_cast<ADType>(i);
        if (l.name.empty()) l.name = adTypeName(l.m_adType);
    }
    return list;
}
