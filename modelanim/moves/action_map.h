#pragma once
// Which move each action resolves to in one stance, with the stance's
// turning and leaning values; built once per action-map class and moves
// type and shared through the moves type's cache.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"

class MotionType;

struct ActionMapEntry {
  int32_t move = -1;
  // 1 when the move belongs to the character's gesture moves type.
  int32_t secondary = 0;
};

class ActionMap : public RefCount {
 public:
  ActionMap(const ParamEntryPtr& mapClass, const MotionType& type);

  // The entry of the action of that name (any case); the empty entry, with
  // a report line for a name that is not empty, when there is no such action.
  ActionMapEntry FindAction(const char* actionName) const;
  // The empty entry outside the actions.
  ActionMapEntry GetEntry(int32_t action) const {
    return action >= 0 && action < entries_.Size() ? entries_[action] : ActionMapEntry();
  }
  int32_t EntryCount() const { return entries_.Size(); }
  bool IsFor(const ParamEntry* mapClass, const MotionType* type) const {
    return entry_.GetPointer() == mapClass && type_ == type;
  }

  int32_t upDegree = 0;
  float turnSpeed = 0.0f;
  float limitFast = 0.0f;
  bool useFastMove = false;
  float leanRRot = 0.0f;
  float leanRShift = 0.0f;
  float leanLRot = 0.0f;
  float leanLShift = 0.0f;

 private:
  AutoArray<ActionMapEntry> entries_;
  ParamEntryPtr entry_;
  const MotionType* type_;
};
