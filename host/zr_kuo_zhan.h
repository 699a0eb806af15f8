// Shared helper of the publisher components' set-up steps.
#pragma once

#include "engine/core/transform.h"

struct ZR_KuoZhan {
    // Puts the transform at the world origin, unrotated, at unit local scale; returns it.
    static mt::Transform& Zero(mt::Transform& t_transform);
};
