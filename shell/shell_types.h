// Registers the publisher shell's components with their fields and operations under the names the
// game, its scenes and the host use. Safe to call more than once.
#pragma once

void registerShellTypes();
