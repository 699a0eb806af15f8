// The start canvas's static events, which the other publisher screens raise: ShowPausePanel asks
// it to show its information panel with a text (and make its two placements).
#pragma once

#include <string>

#include "engine/core/event.h"

struct ZR_CanvasEvents {
    static inline mt::Event<std::string> ShowPausePanel;
};
