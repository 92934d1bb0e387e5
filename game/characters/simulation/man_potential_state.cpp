/*
 * Turns the contacts of a character's candidate state into one depth, a push-out and a bound on
 * that push-out, and names the first fault of a transform. ValidatePotentialState groups the
 * contacts, asks for the depth, and wants a push-out only when that depth is above zero;
 * CheckAndRepairPotencialState then shortens it with LimitPushOut. The functions work from their
 * arguments alone, and the entries of one group must lie next to each other.
 */
#include "game/characters/simulation/man_potential_state.h"

#include <algorithm>
#include <cmath>

namespace man_potential_state {
namespace {

constexpr float kNoDepth = 1000000.0f;
constexpr float kMinAxisSquared = 0.01f;

constexpr float kMinNormalDot = -0.17f;
constexpr float kSearchLimit = 100000.0f;
// Sizes the normals array, so FindShortestPushOut has to refuse more groups than this before
// Search indexes it by depth.
constexpr int32_t kMaxSearchDepth = 8;

bool SameGroup(const ManContact& a, const ManContact& b) {
  return a.object == b.object && a.component == b.component;
}

struct PushOutSearch {
  std::span<const PushOutPlane> planes;
  std::span<const int32_t> groupStarts;
  int32_t budget = 0;
  bool exhausted = false;
  float bestLength = kSearchLimit;
  Vector3 best;
  Vector3 normals[kMaxSearchDepth];

  // Depth-first over the groups: start is the displacement built by the planes chosen so far, and
  // each plane tried here extends it before the next group is searched.
  void Search(int32_t depth, const Vector3& start) {
    const int32_t groups = static_cast<int32_t>(groupStarts.size()) - 1;
    for (int32_t at = groupStarts[depth]; at < groupStarts[depth + 1]; ++at) {
      if (--budget < 0) {
        exhausted = true;
        return;
      }
      const PushOutPlane& plane = planes[static_cast<size_t>(at)];
      if (plane.distance == 0.0f) continue;
      bool compatible = true;
      for (int32_t earlier = 0; earlier < depth && compatible; ++earlier) {
        compatible = normals[earlier].Dot(plane.normal) >= kMinNormalDot;
      }
      if (!compatible) continue;
      Vector3 point = start;
      // With distance 0.3 and start already 0.1 along the normal, 0.2 is added; with start 0.5
      // along it, nothing is.
      const float missing = plane.distance - start.Dot(plane.normal);
      if (missing > 0.0f) point += plane.normal * missing;
      const float length = point.Size();
      // A partial path no shorter than the best complete one is dropped; the negated test drops a
      // NaN length too.
      if (!(length < bestLength)) continue;
      if (depth + 1 == groups) {
        best = point;
        bestLength = length;
        continue;
      }
      normals[depth] = plane.normal;
      Search(depth + 1, point);
      if (exhausted) return;
    }
  }
};

}  // namespace
}  // namespace man_potential_state

float PenetrationOfGroups(std::span<const ManContact> contacts) {
  float worst = 0.0f;
  size_t at = 0;
  while (at < contacts.size()) {
    // The smallest depth counts within a group, the largest between groups: depths 0.3 and 0.1 on
    // one component and 0.2 on another give 0.2.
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
  // The limit thus runs from 14 to 16 times deltaT at low speed and from 5 to 25 times above it:
  // at 0.05 s, 0.25 m along a fast motion and 1.25 m against it.
  if (speed.SquaredSize() > 100.0f) cosine *= 10.0f;
  const float limit = (15.0f - cosine) * deltaT;
  const float squared = pushOut.SquaredSize();
  if (!(squared > limit * limit)) return pushOut;
  return pushOut * (limit / std::sqrt(squared));
}

const char* ManTransformFault(const Matrix4& frame) {
  const Matrix3& axes = frame.orientation;
  // Written as a negated >=, so a NaN axis is reported here as zero; only infinite ones reach the
  // "inf" tests.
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

Vector3 FindShortestPushOut(std::span<const PushOutPlane> planes, std::span<const int32_t> groupStarts,
                            int32_t budget) {
  const int32_t groups = static_cast<int32_t>(groupStarts.size()) - 1;
  if (groups < 1 || groups > man_potential_state::kMaxSearchDepth) return Vector3();
  man_potential_state::PushOutSearch search;
  search.planes = planes;
  search.groupStarts = groupStarts;
  search.budget = budget;
  search.Search(0, Vector3());
  // A search out of budget discards even a complete path it had found; PushOutOf takes the zero as
  // its cue for BuildPushOut.
  if (search.exhausted || !(search.bestLength < man_potential_state::kSearchLimit)) return Vector3();
  return search.best;
}
