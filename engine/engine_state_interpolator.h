#pragma once
// The network's factory of state interpolators over the engine's
// quaternion-and-position interpolator, which the composition root
// installs, so that remote states play back through it.

#include <cstdint>
#include <memory>
#include <span>

#include "network/manager/state_interpolator.h"

// Over copies of the states; null without a state or with arrays of
// different lengths.
std::unique_ptr<StateInterpolator> MakeEngineStateInterpolator(
    std::span<const Quaternion> orientations, std::span<const Vector3> positions,
    std::span<const int32_t> times);
