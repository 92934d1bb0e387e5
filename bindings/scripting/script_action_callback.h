#pragma once
// The action callback a script class extends ("HumanCommandActionCallback"):
// the script instance is the callback itself, so the command calls its
// script methods ("OnFinish", "OnAnimationEvent", "CancelCondition") and
// the callback's natives reach the command it belongs to.
//
// Lifetimes, both ways: the command counts the callback; a callback made
// for a command goes when the last count goes (its finish reported first),
// and a script's "delete" of it waits until then. The class is managed, so
// a reference a script kept reads null from then on. A command that goes
// first unlinks the callback, whose natives then act on nothing.

#include <cstdint>

#include "game/characters/human/human_command_action.h"
#include "bindings/scripting/class_descriptors.h"
#include "src/script/vm/script_types.h"

namespace game {

// ManagedInstance comes first: the script context's memory starts with the
// instance. Counted references are always Ref<HumanCommandActionCallback>:
// Release() of this class is the script instance's.
class ScriptActionCallback final : public zrn::ManagedInstance, public HumanCommandActionCallback {
 public:
  static constexpr uint32_t kScriptTag = 0x48434143;  // "HCAC"

  ScriptActionCallback() : zrn::ManagedInstance(InstanceNoClass) {}

  uint32_t NativeKindTag() const override { return kScriptTag; }
  // A script's "delete": now when nothing native counts the callback,
  // else once the last count goes.
  void Release() override;

  void OnFinish(bool canceled) override;
  void OnAnimationEvent(int32_t userValue) override;
  bool CallCancelCondition(int32_t method) override;
  int32_t FindMethod(const char* name) const override;

  // The callback behind a script instance; null for any other instance.
  static ScriptActionCallback* FromScript(zrn::Instance* instance) {
    return instance != nullptr && instance->NativeKindTag() == kScriptTag ? static_cast<ScriptActionCallback*>(instance)
                                                                          : nullptr;
  }

  // A new callback of the script class (which must extend the bound
  // "HumanCommandActionCallback"), its constructors run; null, nothing
  // made, for any other class or without a script context.
  static Ref<HumanCommandActionCallback> Make(zrn::Class& cls);

 private:
  void OnUsedZero() const override;
  // The script instance goes as its class frees it.
  void Destroy();

  bool made_ = false;           // made for a command: it goes with the last count
  bool deleteAsked_ = false;    // a script's "delete" waits for the counts
};

// The factory of the "HumanCommandActionCallbackClass" descriptor, for the
// composition root to install.
const NativeInstanceFactory& ScriptActionCallbackFactory();

}  // namespace game
