// Registers the game-flow components with their fields and operations under the names the
// scenes, the rider's hand-over and the host's answers use. Safe to call more than once.
#pragma once

void registerGameTypes();
