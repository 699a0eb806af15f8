/*
 * Builds the nine button lists, empty from the constructor or filled from a JSON asset, and
 * answers name lookups on them. load() goes from the current world's store to the raw JSON,
 * through the record description that registerHostTypes() supplies, into a fresh ADList, and then
 * tests count, order and names. Each failure path returns a newly built empty set instead of the
 * partly filled one, so callers can index by role at once.
 */
#include "host/ad_list.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/scene/field_reader.h"
#include "engine/scene/layer_table.h"
#include "engine/scene/resource_store.h"

std::string_view adTypeName(ADType t) {
    static constexpr std::string_view names[kADTypeCount] = {
        "OV都弹广告按钮", "OPPO广告的按钮", "VIVO广告的按钮", "测试原生的按钮", "测试插屏的按钮",
        "游戏操作的按钮", "激励广告的按钮", "不接广告的按钮", "更新列表的按钮"};
    int i = static_cast<int>(t);
    // A value outside 0 to 8 gives an empty view instead of reading past the table.
    return i >= 0 && i < kADTypeCount ? names[i] : std::string_view();
}

BtnList::BtnList(ADType ListName) : name(adTypeName(ListName)), m_adType(ListName) {}

bool BtnList::Contains(const std::string& btn_name) const {
    return std::find(按钮列表.begin(), 按钮列表.end(), btn_name) != 按钮列表.end();
}

void BtnList::Add(std::string btn_name) { 按钮列表.push_back(std::move(btn_name)); }

void BtnList::Remove(const std::string& btn_name) {
    auto it = std::find(按钮列表.begin(), 按钮列表.end(), btn_name);
    // An absent name changes nothing. Add() does not look for duplicates, so a name added twice
    // needs two removals.
    if (it != 按钮列表.end()) 按钮列表.erase(it);
}

ADList::ADList() {
    for (int i = 0; i < kADTypeCount; ++i) 按钮列表.emplace_back(static_cast<ADType>(i));
}

std::shared_ptr<ADList> ADList::load(std::string_view name) {
    auto empty = [&](const std::string& why) {
        // The click decision indexes the lists by role: without a usable asset every control is
        // unlisted, which makes the catch-all placement, and the game goes on.
        mt::Log::line("按钮列表 \"" + std::string(name) + "\" 无法使用（" + why + "），九个列表都为空");
        return std::make_shared<ADList>();
    };
    mt::World* w = mt::World::current();
    mt::ResourceStore* store = w ? w->service<mt::ResourceStore>() : nullptr;
    // A world without resources at all (a test of other things) has nothing to say about it.
    if (!store) return std::make_shared<ADList>();
    std::string error;
    auto asset = std::static_pointer_cast<mt::JsonAsset>(store->load(mt::JsonAsset::kResourceType, name, error));
    if (!asset) return empty(error);
    mt::Json v = asset->data;
    auto list = std::make_shared<ADList>();
    std::string path;
    const std::vector<mt::GameObject*> noObjects;
    try {
        const mt::TypeDesc& record = *mt::Registry::global().desc<ADList>();
        // check() runs before apply(), and a FieldError from either lands in the handler below,
        // which drops the half-filled list.
        mt::FieldReader(mt::Layers::table(), nullptr).check(record, v, path);
        mt::FieldReader(noObjects, store).apply(record, v, list.get(), path);
    } catch (const mt::FieldError& e) {
        return empty(e.path + ": " + e.what());
    }
    // Must precede the loop, which indexes 0 to 8 without a bounds check.
    if (list->按钮列表.size() != kADTypeCount)
        return empty("应有 9 个列表，实有 " + std::to_string(list->按钮列表.size()) + " 个");
    for (int i = 0; i < kADTypeCount; ++i) {
        BtnList& l = list->按钮列表[i];
        // The role is not a stored field, so it is set from the position before the name is
        // compared with it: element 3 gets role 3 and must be called 测试原生的按钮.
        l.m_adType = static_cast<ADType>(i);
        if (l.name != adTypeName(l.m_adType))
            return empty("第 " + std::to_string(i) + " 个列表应为 " + std::string(adTypeName(l.m_adType)) + "，实为 \"" +
                         l.name + "\"");
    }
    return list;
}
