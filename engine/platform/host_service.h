// The host bridge as a service of the world: every host call goes through it, and the host's
// answers, posted from whatever thread the host uses, are delivered on the main thread at the
// start of the next frame: the components of the named object that registered the method as a
// host answer run it (an operation without a parameter ignores the value); the host reaches no
// other operation. It keeps the record of both for the run report.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/service.h"
#include "engine/platform/host_bridge.h"

namespace mt {

struct HostCallRecord {
    HostCall call;
    bool ok = false;
};

class HostService : public Service {
public:
    // Without a bridge every call fails, as with no host.
    explicit HostService(std::unique_ptr<HostBridge> bridge = nullptr);
    ~HostService() override;

    // Makes the call on the main thread; false when it failed. Nothing the bridge does escapes as
    // an exception.
    bool call(HostCall c);
    bool call(std::string_view method, std::initializer_list<std::string_view> args = {});

    HostBridge& bridge() const { return *bridge_; }
    template <class T>
    T* bridgeAs() const {
        return dynamic_cast<T*>(bridge_.get());
    }
    // Answers posted here from any thread arrive at the start of the next frame.
    HostInbox& inbox() const { return *inbox_; }

    // Every call made, in order, and every answer delivered, in order.
    const std::vector<HostCallRecord>& calls() const { return calls_; }
    const std::vector<HostCallback>& callbacks() const { return callbacks_; }

    void frameStart(World& w) override;

private:
    std::unique_ptr<HostBridge> bridge_;
    std::shared_ptr<HostInbox> inbox_;
    std::vector<HostCallRecord> calls_;
    std::vector<HostCallback> callbacks_;
    std::vector<HostCallback> delivering_;  // the answers of this frame, taken from the inbox
};

// Static facade over the current world's host service. Without a world or a service every call
// fails, as with no host.
struct Host {
    static bool call(std::string_view method);
    static bool call(std::string_view method, std::string_view a);
    static bool call(std::string_view method, std::string_view a, std::string_view b);
    static bool call(std::string_view method, std::string_view a, std::string_view b, std::string_view c);
    static HostService* service();
};

}  // namespace mt
