#pragma once
// The effects an entity's configuration lists under a name ("effects" of a
// fireplace: its light, flames and smoke), stepped with the values of one
// effect-variable set and switched on and off by the entity's state. The
// effects layer installs the factory that makes them; until then the null
// factory makes none and says so once in the report log.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "config/param_entry_ptr.h"

class Entity;

class EntityEffectsLink {
 public:
  virtual ~EntityEffectsLink() = default;
  // One step of the effects at the entity: the set's values in its order.
  virtual void Simulate(Entity& owner, float deltaT, std::span<const float> values, bool enabled) = 0;
};

class EntityEffectsFactory {
 public:
  virtual ~EntityEffectsFactory() = default;
  // The effects the entry lists, read with that variable set; null for none.
  virtual std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t variableSet) = 0;
};

class NullEntityEffectsFactory final : public EntityEffectsFactory {
 public:
  std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t variableSet) override;

 private:
  std::atomic<bool> reported_{false};
};

// The installed factory, or the null one; never null.
EntityEffectsFactory& CurrentEntityEffectsFactory();
// Installing null goes back to the null factory; returns the previous.
EntityEffectsFactory* InstallEntityEffectsFactory(EntityEffectsFactory* factory);
