// Every scene of the scene list that puts the bike on the road also lays its skid marks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using nlohmann::json;

std::string content() { return std::string(MT_SOURCE_DIR) + "/content"; }

json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, true, true);
}

// Whether an object of the file, at any depth, is an instance of `prefab` or carries `type`.
bool holds(const json& objects, const std::string& prefab, const std::string& type) {
    for (const json& o : objects) {
        if (o.value("prefab", "") == prefab) return true;
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == type) return true;
        if (holds(o.value("children", json::array()), prefab, type)) return true;
    }
    return false;
}

TEST(Scenes, EveryOneWithTheBikeHasSkidMarks) {
    json list = readJson(content() + "/build.json");
    const json& names = list.is_array() ? list : list["scenes"];
    int withBike = 0;
    for (const json& name : names) {
        const std::string file = content() + "/scenes/" + name.get<std::string>() + ".json";
        std::ifstream in(file);
        if (!in) continue;  // a scene the list names before its file lands
        const json scene = json::parse(in, nullptr, true, true);
        const json& objects = scene["objects"];
        if (!holds(objects, "bike", "BikeControl")) continue;
        ++withBike;
        EXPECT_TRUE(holds(objects, "skidmarks", "Skidmarks")) << name << " has the bike but no skid marks";
    }
    EXPECT_GE(withBike, 2);  // level 1 and the proving ground at least
}

}  // namespace
