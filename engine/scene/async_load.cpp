/*
 * Answers queries from the shared load state; an empty handle reads as progress 0 with empty
 * strings, and a load marked done reads as 1.
 */
#include "engine/scene/async_load.h"

namespace mt {

float AsyncLoad::progress() const {
    if (!state_) return 0;
    if (state_->done) return 1;
    return 0.9f * state_->parsed.load(std::memory_order_relaxed);
}

const std::string& AsyncLoad::error() const {
    static const std::string none;
    return state_ ? state_->error : none;
}

const std::string& AsyncLoad::sceneName() const {
    static const std::string none;
    return state_ ? state_->scene : none;
}

}  // namespace mt
