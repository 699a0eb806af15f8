/*
 * Keeps the two-way mapping between layer numbers and names and finds the table of the current
 * world. An empty string marks an unnamed slot, so index() refuses empty names and define() lets a
 * name sit in one slot at most.
 */
#include "engine/scene/layer_table.h"

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

namespace mt {

LayerTable::LayerTable() {
    names_[0] = "Default";
    names_[2] = "Ignore Raycast";
    names_[5] = "UI";
}

int LayerTable::index(std::string_view n) const {
    if (n.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == n) return i;
    return -1;
}

const std::string& LayerTable::name(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kCount ? names_[layer] : none;
}

bool LayerTable::define(int layer, std::string n) {
    if (layer < 0 || layer >= kCount || n.empty()) return false;
    // Giving a layer the name it already has succeeds; only a different slot holding the name
    // blocks it.
    int other = index(n);
    if (other >= 0 && other != layer) return false;
    names_[layer] = std::move(n);
    return true;
}

const LayerTable& Layers::table() {
    static const LayerTable defaults;
    World* w = World::current();
    SceneManager* m = w ? w->service<SceneManager>() : nullptr;
    return m ? m->layers() : defaults;
}

int Layers::nameToLayer(std::string_view name) { return table().index(name); }
std::string Layers::layerToName(int layer) { return table().name(layer); }

// "Default" and "UI" are layers 0 and 5, so their mask is 1 | 32 = 33.
LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names)
        if (int i = table().index(n); i >= 0) m.bits |= 1u << i;
    return m;
}

}  // namespace mt
