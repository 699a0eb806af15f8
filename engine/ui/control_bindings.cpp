#include "engine/ui/control_bindings.h"

#include <variant>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace mt {

void invokeBindings(const std::vector<Binding>& bindings, const Value& controlValue) {
    // Indexed: a binding may add to the list it belongs to.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const Binding& b = bindings[i];
        if (!std::holds_alternative<std::monostate>(b.argument)) {
            b.invoke();
        } else if (GameObject* o = b.target.get()) {
            o->sendMessage(b.operation, controlValue);
        } else {
            Log::line("Binding to " + b.operation + " has no target");
        }
    }
}

}  // namespace mt
