#include "game/characters/simulation/man_potential_state.h"

#include <algorithm>

namespace man_potential_state {
namespace {

constexpr float kNoDepth = 1000000.0f;
constexpr float kMinAxisSquared = 0.01f;

bool SameGroup(const ManContact& a, const ManContact& b) {
  return a.object == b.object && a.component == b.component;
}

}  // namespace
}  // namespace man_potential_state

float PenetrationOfGroups(std::span<const ManContact> contacts) {
  float worst = 0.0f;
  size_t at = 0;
  while (at < contacts.size()) {
    float groupDepth = man_potential_state::kNoDepth;
    size_t end = at;
    while (end < contacts.size() && man_potential_state::SameGroup(contacts[at], contacts[end])) {
      groupDepth = std::min(groupDepth, contacts[end].depth);
      ++end;
    }
    worst = std::max(worst, groupDepth);
    at = end;
  }
  return worst;
}

Vector3 LimitPushOut(const Vector3& pushOut, const Vector3& speed, float deltaT) {
  float cosine = pushOut.CosAngle(speed);
  if (speed.SquaredSize() > 100.0f) cosine *= 10.0f;
  const float limit = (15.0f - cosine) * deltaT;
  const float squared = pushOut.SquaredSize();
  if (!(squared > limit * limit)) return pushOut;
  return pushOut * (limit / std::sqrt(squared));
}

const char* ManTransformFault(const Matrix4& frame) {
  const Matrix3& axes = frame.orientation;
  if (!(axes.Aside().SquaredSize() >= man_potential_state::kMinAxisSquared)) return "DirectionAside zero";
  if (!(axes.Up().SquaredSize() >= man_potential_state::kMinAxisSquared)) return "DirectionUp zero";
  if (!(axes.Direction().SquaredSize() >= man_potential_state::kMinAxisSquared)) return "Direction zero";
  if (!axes.Aside().IsFinite()) return "DirectionAside inf";
  if (!axes.Up().IsFinite()) return "DirectionUp inf";
  if (!axes.Direction().IsFinite()) return "Direction inf";
  if (!frame.position.IsFinite()) return "Position inf";
  Matrix4 inverse;
  inverse.SetInvertScaled(frame);
  if (!inverse.orientation.Aside().IsFinite()) return "inv DirectionAside inf";
  if (!inverse.orientation.Up().IsFinite()) return "inv DirectionUp inf";
  if (!inverse.orientation.Direction().IsFinite()) return "inv Direction inf";
  if (!inverse.position.IsFinite()) return "inv Position inf";
  return nullptr;
}
