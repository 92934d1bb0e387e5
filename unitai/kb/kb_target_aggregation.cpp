/*
 * Clusters target candidates top-down: all of them start in one aggregation, which is split in two
 * again and again while the halves together score more than the whole. A table of pair distances
 * picks the two seeds of a split, the remaining members join the nearer seed's side one at a time,
 * and KBAggregationScore decides whether the split stands. Sides, types, places and times are all
 * weighed as one float, so the constants set how they trade against each other. Members are
 * indices into the caller's vector and mean nothing without it.
 */
#include "unitai/kb/kb_target_aggregation.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type.h"

namespace kb_target_aggregation {
namespace {

// A missing or unrelated type costs 10 * 1000 = 10000 in the distances below, exactly as much as a
// different side.
constexpr int32_t kNoRelation = 10;
constexpr float kSideTerm = 10000.0f;

bool DerivesFrom(const EntityType* type, const EntityType* ancestor) {
  for (const EntityType* t = type; t != nullptr; t = t->GetParentEntityType()) {
    if (t == ancestor) return true;
  }
  return false;
}

// The nearest ancestor of the current type, through entity AI types only,
// that the member's type derives from.
const EntityAIType* CommonType(const EntityAIType* current, const EntityAIType* member) {
  // Once an aggregation's type is null it stays null, since later members come through here with
  // current null.
  if (current == nullptr || member == nullptr) return nullptr;
  for (const EntityType* t = current; t != nullptr; t = t->GetParentEntityType()) {
    const auto* const aiType = dynamic_cast<const EntityAIType*>(t);
    if (aiType == nullptr) return nullptr;
    if (DerivesFrom(member, aiType)) return aiType;
  }
  return nullptr;
}

// All three axes count; the result is flat because candidates carry y = 0, which the centres
// computed from them keep.
float FlatDistance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Add(KBTargetAggregation& aggregation, const KBTargetCandidate& candidate, int32_t index) {
  // The first member must set the side itself: against the default side 4, the comparison in the
  // other branch would mark a one-sided aggregation as mixed.
  if (aggregation.members.empty()) {
    aggregation.side = candidate.side;
    aggregation.type = candidate.type;
    aggregation.centre = candidate.position;
    aggregation.radius = 0.0f;
    aggregation.earliest = aggregation.latest = candidate.time;
    aggregation.bestAccuracy = candidate.accuracy;
  } else {
    // 4 stands for mixed and for no side alike, and no later member can turn it back into a side.
    if (candidate.side != aggregation.side) aggregation.side = 4;
    aggregation.type = CommonType(aggregation.type, candidate.type);
    const float d = FlatDistance(candidate.position, aggregation.centre);
    // Grows the sphere just enough to hold both the old sphere and the new point. With radius 10
    // and a point 30 away, the centre moves 10 towards it and the radius becomes 20, so the old
    // far edge still touches. Here d exceeds a radius of at least 0, so dividing by it is defined.
    if (d > aggregation.radius) {
      const float move = (d - aggregation.radius) / 2.0f;
      const Vector3 direction((candidate.position.x - aggregation.centre.x) / d,
                              (candidate.position.y - aggregation.centre.y) / d,
                              (candidate.position.z - aggregation.centre.z) / d);
      aggregation.centre = Vector3(aggregation.centre.x + direction.x * move, aggregation.centre.y + direction.y * move,
                                   aggregation.centre.z + direction.z * move);
      aggregation.radius = (d + aggregation.radius) / 2.0f;
    }
    aggregation.earliest = std::min(aggregation.earliest, candidate.time);
    aggregation.latest = std::max(aggregation.latest, candidate.time);
    aggregation.bestAccuracy = std::max(aggregation.bestAccuracy, candidate.accuracy);
  }
  aggregation.members.push_back(index);
}

// Cost of joining: a place inside the sphere or a time inside the span adds nothing, only the
// excess counts. It depends on the members added so far, so the order of joining can change the
// outcome.
float DistanceToAggregation(const KBTargetCandidate& candidate, const KBTargetAggregation& aggregation) {
  float distance = candidate.side != aggregation.side ? kSideTerm : 0.0f;
  distance += 1000.0f * static_cast<float>(KBTypeDistance(candidate.type, aggregation.type));
  distance += std::max(0.0f, FlatDistance(candidate.position, aggregation.centre) - aggregation.radius);
  if (candidate.time < aggregation.earliest) distance += 0.1f * (aggregation.earliest - candidate.time);
  if (candidate.time > aggregation.latest) distance += 0.1f * (candidate.time - aggregation.latest);
  return distance;
}

}  // namespace
}  // namespace kb_target_aggregation

// Walks up from a and stops at the first ancestor that is also on b's chain. With a two steps and
// b one step below it, the result is 1; when one type derives from the other, it is 0.
int32_t KBTypeDistance(const EntityType* a, const EntityType* b) {
  if (a == nullptr || b == nullptr) return kb_target_aggregation::kNoRelation;
  if (a == b) return 0;
  int32_t fromA = 0;
  for (const EntityType* ancestor = a; ancestor != nullptr; ancestor = ancestor->GetParentEntityType(), ++fromA) {
    int32_t fromB = 0;
    for (const EntityType* t = b; t != nullptr; t = t->GetParentEntityType(), ++fromB) {
      if (t == ancestor) return std::min(fromA, fromB);
    }
  }
  return kb_target_aggregation::kNoRelation;
}

int32_t KBTypeChainLength(const EntityType* type) {
  int32_t length = 0;
  for (const EntityType* t = type; t != nullptr; t = t->GetParentEntityType()) ++length;
  return length;
}

// Members count squared, so larger groups win unless spread or loss of type depth outweighs it.
// Mixed sides or a null type score 0.
float KBAggregationScore(const KBTargetAggregation& aggregation) {
  const float members = static_cast<float>(aggregation.members.size());
  const float sideFactor = aggregation.side == 4 ? 0.0f : 1.0f;
  return 0.1f * static_cast<float>(KBTypeChainLength(aggregation.type)) * sideFactor /
         (1.0f + 0.01f * aggregation.radius) / (1.0f + 0.001f * (aggregation.latest - aggregation.earliest)) * members *
         members;
}

std::vector<KBTargetAggregation> AggregateTargets(const std::vector<KBTargetCandidate>& given) {
  using namespace kb_target_aggregation;
  std::vector<KBTargetAggregation> aggregations;
  // The cut goes by input order, not by accuracy.
  const size_t count = std::min(given.size(), kMaxAggregatedCandidates);
  if (count == 0) return aggregations;
  if (given.size() > count) {
    LstFThrottled(10.0f, "targetsAggregate: %zu candidates, only the first %zu are aggregated", given.size(), count);
  }
  // Distances of every pair, i > j at j + i (i - 1) / 2.
  std::vector<float> table(count * (count - 1) / 2);
  for (size_t i = 1; i < count; ++i) {
    for (size_t j = 0; j < i; ++j) {
      const KBTargetCandidate& a = given[i];
      const KBTargetCandidate& b = given[j];
      table[j + i * (i - 1) / 2] = (a.side != b.side ? kSideTerm : 0.0f) +
                                   1000.0f * static_cast<float>(KBTypeDistance(a.type, b.type)) +
                                   FlatDistance(a.position, b.position) + 0.1f * std::fabs(a.time - b.time);
    }
  }
  KBTargetAggregation whole;
  for (size_t i = 0; i < count; ++i) Add(whole, given[i], static_cast<int32_t>(i));
  aggregations.push_back(std::move(whole));
  // Every split adds one aggregation, so there are at most as many tries
  // as twice the candidates.
  for (size_t at = 0; at < aggregations.size();) {
    const KBTargetAggregation& tried = aggregations[at];
    if (tried.members.size() < 2) {
      ++at;
      continue;
    }
    size_t seedA = 1;
    size_t seedB = 0;
    // Below any distance, so that the first pair is taken even when its members coincide.
    float largest = -1.0f;
    for (size_t m = 1; m < tried.members.size(); ++m) {
      for (size_t n = 0; n < m; ++n) {
        // A split puts the seed first, so members need not ascend; the table wants the larger
        // index as i. For indices 3 and 1 the slot is 1 + 3 * 2 / 2 = 4.
        const auto i = static_cast<size_t>(std::max(tried.members[m], tried.members[n]));
        const auto j = static_cast<size_t>(std::min(tried.members[m], tried.members[n]));
        const float distance = table[j + i * (i - 1) / 2];
        if (distance > largest) {
          largest = distance;
          seedA = m;
          seedB = n;
        }
      }
    }
    // The later-index seed starts A.
    if (tried.members[seedA] < tried.members[seedB]) std::swap(seedA, seedB);
    KBTargetAggregation a;
    KBTargetAggregation b;
    Add(a, given[static_cast<size_t>(tried.members[seedA])], tried.members[seedA]);
    Add(b, given[static_cast<size_t>(tried.members[seedB])], tried.members[seedB]);
    for (size_t m = 0; m < tried.members.size(); ++m) {
      if (m == seedA || m == seedB) continue;
      const int32_t index = tried.members[m];
      const KBTargetCandidate& candidate = given[static_cast<size_t>(index)];
      // A tie goes to b.
      if (DistanceToAggregation(candidate, a) < DistanceToAggregation(candidate, b)) {
        Add(a, candidate, index);
      } else {
        Add(b, candidate, index);
      }
    }
    // Two members of one side, with a type chain of 3 and equal times, score 1.2 together at
    // radius 0 against 0.3 + 0.3 apart; they part only once the radius exceeds 100.
    if (KBAggregationScore(a) + KBAggregationScore(b) > KBAggregationScore(tried)) {
      // Overwrites what tried refers to, and push_back may move the storage, so tried must not be
      // used from here on. The position stays put so that the first half is tried next.
      aggregations[at] = std::move(a);
      aggregations.push_back(std::move(b));
    } else {
      ++at;
    }
  }
  // Stable, so equal accuracies keep the order the splitting left.
  std::stable_sort(aggregations.begin(), aggregations.end(),
                   [](const KBTargetAggregation& x, const KBTargetAggregation& y) { return x.bestAccuracy > y.bestAccuracy; });
  return aggregations;
}
