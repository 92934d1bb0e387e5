#pragma once
// The entity activity whose behaviour is written in script: a script
// instance of a class derived from "EntityScriptedActivity" that is also an
// entity activity. The scripts ("AddRef", "Release") and the entity that
// runs it share one count, the activity's; the last release destroys the
// script instance, and links to the activity read null from then on.

#include <cstdint>

#include "entities/entity.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/native_objects.h"

namespace game {

// The type of a kind of entity activity, told apart by its name.
class ActivityClassTypeInfo {
 public:
  explicit constexpr ActivityClassTypeInfo(const char* name) : name_(name) {}
  const char* Name() const { return name_; }

 private:
  const char* name_;
};

// The type information of every scripted activity: "Scripted".
extern const ActivityClassTypeInfo ScriptedActivityClassTypeInfo;

class EntityScriptedActivity final : public zrn::Instance,
                                     public CountedScriptObject,
                                     public ::EntityActivity {
 public:
  explicit EntityScriptedActivity(zrn::Class* cls) : zrn::Instance(cls) {}

  int32_t AddReference() override { return EntityActivity::AddRef(); }
  int32_t ReleaseReference() override;
  int32_t References() const override { return EntityActivity::RefCounter(); }

  const ActivityClassTypeInfo& ClassTypeInfo() const { return ScriptedActivityClassTypeInfo; }
  // A save names the activity "Scripted" like every activity; no class of
  // that name is registered for loading (a script instance cannot be made
  // again from the save), so a load reports and drops it.
  const char* ActivityClassName() const override { return ClassTypeInfo().Name(); }
  // The script method "OnSimulate" with the step; still running while it
  // answers non-zero. A class without the method finishes at once.
  bool Simulate(float deltaT);
  bool Simulate(Entity& entity, float deltaT, int32_t listIndex) override;

  // The slot the entity's activity list keeps the activity in.
  int32_t LinkSlot() const { return linkSlot_; }
  void SetLinkSlot(int32_t slot) { linkSlot_ = slot; }

 private:
  // The last reference: the script instance goes, through its class.
  void OnUsedZero() const override;

  ScriptMethodIndex onSimulate_{"OnSimulate"};
  int32_t linkSlot_ = 0;
};

}  // namespace game
