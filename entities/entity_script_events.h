#pragma once
// The script methods that receive an entity's events: a method named "EE"
// and the event's name ("EEKilled") in the entity's script class or one of
// its bases, with a body. Each class's methods are looked up once, for
// every event at a time, and kept while the process runs; an entity keeps
// the table of its class, so that a raise tests it without a look-up.

#include <array>
#include <cstdint>

#include "entities/entity_events.h"

class GameValue;
class Object;

namespace zrn {
class Class;
class Instance;
}  // namespace zrn

// The object a script value names; the game layer installs its reading.
// Without it every value names no object.
using EntityFromValueHook = Object* (*)(const GameValue& value);
void InstallEntityFromValueHook(EntityFromValueHook hook);
Object* EntityFromValue(const GameValue& value);

// One class's event methods: the method index of each event, -1 for none.
class ScriptEventMethodTable {
 public:
  explicit ScriptEventMethodTable(const zrn::Class* cls);
  const zrn::Class* Class() const { return class_; }
  // The serial of the class the table was made for.
  uint64_t ClassSerial() const { return serial_; }
  int32_t MethodIndex(int32_t event) const {
    return event >= 0 && event < kEntityEventCount ? indices_[event] : -1;
  }

 private:
  const zrn::Class* class_;
  uint64_t serial_ = 0;
  std::array<int16_t, kEntityEventCount> indices_;
};

// The table of the class, made on its first use; null for no class.
const ScriptEventMethodTable* ScriptEventMethodsOf(const zrn::Class* cls);

// Calls the event's method on the instance, synchronously: the arguments
// after the first (the entity itself, the method's own instance; HitPart's
// list of hits has no such first and goes whole) go to the method's
// parameters, as many as both hold, each as its parameter's type takes it
// (script_values_from_game.h): arrays become the declared vector,
// container or plain instance, alive until the method returns. Nothing
// without a method.
void CallScriptEventMethod(zrn::Instance& instance, const ScriptEventMethodTable& methods, int32_t event,
                           const GameValue& arguments);
