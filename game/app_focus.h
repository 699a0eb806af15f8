// The game leaving the player's sight: the window loses focus, or the phone sends the app to the
// background. A running level pauses as the back key would (the pause panel up, time frozen) and
// every sound holds; coming back brings the sound back and leaves the level paused until the
// player resumes it. Menus and finished levels only lose their sound meanwhile.
#pragma once

namespace mt {
class World;
}

namespace game {

// Called by whoever runs the frames, between two frames, with the world current.
void setForeground(mt::World& world, bool foreground);

}  // namespace game
