/*
 * Both backends answer at once on the calling thread; the recorder stores a call before its
 * responder sees it.
 */
#include "engine/platform/host_backends.h"

namespace mt {

bool NoHostBridge::call(const HostCall& c) { return fail("no host activity for " + c.method); }

bool RecordingHostBridge::call(const HostCall& c) {
    calls_.push_back(c);
    if (responder_ && inbox_) responder_(c, *inbox_);
    return true;
}

}  // namespace mt
