#pragma once
// What scripts hand the world's entity queries: a line trace whose
// candidates a script function filters, the iterator that collects the
// entities of a sphere query, and the instance that carries one physics
// contact. The world itself belongs to a later layer; these are the records
// and callbacks it will call.

#include <cstdint>

#include "src/script/engine/entity.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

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
};

// Asked by a trace for each candidate entity; true lets the trace hit it.
class EntityTraceFilter {
 public:
  virtual ~EntityTraceFilter() = default;
  virtual bool Accept(Entity& entity, const MTrace& trace) = 0;
};

// A script function value as a native receives it: the module, the slot of
// the instance a method is bound to (null for none), the function's number
// and a static method's class index, both counted from 1.
struct ScriptFunctionValue {
  ScriptModule* module = nullptr;
  Instance* const* boundInstance = nullptr;
  uint16_t function = 0;
  uint16_t classIndex = 0;
};

namespace API {

class MTraceScriptCallback : public MTrace, public EntityTraceFilter {
 public:
  // Resolves the function; an empty bound-instance slot reports
  // "NullPointerError" and leaves no function, so every entity passes.
  bool SetUp(ScriptContext& context, const ScriptFunctionValue& value);

  // Runs the function with the entity, the trace start and the trace end as
  // far as its parameters ask for them; accepts on a non-zero result.
  bool Accept(Entity& entity, const MTrace& trace) override;

  FunctionRecord* Function() const { return function_; }

 private:
  ScriptContext* context_ = nullptr;
  ScriptModule* module_ = nullptr;
  Instance* instance_ = nullptr;
  Class* owner_ = nullptr;
  uint32_t number_ = 0;
  FunctionRecord* function_ = nullptr;
};

}  // namespace API

class QueryEntityIterator {
 public:
  virtual bool Accept(Entity& entity) { return true; }
  // False when the entity was not taken.
  virtual bool Push(Entity& entity) = 0;
  virtual ~QueryEntityIterator() = default;
};

namespace API {

// Collects up to a capacity of the entities that carry every required flag.
class SphereEntityIterator : public QueryEntityIterator {
 public:
  SphereEntityIterator(Entity** output, uint32_t capacity, uint32_t requiredFlags)
      : output_(output), capacity_(capacity), requiredFlags_(requiredFlags) {}

  bool Accept(Entity& entity) override;
  bool Push(Entity& entity) override;
  uint32_t Count() const { return count_; }

 private:
  Entity** output_;
  uint32_t count_ = 0;
  uint32_t capacity_;
  uint32_t requiredFlags_;
};

}  // namespace API

// One physics contact as scripts read it; the physics layer fills it. The
// fields sit where the script class "Contact" declares its members, each
// vector as a pointer to its own storage followed by that storage.
class Contact : public Instance {
 public:
  explicit Contact(Class* cls) : Instance(cls) {}
  Contact(const Contact&) = delete;
  Contact& operator=(const Contact&) = delete;

  void* body1 = nullptr;
  void* body2 = nullptr;
  void* extra = nullptr;
  float normalImpulse = 0.0f;
  float normalVelocityAfter = 0.0f;
  float normalVelocityBefore = 0.0f;
  float* normalStorage = normal;
  float normal[3] = {0, 0, 0};
  float* positionStorage = position;
  float position[3] = {0, 0, 0};
  float* velocityBeforeStorage = relativeVelocityBefore;
  float relativeVelocityBefore[3] = {0, 0, 0};
  float* velocityAfterStorage = relativeVelocityAfter;
  float relativeVelocityAfter[3] = {0, 0, 0};
};

}  // namespace zrn
