/*
 * Loads a character's moves together with the gesture moves they name, and shares loaded moves
 * types by name. A bank's Get first looks for a living type, else creates one, loads it and
 * remembers it through a tracked link, so the caller's reference is what keeps it alive.
 * MovesTypeMan::Load itself goes through the gesture bank, so characters with the same gestures
 * share one gesture type.
 */
#include "game/characters/moves/moves_type_man.h"

#include <strings.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "config/param_entry.h"

// Until Load has run, every action answers -1, the same as an action the moves lack.
MovesTypeMan::MovesTypeMan(MoveAnimations* animations) : MovesTypeBase(animations) { actionIndex_.fill(-1); }

MovesTypeMan::~MovesTypeMan() { gestures_.Free(); }

void MovesTypeMan::Load(const char* name) {
  // A missing class is reported once, by the base's load.
  const ParamEntryPtr movesClass = GlobalConfig().FindEntry(name);
  if (movesClass && movesClass->IsClass()) {
    // Only a plain value names a gesture type; without one gestures_ stays as it was, and
    // NewMoveId answers -1 for gestures while it is null.
    if (const ParamEntryPtr gestures = movesClass->FindEntry("gestures"); gestures && !gestures->IsClass()) {
      gestures_ = TheMovesTypeGestureManBank().Get(gestures->GetValueString().CStr());
    }
  }
  MovesTypeBase::Load(name);
  const EnumNameRow* const names = ManActionNames();
  // Must follow the base's load, which supplies the action list searched here. Row n of the names
  // has to belong to the ManAction of value n, since ActionIndex looks up by that value.
  for (int32_t action = 0; action < kManActionCount; ++action) actionIndex_[action] = GetActionId(names[action].name);
}

const RString* MovesTypeMan::CollisionShapeName(const MoveInfoBase& info) const {
  const RString& name = static_cast<const MoveInfoMan&>(info).GetCollisionName();
  return name.IsEmpty() ? nullptr : &name;
}

int32_t MovesTypeMan::NewMoveId(bool gesture, const char* name) const {
  if (!gesture) return GetMoveId(name);
  return gestures_ ? gestures_->GetMoveId(name) : -1;
}

int32_t MovesTypeMan::ActionIndex(ManAction action) const {
  const int32_t index = static_cast<int32_t>(action);
  return index >= 0 && index < kManActionCount ? actionIndex_[index] : -1;
}

int32_t MovesTypeMan::AnimationSubclassIndex(const char* name) const {
  if (name == nullptr || *name == '\0') return -1;
  return AnimationSubclasses().GetValueLowerCase(name);
}

template <class Type>
Type* MovesTypeBankOf<Type>::Find(const char* name) const {
  for (const TrackedLink<Type>& link : links_) {
    Type* const type = link.Get();
    // A link whose type has died reads as null and is passed over.
    if (type != nullptr && strcasecmp(type->GetName().CStr(), name) == 0) return type;
  }
  return nullptr;
}

template <class Type>
Ref<Type> MovesTypeBankOf<Type>::Get(const char* name) {
  if (Type* const found = Find(name)) return Ref<Type>(found);
  Ref<Type> made = new Type(animations_);
  made->Load(name);
  bool placed = false;
  // Places of dead types are taken again before the list grows.
  for (TrackedLink<Type>& link : links_) {
    if (link.Get() == nullptr) {
      link = made.Get();
      placed = true;
      break;
    }
  }
  if (!placed) links_.Add(TrackedLink<Type>(made.Get()));
  return made;
}

// The bank's members are defined in this source file, so each type used elsewhere needs its
// instantiation here.
template class MovesTypeBankOf<MovesTypeMan>;
template class MovesTypeBankOf<MovesTypeGestureMan>;
template class MovesTypeBankOf<MovesTypeBase>;

MovesTypeManBank& TheMovesTypeManBank() {
  static MovesTypeManBank bank;
  return bank;
}

MovesTypeGestureManBank& TheMovesTypeGestureManBank() {
  static MovesTypeGestureManBank bank;
  return bank;
}

MovesTypeBank& TheMovesTypeBank() {
  static MovesTypeBank bank;
  return bank;
}
