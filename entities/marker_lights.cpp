/*
 * Merges marker light candidates down to the lit limit, decides when a blinking marker shows, and
 * collects a type's marker lights up to a cap. Merging is greedy: each round scores all qualifying
 * pairs, folds the cheapest into one and starts over, so a merged light can merge again. The
 * outcome depends on the order of the candidates.
 */
#include "entities/marker_lights.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/diagnostics.h"
#include "entities/entity_ai_type.h"

namespace marker_lights {
namespace {

bool MayMerge(const MarkerCandidate& a, const MarkerCandidate& b) {
  return a.info.blinking == b.info.blinking && a.info.nightVision == b.info.nightVision && a.owner == b.owner;
}

Color Average(const Color& a, const Color& b) {
  return Color((a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, (a.a + b.a) * 0.5f);
}

}  // namespace

// Near pairs with a dim member merge first. The luma term is signed, so the order of the arguments
// matters: lumas 0.2 and 0.8 add -0.3, the other way round +0.3.
float MergeScore(const MarkerCandidate& first, const MarkerCandidate& second) {
  const float distance = first.info.position.Distance(second.info.position);
  // The signed difference, as the score has always weighed it.
  const float lumaDifference = Luma(first.info.color) - Luma(second.info.color);
  const float dimmer = std::min(Luma(first.info.color) + Luma(first.info.ambient),
                                Luma(second.info.color) + Luma(second.info.ambient));
  return distance + 0.5f * lumaDifference + 3.0f * dimmer;
}

void MergeCandidates(std::vector<MarkerCandidate>& candidates) {
  while (candidates.size() > kMaxLitMarkers) {
    float best = std::numeric_limits<float>::max();
    // The list's size stands for no pair yet, so the first qualifying pair is taken whatever its
    // score.
    size_t bestFirst = candidates.size();
    size_t bestSecond = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i) {
      for (size_t j = i + 1; j < candidates.size(); ++j) {
        if (!MayMerge(candidates[i], candidates[j])) continue;
        const float score = MergeScore(candidates[i], candidates[j]);
        // Ties keep the first pair found.
        if (bestFirst == candidates.size() || score < best) {
          best = score;
          bestFirst = i;
          bestSecond = j;
        }
      }
    }
    // No pair of like lights left: the rest stay as they are.
    if (bestFirst == candidates.size()) return;
    MarkerCandidate& kept = candidates[bestFirst];
    const MarkerCandidate& merged = candidates[bestSecond];
    kept.info.position = (kept.info.position + merged.info.position) * 0.5f;
    kept.info.color = Average(kept.info.color, merged.info.color);
    kept.info.ambient = Average(kept.info.ambient, merged.info.ambient);
    kept.info.radius += merged.info.radius;
    kept.light.Free();
    // Comes last because erasing invalidates both references.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(bestSecond));
  }
}

bool BlinkingMarkerOn(float seconds) {
  // At 0.25 s this is 0.5, rounded to 0: off. At 0.3 s it rounds to 1: on. At 0.75 s it is 1.5,
  // rounded to 2: off again.
  const float half = std::nearbyint(seconds * 2.0f);
  if (!std::isfinite(half)) return false;
  return std::fmod(std::fabs(half), 2.0f) == 1.0f;
}

}  // namespace marker_lights

bool EntityAIType::AddMarkerLightInfo(const MarkerLightInfo& info) {
  // Each light refused is logged, and false tells the caller that the list is full.
  if (markerLights_.size() >= kMaxMarkerLights) {
    LstF("%s: more than %zu marker lights, the rest are left out", GetClassName().CStr(), kMaxMarkerLights);
    return false;
  }
  markerLights_.push_back(info);
  return true;
}
