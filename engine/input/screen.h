// The screen the game draws on, in pixels.
//
// Screen coordinates, wherever the engine uses them (touches, the mouse, widget rectangles,
// input-script taps, camera rays through a screen point): pixels with the origin at the top-left
// corner, x to the right and y downwards, as window systems and screenshots count them. So
// (640, 360) is the centre of a 1280 × 720 screen.
#pragma once

namespace mt {

// Static facade over the current world's input service; 1280 × 720 when there is none.
struct Screen {
    static int width();
    static int height();
};

}  // namespace mt
