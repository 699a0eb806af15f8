// The host backends that need no phone: none at all, and a recorder for tests.
#pragma once

#include <functional>
#include <vector>

#include "engine/platform/host_bridge.h"

namespace mt {

// No host: every call fails, as when the activity is missing.
class NoHostBridge : public HostBridge {
public:
    bool call(const HostCall& c) override;
};

// Records every call and succeeds. It answers nothing unless given a responder: the hook through
// which a scripted host (a test, the desktop stand-in) queues the answer a call deserves.
class RecordingHostBridge : public HostBridge {
public:
    using Responder = std::function<void(const HostCall&, HostInbox&)>;

    RecordingHostBridge() { calls_.reserve(64); }
    bool call(const HostCall& c) override;
    const std::vector<HostCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    void setResponder(Responder r) { responder_ = std::move(r); }

private:
    std::vector<HostCall> calls_;
    Responder responder_;
};

}  // namespace mt
