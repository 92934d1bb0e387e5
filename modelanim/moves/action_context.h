#pragma once
// The action context a move request carries: what the character wants done
// when the move begins, reaches a hook or finishes. The moves only notify
// it; what each kind of context does belongs to the character's actions,
// which install the factory that recreates saved contexts by kind.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ParamArchive;

// Whoever plays the moves (a character); the moves pass it on untouched.
class MovesOwner {
 public:
  virtual ~MovesOwner() = default;
};

class ActionContextBase : public RefCount {
 public:
  static constexpr int32_t kNoActionValue = -1;

  // The move carrying the context became the primary one.
  virtual void OnBegin() {}
  virtual void OnAnimHook(int32_t type, const RString& param) {}
  virtual void OnFinish(MovesOwner* owner) {}
  virtual int32_t GetActionValue() const { return kNoActionValue; }
  virtual bool GetActionFlag() const { return false; }
  // Saved under the key "function".
  virtual int32_t GetFunction() const { return 0; }
  // Writes the kind under "type" first, so that the factory can recreate it.
  virtual LSError Serialize(ParamArchive& archive) = 0;
};

// Recreates a saved context by the kind its class names under "type".
class ActionContextFactory {
 public:
  virtual ~ActionContextFactory() = default;
  // Null for a kind it does not know.
  virtual Ref<ActionContextBase> Create(ParamArchive& archive) = 0;
};

// The installed factory; without one, a saved context is not recreated and
// one report line says so.
Ref<ActionContextBase> CreateActionContext(ParamArchive& archive);
// Returns the previous factory; null restores the stand-in.
ActionContextFactory* InstallActionContextFactory(ActionContextFactory* factory);
