// Dresses the ground of a scene in pictures by rules: which objects (by tag or name) get which
// picture, how large it is on the ground and whether it flows. The game's levels use it for
// asphalt with lane markings, grass, sand, planks on the bridges and flowing water.
//
// It sits on a scene's camera. In its first frame (after the track has laid its pieces) every
// drawn object that matches a rule gets the rule's picture, repeated over its size: `tile` metres
// per picture, or, with `tile` 0, one picture across the object's width, repeated along its
// length. A rule with a flow keeps its pictures moving. Without a window nothing is loaded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

class MeshRenderer;

class SurfaceLook : public Component {
public:
    struct Rule {
        std::string tag;      // the object's tag; empty matches any
        std::string name;     // the object's name; empty matches any
        std::string texture;  // picture by resource name ("textures/grass")
        float tile = 4;       // metres per picture; 0: one picture across the width
        Color tint = Color::white();
        Vec2 flow{0, 0};  // picture widths per second
    };

    std::vector<Rule> rules;

    void update() override;

    // Applies the rules to every drawn object now; the number of objects dressed.
    int dress();

private:
    struct Flowing {
        Ref<MeshRenderer> renderer;
        Vec2 flow;
    };
    std::vector<Flowing> flowing_;
    bool dressed_ = false;
};

}  // namespace mt
