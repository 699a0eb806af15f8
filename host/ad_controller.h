// A component without behaviour that some scenes carry; kept so that they load.
#pragma once

#include "engine/core/component.h"

class ADController : public mt::Component {};
