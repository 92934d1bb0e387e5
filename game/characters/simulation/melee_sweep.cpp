/*
 * Decides how many lines a frame of blade travel needs, which of the contacts they met are struck,
 * and where the blade lies in a weapon's model. The rules keep no state of their own: the caller
 * holds the previous line and the `groundOnlySeen` flag and passes them in.
 */
#include "game/characters/simulation/melee_sweep.h"

#include <algorithm>
#include <cmath>

#include "models/lod_shape.h"
#include "models/shape.h"

namespace melee_sweep {

int32_t TravelSteps(bool hadPrevious, const Vector3& lastStart, const Vector3& lastEnd, const Vector3& start,
                    const Vector3& end) {
  if (!hadPrevious) return 1;
  const float startTravel = (start - lastStart).SquaredSize();
  const float endTravel = (end - lastEnd).SquaredSize();
  const float larger = std::max(startTravel, endTravel);
  // A non-finite end gives no lines between.
  if (!(larger > kMinTravelSquared) || !std::isfinite(larger)) return 1;
  // Half a metre of travel gives 3.33, rounded up to 4 steps. The cap is applied while the value
  // is still a float, so a huge distance cannot overflow the integer cast.
  const float steps = std::ceil(kLinesPerMetre * std::sqrt(larger));
  return static_cast<int32_t>(std::min(steps, static_cast<float>(kMaxLinesPerFrame)));
}

std::vector<LineContact> SelectStruck(const std::vector<std::vector<LineContact>>& lines, bool& groundOnlySeen) {
  std::vector<LineContact> struck;
  bool metMoreThanGround = false;
  bool lastLine = false;
  for (const std::vector<LineContact>& contacts : lines) {
    if (contacts.empty()) {
      // An empty line is tested too: it may be the one after the first
      // strike.
      if (lastLine) break;
      continue;
    }
    const bool groundOnly = contacts.size() == 1 && contacts[0].ground;
    const bool person = std::any_of(contacts.begin(), contacts.end(), [](const LineContact& c) { return c.person; });
    // Take the lines [ground], [crate, ground], [wall]. The first strikes the ground, the second
    // adds the crate, and the third adds nothing because it holds no person.
    const bool adds = !(groundOnly && groundOnlySeen) && (person || !metMoreThanGround || struck.empty());
    if (adds) {
      for (const LineContact& contact : contacts) {
        // The component is not compared, so the first contact with an object supplies its position
        // and normal.
        const bool known = std::any_of(struck.begin(), struck.end(), [&](const LineContact& c) {
          return c.object == contact.object && c.ground == contact.ground;
        });
        if (!known) struck.push_back(contact);
      }
    }
    if (groundOnly) groundOnlySeen = true;
    if (person || lastLine) break;
    if (!groundOnly && !metMoreThanGround) {
      metMoreThanGround = true;
      lastLine = true;
    }
  }
  return struck;
}

bool StrikesMoreThanGround(const std::vector<LineContact>& struck) {
  return std::any_of(struck.begin(), struck.end(), [](const LineContact& c) { return !c.ground; });
}

BladePoints FindBladePoints(const LODShape& model) {
  BladePoints points;
  points.level = model.memoryLevel;
  if (points.level < 0) return points;
  const Shape* const memory = model.LevelShape(points.level);
  if (memory == nullptr) return points;
  points.start = memory->PointIndex("MeleeRangeStart");
  points.end = memory->PointIndex("MeleeRangeEnd");
  return points;
}

}  // namespace melee_sweep
