#pragma once
// What scripts hand the world's entity queries: a line trace whose
// candidates a script function filters, and the iterator that collects the
// entities of a sphere query.

#include <cstdint>

#include "src/base_world/entity.h"
#include "src/base_world/entity_queries.h"
#include "src/script/classes/script_function_value.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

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

}  // namespace zrn
