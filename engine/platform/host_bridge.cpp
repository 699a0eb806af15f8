/*
 * One mutex guards the pending answers, and taking them swaps vectors, so posters wait only
 * briefly.
 */
#include "engine/platform/host_bridge.h"

namespace mt {

void HostInbox::post(HostCallback cb) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(cb));
}

std::vector<HostCallback> HostInbox::takeAll() {
    std::vector<HostCallback> out;
    std::lock_guard lock(mutex_);
    out.swap(pending_);
    return out;
}

void HostInbox::takeAll(std::vector<HostCallback>& into) {
    // Cleared before the lock: old answers are destroyed without holding up posters.
    into.clear();
    std::lock_guard lock(mutex_);
    into.swap(pending_);
}

bool HostInbox::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace mt
