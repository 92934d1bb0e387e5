#pragma once
// Where a dropped item comes to lie: ahead of the dropper along the drop
// direction, short of any wall in the way, beside rather than on top of the
// items already lying there, and scattered a little so that items dropped
// one after another do not stack.

#include <functional>
#include <optional>

#include "core/math/vector3.h"

class EntityAI;
class Object;

// The line query of the objects the search must not drop through.
class IDropLineQuery {
 public:
  struct Crossing {
    const Object* object = nullptr;
    Vector3 point;
  };
  virtual ~IDropLineQuery() = default;
  // The first object the segment (widened by the radius) crosses, leaving
  // out the two objects given (either may be null); none when it crosses
  // nothing.
  virtual std::optional<Crossing> FirstCrossed(const Vector3& from, const Vector3& to, float radius,
                                               const Object* ignore, const Object* alsoIgnore) = 0;
};
// Crosses nothing: the world's query is installed by the server.
IDropLineQuery& NoDropLineQuery();
// Null puts the "crosses nothing" answer back.
void InstallDropLineQuery(IDropLineQuery* query);
IDropLineQuery& CurrentDropLineQuery();

// A value in [0, 1); the program-wide generator unless a caller gives one.
using DropRandom = std::function<float()>;

class DropPositionSearch {
 public:
  // The lines' radius, and the spreads of a free and of a covered place.
  static constexpr float kLineRadius = 0.15f;
  static constexpr float kFreeSpread = 0.2f;
  static constexpr float kCoveredSpread = 0.8f;

  explicit DropPositionSearch(IDropLineQuery& lines, DropRandom random = {});

  // The point the item comes to lie at when dropped from `origin` along the
  // unit `direction` at `distance`; a dropper starts the line a metre above
  // the origin. A weapon lands at the origin itself.
  Vector3 Find(const EntityAI* dropper, const EntityAI& item, const Vector3& origin, const Vector3& direction,
               float distance) const;
  // The first of nine places around `point` with no entity under it (else
  // the point itself), jittered by the place's spread.
  Vector3 Scatter(const EntityAI* dropper, const Vector3& point, const Vector3& direction, float radius,
                  bool blocked) const;
  // The horizontal reach of the item's model box; 0 without a model.
  static float ItemRadius(const EntityAI& item);

 private:
  float Random() const;

  IDropLineQuery& lines_;
  DropRandom random_;
};

// The search with the installed line query and the program-wide generator.
Vector3 FindDropPosition(const EntityAI* dropper, const EntityAI& item, const Vector3& origin,
                         const Vector3& direction, float distance);
