/*
 * Copies the given orientations, positions and times into its own vectors, builds an interpolator
 * that looks into those vectors, and answers time range and pose queries through it. The factory
 * checks the three arrays first, so a constructed object holds at least one state, with one
 * orientation and one position per time. Evaluate splits the matrix the interpolator fills into
 * the caller's orientation and position.
 */
#include "engine/engine_state_interpolator.h"

#include <vector>

#include "engine/interpolators.h"

namespace {

class EngineStateInterpolator final : public StateInterpolator {
 public:
  EngineStateInterpolator(std::span<const Quaternion> orientations,
                          std::span<const Vector3> positions, std::span<const int32_t> times)
      : orientations_(orientations.begin(), orientations.end()),
        positions_(positions.begin(), positions.end()),
        times_(times.begin(), times.end()),
        interpolator_(orientations_, positions_, times_) {}
  // Not copyable: a copied interpolator would still look into the vectors of the object it came
  // from.
  EngineStateInterpolator(const EngineStateInterpolator&) = delete;
  EngineStateInterpolator& operator=(const EngineStateInterpolator&) = delete;

  int32_t StartTime() const override { return interpolator_.StartStamp(); }
  int32_t EndTime() const override { return interpolator_.EndStamp(); }
  void Evaluate(int32_t time, Matrix3& orientation, Vector3& position) const override {
    Matrix4 result;
    interpolator_.EvaluateAt(result, time);
    orientation = result.orientation;
    position = result.position;
  }

 private:
  // The keys first: the interpolator looks into them.
  std::vector<Quaternion> orientations_;
  std::vector<Vector3> positions_;
  std::vector<int32_t> times_;
  InterpolatorLinearQuat<int32_t> interpolator_;
};

}  // namespace

std::unique_ptr<StateInterpolator> MakeEngineStateInterpolator(
    std::span<const Quaternion> orientations, std::span<const Vector3> positions,
    std::span<const int32_t> times) {
  if (times.empty() || orientations.size() != times.size() || positions.size() != times.size())
    return nullptr;
  return std::make_unique<EngineStateInterpolator>(orientations, positions, times);
}
