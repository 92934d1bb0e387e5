#pragma once
// The sweep of one melee frame, as plain rules: how many lines the blade's
// travel since the last frame gives, and which of the contacts the lines
// met are struck. The character's melee step builds the lines from its
// weapon or fists and tests them against the world; these rules decide.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class Landscape;
class LODShape;
class Object;

namespace melee_sweep {

// Each line is tested this wide.
inline constexpr float kLineRadius = 0.05f;
// A blade end that moved more than 5 cm (squared) gets lines between.
inline constexpr float kMinTravelSquared = 0.0025000002f;
// About one line every 15 cm of travel.
inline constexpr float kLinesPerMetre = 6.6666665f;
// However far the blade moved in one frame, no more lines than this.
inline constexpr int32_t kMaxLinesPerFrame = 16;

// The steps n of the frame's travel: the lines at i / n for i = 1 .. n - 1
// come before the current one. 1 (no line between) without a previous
// line or when neither end moved more than 5 cm; at most 16.
int32_t TravelSteps(bool hadPrevious, const Vector3& lastStart, const Vector3& lastEnd, const Vector3& start,
                    const Vector3& end);

// What one line met: an object (null for the bare ground), whether it is
// a person, where, the outward normal of the face met, the component of
// the object's geometry (-1 for the ground).
struct LineContact {
  Object* object = nullptr;
  bool ground = false;
  bool person = false;
  Vector3 position;
  Vector3 normal{0.0f, 1.0f, 0.0f};
  int32_t component = -1;
};

// The struck contacts of the frame's lines, tested in order; an object is
// struck once. A line with a person ends the sweep; after the first line
// that met more than the ground one more line is tested. A ground-only
// line strikes only while nothing else is struck and no earlier line met
// only the ground; `groundOnlySeen` carries that over the swing.
std::vector<LineContact> SelectStruck(const std::vector<std::vector<LineContact>>& lines, bool& groundOnlySeen);

// One line of the sweep, in world space.
struct Segment {
  Vector3 start;
  Vector3 end;
};

// What one line meets in the world: clipped at the ground, the objects
// along it (neither the character nor its weapon; `person` from the
// object's class), then the ground where it was met.
std::vector<LineContact> LineContacts(const Landscape& landscape, const Object& character, const Object* weapon,
                                      const Segment& line);
// The frame's lines tested in order and the struck contacts chosen.
std::vector<LineContact> Sweep(const Landscape& landscape, const Object& character, const Object* weapon,
                               const std::vector<Segment>& lines, bool& groundOnlySeen);

// Whether the struck contacts count as a hit of the swing: something other
// than the bare ground.
bool StrikesMoreThanGround(const std::vector<LineContact>& struck);

// Where a melee weapon's blade line is in its model: the memory level and
// the first points of its "MeleeRangeStart" and "MeleeRangeEnd" selections;
// -1 for each that is missing (a weapon without both strikes nothing).
struct BladePoints {
  int32_t level = -1;
  int32_t start = -1;
  int32_t end = -1;
  bool Known() const { return level >= 0 && start >= 0 && end >= 0; }
};
BladePoints FindBladePoints(const LODShape& model);

}  // namespace melee_sweep
