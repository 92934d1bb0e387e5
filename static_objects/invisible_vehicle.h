#pragma once
// The invisible vehicle ("CfgVehicles" classes whose simulation is
// "invisible"): a person with the person's behaviour switched off. It
// never steps as a person, performs no action and serves as no vehicle's
// crew. Its model is optional.

#include <cstddef>
#include <cstdint>

#include "entities/entity_ai_type.h"
#include "entities/person.h"

class InvisibleVehicleType : public EntityAIType {
 public:
  explicit InvisibleVehicleType(const ParamEntryPtr& entry) : EntityAIType(entry) {}

  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{}); }
  // Without a model there is no shape to initialise.
  void InitShape() override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(InvisibleVehicleType); }
};

class InvisibleVehicle final : public Person {
 public:
  InvisibleVehicle(InvisibleVehicleType* type, bool flag);

  // No person step.
  void Simulate(float deltaT, int32_t listIndex) override {}
  size_t MemorySize() const override { return sizeof(InvisibleVehicle); }

  // Refused, and said so in the error log; false.
  bool PerformAction(const char* action);
  using Person::PerformAction;
  bool UseAsCrew();
};

// Makes "invisible" a vehicle simulation of its own.
void RegisterInvisibleVehicleType();
