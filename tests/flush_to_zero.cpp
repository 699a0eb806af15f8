// Every test program simulates with subnormal floats flushed to zero, as the game does.
#include "engine/core/float_mode.h"

namespace {
const bool flushed = (mt::flushDenormals(), true);
}
