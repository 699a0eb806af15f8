#include "engine/core/binding.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace mt {

void Binding::invoke() const {
    GameObject* o = target.get();
    if (!o) {
        Log::line("Binding to " + operation + " has no target");
        return;
    }
    o->sendMessage(operation, argument);
}

void invokeAll(const std::vector<Binding>& bindings) {
    // Indexed: a binding may add to the list it belongs to.
    for (std::size_t i = 0; i < bindings.size(); ++i) bindings[i].invoke();
}

void registerBindingType() {
    // Loaded scenes keep pointers into the description: register it once per process.
    static bool done = false;
    if (done) return;
    done = true;
    Registry::global()
        .record<Binding>("Binding")
        .field("target", &Binding::target)
        .field("operation", &Binding::operation)
        .field("argument", &Binding::argument);
}

}  // namespace mt
