// Walks every enabled component of one type on the active objects of a world, in creation order,
// without building a list per object: the renderer does this several times a frame.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace mt {

// f(T&) for each; f may return false to stop early (any other return type walks them all).
template <class T, class F>
void forEachEnabled(const World& w, F&& f) {
    for (const auto& o : w.objects()) {
        if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            auto* t = componentCast<T>(c.get());
            if (!t || t->destroyed() || !t->enabled()) continue;
            if constexpr (std::is_same_v<decltype(f(*t)), bool>) {
                if (!f(*t)) return;
            } else {
                f(*t);
            }
        }
    }
}

}  // namespace mt
