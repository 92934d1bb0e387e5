#pragma once
// What a viewer looks at: the most interesting entity near the line of
// sight, scored by its importance, how far off the line and how far away
// it is and whether it faces the viewer; failing one, the first terrain,
// water or object hit along the line. A weapon's and the camera's aim and
// focus distances come from here.

#include <functional>

#include "core/math/vector3.h"

class Entity;
class EntitiesDistributed;
class EntityType;
class Object;

// What an entity's importance reads that the character and AI layers own:
// how audible and how visibly moving it is, and a character's own
// importance. The stand-in answers 0 for each (none of them is present).
class AimImportanceSource {
 public:
  virtual ~AimImportanceSource() = default;
  virtual float Audible(const Entity& entity) const { return 0.0f; }
  virtual float VisibleMovement(const Entity& entity) const { return 0.0f; }
  virtual float CharacterImportance(const Entity& entity) const { return 0.0f; }
};
const AimImportanceSource& TheAimImportanceSource();
// Installing null puts the stand-in back; returns the previous one.
const AimImportanceSource* InstallAimImportanceSource(const AimImportanceSource* source);

// 2 for an entity that is not an EntityAI; otherwise 6 for a man (its type
// derives from the given man type) or 4, plus 5 x audible, plus visible
// movement, plus the larger of its own importance and 5 for a named entity.
float AimImportance(const Entity& entity, const EntityType* manType);

// One question: the eye, the unit direction, the viewer (skipped), the
// weights and the best entity so far.
class AimTargetQuery {
 public:
  // distanceWeight above 0.00001 gives the bias 1 / weight - 1, else
  // 100,000; maxAngle is in radians.
  AimTargetQuery(const Vector3& origin, const Vector3& direction, const Entity* ignored, float maxAngle,
                 float distanceWeight, float facingWeight, float minDistance, const EntityType* manType);

  // Scores one candidate and keeps it when it beats the best so far.
  void Score(const Entity& entity);
  // The distance from the point to the ray, measured from the closest point
  // of the ray (never behind the origin).
  float DistanceToRay(const Vector3& point) const;
  // The score the candidate has, 0 when it is skipped.
  float ScoreOf(const Entity& entity) const;

  const Entity* Best() const { return best_; }
  float BestScore() const { return bestScore_; }
  float DistanceBias() const { return distanceBias_; }

 private:
  Vector3 origin_;
  Vector3 direction_;
  const Entity* ignored_;
  float maxAngle_;
  float distanceBias_;
  float facingWeight_;
  float minDistance_;
  const EntityType* manType_;
  const Entity* best_ = nullptr;
  float bestScore_ = 0.0f;
};

// The scene along the line of sight: the terrain and water, the objects
// the line crosses, the camera's angle and the view distance.
class AimSurroundings {
 public:
  virtual ~AimSurroundings() = default;
  // The arctangent of the camera's vertical field-of-view value, radians.
  virtual float MaxAngle() const = 0;
  virtual float ViewDistance() const = 0;
  // How far along the unit direction the ray first meets terrain or water
  // between the two distances.
  virtual float GroundOrWaterDistance(const Vector3& origin, const Vector3& direction, float minDistance,
                                      float maxDistance) const = 0;
  // The objects the segment widened by the radius meets, in the order
  // found, the ignored one left out; visit returns false to stop.
  virtual void ForEachObjectOnLine(const Vector3& start, const Vector3& end, float radius, const Object* ignored,
                                   const std::function<bool(const Object&)>& visit) const = 0;
};

// The best entity of the four lists (in their order) for the question, or
// null when none scored above 0.
const Entity* FindAimTarget(const EntitiesDistributed& vehicles, const AimSurroundings& surroundings,
                            const Entity* ignored, const Vector3& origin, const Vector3& direction,
                            float distanceWeight, float facingWeight, float minDistance, const EntityType* manType);

// How far away what the viewer looks at is: the chosen entity's distance,
// else the terrain or water hit (within the view distance, at most 100 m)
// unless an object on the line lies nearer; the minimum distance whenever
// a hit is nearer than it. The direction need not be of unit length.
float AimDistance(const EntitiesDistributed& vehicles, const AimSurroundings& surroundings, float rayRadius,
                  const Entity* ignored, const Vector3& origin, const Vector3& direction, float distanceWeight,
                  float facingWeight, float minDistance, const EntityType* manType);
