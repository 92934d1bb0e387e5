#pragma once
// Playback of a run of states over time: the orientation blended
// component-wise between the two states around a time, the position
// blended linearly, both held at the first and last state. The engine's
// interpolator is installed in its place; the linear one here plays back
// until then.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class StateInterpolator {
 public:
  virtual ~StateInterpolator() = default;
  virtual int32_t StartTime() const = 0;
  virtual int32_t EndTime() const = 0;
  virtual void Evaluate(int32_t time, Matrix3& orientation, Vector3& position) const = 0;
};

// Builds an interpolator over the states (times strictly increasing);
// null when it cannot be built.
using StateInterpolatorFactory = std::function<std::unique_ptr<StateInterpolator>(
    std::span<const Quaternion> orientations, std::span<const Vector3> positions,
    std::span<const int32_t> times)>;

// The linear interpolator; null with fewer than two states or with times
// that do not increase.
std::unique_ptr<StateInterpolator> MakeLinearStateInterpolator(
    std::span<const Quaternion> orientations, std::span<const Vector3> positions,
    std::span<const int32_t> times);

// The factory remote states are played back through: the installed one,
// else the linear one above.
const StateInterpolatorFactory& CurrentStateInterpolators();
// Installing an empty factory goes back to the linear one.
void InstallStateInterpolators(StateInterpolatorFactory factory);
