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

class ActionContextBase;
// The character; the contexts' own effects are its layer's.
class Man;

// Whoever plays the moves (a character): it performs a context whose move
// completed.
class MovesOwner {
 public:
  virtual ~MovesOwner() = default;
  virtual void PerformContext(ActionContextBase& context) {}
};

class ActionContextBase : public RefCount {
 public:
  static constexpr int32_t kNoActionValue = -1;
  // The action index of a request that named no action (one past the last).
  static constexpr int32_t kNoActionIndex = 143;

  // The move carrying the context became the primary one.
  virtual void OnStart() {}
  virtual void OnAnimHook(int32_t type, const RString& param) {}
  // The request was dropped before it completed.
  virtual void OnCancel() {}
  // The character performs the context once (it keeps `performed`).
  virtual void OnPerform(Man& character) {}
  // A phase of 0 or more replaces the move's own.
  virtual float GetPhase(float currentPhase) { return -1.0f; }
  virtual int32_t GetMoveId() const { return -1; }
  virtual int32_t GetActionIndex() const { return kNoActionIndex; }
  virtual bool GetRequestFlag() const { return false; }
  // The move completed: the owner performs the context.
  virtual void OnFinish(MovesOwner* owner) {
    if (owner != nullptr) owner->PerformContext(*this);
  }
  virtual int32_t GetActionValue() const { return kNoActionValue; }
  virtual bool GetActionFlag() const { return false; }
  // Saved under the key "function".
  virtual int32_t GetFunction() const { return function; }
  // Writes the kind under "type" first, so that the factory can recreate it.
  virtual LSError Serialize(ParamArchive& archive) = 0;

  // Set once the character performed the context: a second perform does
  // nothing.
  bool performed = false;
  // The kind of the context.
  int32_t function = 0;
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
