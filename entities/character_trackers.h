#pragma once
// Two cached questions a human character asks about the place where it
// stands: how much light falls there, and how enclosed the place is by
// nearby objects and covered landscape cells. Both walk many things (the
// scene's lights, the objects of the grid around the character), so each
// tracker remembers where and when it last computed and recomputes only
// after a move of more than 5 m or, for the light, after 5 s.
//
// The scene's lights and the landscape's objects and cell flags belong to
// higher layers: the trackers reach them through the seams below, whose
// defaults answer "none" (no lights, no objects, coverage 0).

#include <cstdint>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/time.h"

// One object of the landscape grid as the surroundings see it.
struct SurroundingObject {
  const void* identity = nullptr;  // compared with the owner's
  uint8_t kind = 0;                // the object's kind byte
  uint8_t objectFlags = 0;
  float scale = 1.0f;              // the visual scale
  float boundingRadius = 0.0f;     // of its model
  float secondSize = 0.0f;         // the model's second size value
  Vector3 position;
};

class SurroundingObjectVisitor {
 public:
  virtual void Visit(const SurroundingObject& object) = 0;

 protected:
  ~SurroundingObjectVisitor() = default;
};

class LightVisitor {
 public:
  virtual void Visit(const Color& illumination) = 0;

 protected:
  ~LightVisitor() = default;
};

// The scene's active lights: each one's illumination at a point for a normal.
class ISceneLights {
 public:
  virtual ~ISceneLights() = default;
  virtual void ForEachIllumination(const Vector3& position, const Vector3& normal, LightVisitor& visitor) const = 0;
};

// The landscape around a point: the objects of the grid cells covering a
// radius, and one cell flag interpolated over the four nearest cells.
class ILandscapeSurroundings {
 public:
  virtual ~ILandscapeSurroundings() = default;
  virtual void ForEachObjectInRange(const Vector3& position, float radius, SurroundingObjectVisitor& visitor) const = 0;
  virtual float CellCoverage(const Vector3& position) const = 0;
};

// What is installed, or nothing (null) for the neutral answers.
void SetSceneLights(const ISceneLights* lights);
void SetLandscapeSurroundings(const ILandscapeSurroundings* landscape);
const ISceneLights* CurrentSceneLights();
const ILandscapeSurroundings* CurrentLandscapeSurroundings();

// The character the trackers answer for.
struct TrackerOwner {
  const void* identity = nullptr;
  float size = 0.0f;  // the character's size (stance included)
};

// The time stamp of a value never computed.
inline constexpr Time kTrackerNever{Time::kMin + 1};

class LightTracker {
 public:
  float GetLevel(const TrackerOwner& owner, const Vector3& position);
  void Update(const TrackerOwner& owner, const Vector3& position);

 private:
  Vector3 _position;
  Time _time = kTrackerNever;
  float _level = 0.0f;
};

class SurroundTracker {
 public:
  float GetValue(const TrackerOwner& owner, const Vector3& position, float distance);
  void Update(const TrackerOwner& owner, const Vector3& position);

  float Near() const { return _near; }
  float Far() const { return _far; }

 private:
  Vector3 _position;
  Time _time = kTrackerNever;
  float _near = 0.0f;
  float _far = 0.0f;
};
