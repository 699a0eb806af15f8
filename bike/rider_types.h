// Registration of the rider: BikeAnimation, the figure's animator and poses, and the joints it
// is built with.
#pragma once

namespace mt {

// Registers BikeAnimation with its records, RiderAnimator with its records, and the joints.
// Idempotent.
void registerRiderTypes();

}  // namespace mt
