#pragma once
// What the world's entity queries work with: the line-trace record, the
// filter a trace asks for each candidate entity, and the iterator a sphere
// query offers its entities to.

#include <cstdint>

namespace zrn {

class Entity;
class MaterialHandle;

// A line trace of the world: the request and its results.
struct MTrace {
  float start[3] = {0, 0, 0};
  float end[3] = {0, 0, 0};
  // The box swept along the line; zero for a plain line.
  float mins[3] = {0, 0, 0};
  float maxs[3] = {0, 0, 0};
  uint32_t flags = 0;
  uint32_t layerMask = 0;
  Entity* ignore = nullptr;
  float fraction = 1.0f;
  float contactPosition[3] = {0, 0, 0};
  Entity* contactEntity = nullptr;
  float plane[4] = {0, 0, 0, 0};
  int32_t surface = 0;
  // A hit on a character's bone box: the bone's shared index and the
  // box's material; -1 and null otherwise.
  int32_t bone = -1;
  const MaterialHandle* material = nullptr;
};

// Asked by a trace for each candidate entity; true lets the trace hit it.
class EntityTraceFilter {
 public:
  virtual ~EntityTraceFilter() = default;
  virtual bool Accept(Entity& entity, const MTrace& trace) = 0;
};

class QueryEntityIterator {
 public:
  virtual ~QueryEntityIterator() = default;
  virtual bool Accept(Entity& /*entity*/) { return true; }
  // False when the entity was not taken.
  virtual bool Push(Entity& entity) = 0;
};

}  // namespace zrn
