// The bridge to the host (the Android activity around the game): the game calls named host
// methods with zero to three string arguments, and the host answers with messages to scene objects
// by name. Answers may come from any thread; they wait in an inbox until the main thread delivers
// them (see HostService).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mt {

// One call the game made: the host method and its arguments, in order.
struct HostCall {
    std::string method;
    std::vector<std::string> args;
    bool operator==(const HostCall&) const = default;
};

// One answer of the host: run `method` on the scene object named `object`, with `value`.
struct HostCallback {
    std::string object;
    std::string method;
    std::string value;
    bool operator==(const HostCallback&) const = default;
};

// The answers received and not yet delivered. Posting is safe from any thread.
class HostInbox {
public:
    HostInbox() { pending_.reserve(16); }
    void post(HostCallback cb);
    // Everything posted so far, oldest first; the inbox is empty afterwards.
    std::vector<HostCallback> takeAll();
    // The same in `into`, which gives the inbox its room for the next answers in return: taking
    // and posting back and forth reach the heap no more once both have room.
    void takeAll(std::vector<HostCallback>& into);
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<HostCallback> pending_;
};

// A way of reaching the host. Implementations never throw for an expected failure (no host, no
// activity, a method the host lacks): they return false and say why in lastError().
class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Makes the call on the calling thread; true when the host ran the method.
    virtual bool call(const HostCall& c) = 0;
    // Why the last failing call failed, for diagnostics; the game's log stays the game's own.
    const std::string& lastError() const { return lastError_; }

    // Where the host's answers go; the HostService connects its inbox before the first call.
    virtual void connect(std::shared_ptr<HostInbox> inbox) { inbox_ = std::move(inbox); }
    const std::shared_ptr<HostInbox>& inbox() const { return inbox_; }

protected:
    bool fail(std::string why) {
        lastError_ = std::move(why);
        return false;
    }

    std::shared_ptr<HostInbox> inbox_;
    std::string lastError_;
};

}  // namespace mt
