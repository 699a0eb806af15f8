// engine/core — objects, transforms, components and their lifecycle, handles, time,
// delayed calls, routines, events, reflection and the log.
#pragma once

#include "engine/core/binding.h"     // Binding: a scene control bound to an operation by name
#include "engine/core/component.h"   // Component: lifecycle calls, invoke, routines
#include "engine/core/event.h"       // Event<Args…>: ordered multicast with unsubscription
#include "engine/core/game_object.h" // GameObject: name, tag, layer, activation, components
#include "engine/core/log.h"         // Log::line, LogSink
#include "engine/core/ref.h"         // Ref<T>: null once the target is destroyed
#include "engine/core/reflection.h"  // Registry, TypeInfo, fields and operations by name
#include "engine/core/routine.h"     // Routine, nextFrame, gameSeconds, realSeconds, endOfFrame
#include "engine/core/service.h"     // Service: engine modules hooked into the frame
#include "engine/core/time.h"        // Time facade, TimeState
#include "engine/core/transform.h"   // Transform: hierarchy and poses
#include "engine/core/value.h"       // Value: the one argument of an operation
#include "engine/core/world.h"       // World: the frame
