/*
 * Resolves the actions of a moves type to moves once, when the map is built, so that a later
 * lookup is an index into an array. Action ids are the array positions, and FindAction turns a
 * name into such an id before it reads the entry.
 */
#include "modelanim/moves/action_map.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "modelanim/moves/motion_type.h"

namespace {

// A missing member, a class or an array counts as 0, which makes the lean values optional.
float MapFloat(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && !found->IsClass() && !found->IsArray() ? found->GetFloat() : 0.0f;
}

ActionMapEntry ReadEntry(const ParamEntry& entry, const MotionType& type) {
  ActionMapEntry result;
  if (entry.IsArray()) {
    if (entry.GetSize() < 2) return result;
    const RString move = entry.GetItem(0).GetValue();
    const RString tag = entry.GetItem(1).GetValue();
    // Any tag but "primary", whatever its case, means secondary: the pair "wave", "gesture" gives
    // 1 and asks NewMoveId for a move that is not primary.
    result.secondary = StrICmp(tag.CStr(), "primary") == 0 ? 0 : 1;
    result.move = type.NewMoveId(result.secondary != 0, move.CStr());
    return result;
  }
  if (entry.IsClass() || entry.IsError()) return result;
  result.move = type.GetMoveId(entry.GetValueString().CStr());
  return result;
}

}  // namespace

ActionMap::ActionMap(const ParamEntryPtr& mapClass, const MotionType& type)
    : entry_(mapClass), type_(&type) {
  // A missing class was reported where it was looked up.
  if (!mapClass || !mapClass->IsClass()) return;
  const ParamEntry& map = *mapClass;
  turnSpeed = map.GetEntry("turnSpeed")->GetFloat();
  upDegree = map.GetEntry("upDegree")->GetInt();
  limitFast = map.GetEntry("limitFast")->GetFloat();
  useFastMove = map.GetEntry("useFastMove")->GetBool();
  leanRRot = MapFloat(map, "leanRRot");
  leanRShift = MapFloat(map, "leanRShift");
  leanLRot = MapFloat(map, "leanLRot");
  leanLShift = MapFloat(map, "leanLShift");

  const int32_t actions = type.ActionCount();
  entries_.Reserve(actions, actions);
  // Each action adds an entry, even an empty one, so position and action id agree. An action added
  // to the type later falls outside this map and gets the empty entry.
  for (int32_t action = 0; action < actions; ++action) {
    const ParamEntryPtr member = map.GetEntry(type.ActionName(action));
    entries_.Add(ReadEntry(*member, type));
  }
}

ActionMapEntry ActionMap::FindAction(const char* actionName) const {
  const int32_t action = type_->GetActionId(actionName);
  if (action < 0) {
    if (actionName != nullptr && actionName[0] != 0) {
      LstF("Bad action name %s - not found in %s", actionName, entry_->GetName().CStr());
    }
    return ActionMapEntry();
  }
  return GetEntry(action);
}
