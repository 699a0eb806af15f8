// The button lists of the button-driven ad triggers: nine lists of control object names, one per
// role, stored as the data asset "btnManager". The lists are edited in memory while the game runs
// and never saved.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The role of a list; its value is also the list's index in the asset.
enum class ADType : int {
    OV都弹广告按钮 = 0,
    OPPO广告的按钮 = 1,
    VIVO广告的按钮 = 2,
    测试原生的按钮 = 3,
    测试插屏的按钮 = 4,
    游戏操作的按钮 = 5,
    激励广告的按钮 = 6,
    不接广告的按钮 = 7,
    更新列表的按钮 = 8,
};
inline constexpr int kADTypeCount = 9;
// The member name, as the tips show it.
std::string_view adTypeName(ADType t);

struct BtnList {
    std::string name;  // the member name of the role
    ADType m_adType = ADType::OV都弹广告按钮;  // not stored: follows from the list's position
    std::vector<std::string> 按钮列表;

    BtnList() = default;
    explicit BtnList(ADType ListName);
    ADType adType() const { return m_adType; }
    bool Contains(const std::string& btn_name) const;
    void Add(std::string btn_name);
    // Removes the first equal entry.
    void Remove(const std::string& btn_name);
};

struct ADList {
    bool 关闭Log = false;
    bool 打印按钮名字 = true;
    bool 接口Log = false;
    std::vector<BtnList> 按钮列表;  // element i is the list of ADType i

    ADList();

    // The asset of that name from the world's resource store, which must hold the nine lists in
    // role order, each under its role's name. Anything else (no store, a missing or malformed
    // asset) logs one line naming the asset and gives nine empty lists. Never null.
    static std::shared_ptr<ADList> load(std::string_view name);
};
