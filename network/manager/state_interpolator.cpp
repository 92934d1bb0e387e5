/*
 * Plays back a run of timed states by blending the two that surround a requested time, and holds
 * the process-wide choice of the factory that builds such players. MakeLinearStateInterpolator
 * checks the three spans before the class copies them, so the class itself relies on having at
 * least two states and strictly increasing times. CurrentStateInterpolators chooses between the
 * installed factory and the linear one anew on each call.
 */
#include "network/manager/state_interpolator.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class LinearStateInterpolator final : public StateInterpolator {
 public:
  LinearStateInterpolator(std::span<const Quaternion> orientations,
                          std::span<const Vector3> positions, std::span<const int32_t> times)
      : orientations_(orientations.begin(), orientations.end()),
        positions_(positions.begin(), positions.end()),
        times_(times.begin(), times.end()) {}

  int32_t StartTime() const override { return times_.front(); }
  int32_t EndTime() const override { return times_.back(); }

  void Evaluate(int32_t time, Matrix3& orientation, Vector3& position) const override {
    if (time <= times_.front()) {
      Take(0, orientation, position);
      return;
    }
    if (time >= times_.back()) {
      Take(times_.size() - 1, orientation, position);
      return;
    }
    // The early returns leave a time strictly between the first and the last, so the first later
    // entry is never index 0 nor past the end. With times 0, 100, 200 and time 150, after is 2,
    // before is 1 and t is 0.5.
    const auto after =
        static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin());
    const size_t before = after - 1;
    const float t = static_cast<float>(time - times_[before]) /
                    static_cast<float>(times_[after] - times_[before]);
    const Quaternion q = orientations_[before] * (1.0f - t) + orientations_[after] * t;
    orientation = q.ToMatrix();
    position = positions_[before] * (1.0f - t) + positions_[after] * t;
  }

 private:
  void Take(size_t index, Matrix3& orientation, Vector3& position) const {
    orientation = orientations_[index].ToMatrix();
    position = positions_[index];
  }

  std::vector<Quaternion> orientations_;
  std::vector<Vector3> positions_;
  std::vector<int32_t> times_;
};

}  // namespace

std::unique_ptr<StateInterpolator> MakeLinearStateInterpolator(
    std::span<const Quaternion> orientations, std::span<const Vector3> positions,
    std::span<const int32_t> times) {
  if (times.size() < 2 || orientations.size() != times.size() || positions.size() != times.size())
    return nullptr;
  for (size_t i = 1; i < times.size(); ++i) {
    // Equal neighbours are refused too: they would make the divisor in Evaluate zero.
    if (times[i] <= times[i - 1]) return nullptr;
  }
  return std::make_unique<LinearStateInterpolator>(orientations, positions, times);
}

namespace {

// A function-local static is built on first use, so installing works even during static
// initialisation.
StateInterpolatorFactory& InstalledFactory() {
  static StateInterpolatorFactory installed;
  return installed;
}

}  // namespace

const StateInterpolatorFactory& CurrentStateInterpolators() {
  static const StateInterpolatorFactory linear = MakeLinearStateInterpolator;
  const StateInterpolatorFactory& installed = InstalledFactory();
  return installed ? installed : linear;
}

void InstallStateInterpolators(StateInterpolatorFactory factory) {
  InstalledFactory() = std::move(factory);
}
