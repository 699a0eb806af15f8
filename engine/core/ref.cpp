#include "engine/core/ref.h"

namespace mt {

Object::Object() : life_(new Life{this, 1}) {}

Object::~Object() {
    life_->target = nullptr;
    detail::release(life_);
}

namespace detail {
void release(Life* l) {
    if (l && --l->holders == 0) delete l;
}
}  // namespace detail

}  // namespace mt
