// Registers the host-bridge components with their operations under the names the game, its
// scenes and the host use ("ZRADManager", "RewardCallBack" …). Safe to call more than once.
#pragma once

void registerHostTypes();
