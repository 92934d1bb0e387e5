#pragma once
// The memory level of a vehicle's model as its type binding reads it: the
// vertexes of named selections, their positions (every index checked
// against the level), and the get-in points built from two selections.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "vehicles/get_in_point.h"

class LODShape;
class Shape;

class MemoryPoints {
 public:
  // Without a model or a memory level nothing is present.
  explicit MemoryPoints(const LODShape* model);

  bool Present() const { return memory_ != nullptr; }
  // The selection's index, -1 when absent (names compared without case).
  int32_t SelectionIndex(const char* name) const;
  // The selection's vertexes that name a point of the level, in order.
  AutoArray<int32_t> Vertices(const char* name) const;
  // False for an index outside the level.
  bool Position(int32_t vertex, Vector3& out) const;
  // The first vertex's position of the selection; false without one.
  bool NamedPosition(const char* name, Vector3& out) const;

  // One {vertex, -1} per vertex of the selection.
  void ResolveGetInPoints(const char* name, AutoArray<GetInPoint>& points) const;
  // Each vertex of the direction selection becomes the direction of the
  // nearest point (the first of equals; the last vertex wins a point).
  // True when the selection is absent; false when it has vertexes but
  // there are no points to give them to.
  bool MatchGetInDirections(const char* name, AutoArray<GetInPoint>& points) const;

 private:
  const Shape* memory_ = nullptr;
};
