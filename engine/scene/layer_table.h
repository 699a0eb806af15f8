// Named layers: 32 slots, a few named by the engine, the rest named by the game's build.json.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/reflection.h"

namespace mt {

class LayerTable {
public:
    static constexpr int kCount = 32;
    // 0 "Default", 2 "Ignore Raycast", 5 "UI"; the others start unnamed.
    LayerTable();

    // The layer of a name, or -1.
    int index(std::string_view name) const;
    // The name of a layer, or "" when it has none.
    const std::string& name(int layer) const;
    // Names a layer; false when the index is out of range or the name is taken by another layer.
    bool define(int layer, std::string name);

private:
    std::array<std::string, kCount> names_;
};

// Static facade over the current world's layer table (the scene manager's), or the engine's
// defaults when there is none.
struct Layers {
    static int nameToLayer(std::string_view name);
    static std::string layerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask mask(std::initializer_list<std::string_view> names);
    static const LayerTable& table();
};

}  // namespace mt
