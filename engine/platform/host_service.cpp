#include "engine/platform/host_service.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/host_backends.h"

namespace mt {

HostService::HostService(std::unique_ptr<HostBridge> bridge)
    : bridge_(bridge ? std::move(bridge) : std::make_unique<NoHostBridge>()),
      inbox_(std::make_shared<HostInbox>()) {
    bridge_->connect(inbox_);
    // Records made ready ahead: a call in the middle of a level (a finish, a failed ride's advert)
    // is kept without reaching the heap.
    calls_.reserve(64);
    callbacks_.reserve(16);
    delivering_.reserve(16);
}

HostService::~HostService() = default;

bool HostService::call(HostCall c) {
    bool ok = false;
    // A host call must never take the game down with it: whatever the backend throws ends here.
    try {
        ok = bridge_->call(c);
    } catch (...) {
        ok = false;
    }
    calls_.push_back({std::move(c), ok});
    return ok;
}

bool HostService::call(std::string_view method, std::initializer_list<std::string_view> args) {
    HostCall c{std::string(method), {}};
    c.args.reserve(args.size());
    for (std::string_view a : args) c.args.emplace_back(a);
    return call(std::move(c));
}

void HostService::frameStart(World& w) {
    if (inbox_->empty()) return;
    // Answers that arrive while these run (even from the handlers themselves) wait for the next frame.
    inbox_->takeAll(delivering_);
    for (HostCallback& cb : delivering_) {
        callbacks_.push_back(cb);
        GameObject* target = w.find(cb.object);
        if (!target) {
            Log::line("Host callback " + logSafe(cb.method) + " for missing object " + logSafe(cb.object));
            continue;
        }
        target->receiveHostAnswer(cb.method, Value(std::move(cb.value)));
    }
}

HostService* Host::service() {
    World* w = World::current();
    return w ? w->service<HostService>() : nullptr;
}

bool Host::call(std::string_view method) {
    HostService* s = service();
    return s && s->call(method);
}

bool Host::call(std::string_view method, std::string_view a) {
    HostService* s = service();
    return s && s->call(method, {a});
}

bool Host::call(std::string_view method, std::string_view a, std::string_view b) {
    HostService* s = service();
    return s && s->call(method, {a, b});
}

bool Host::call(std::string_view method, std::string_view a, std::string_view b, std::string_view c) {
    HostService* s = service();
    return s && s->call(method, {a, b, c});
}

}  // namespace mt
