#pragma once
// The two kinds of a character's moves: those of the full-body layer, which
// also know the character's gesture moves and where each move action of the
// character code lies in their action list, and those of the gesture layer;
// with the program-wide banks that share them (and the plain moves of other
// animated entities) between types without keeping them alive.

#include <array>
#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/links/tracked_link.h"
#include "core/ref_count.h"
#include "game/characters/man/man_actions.h"
#include "game/characters/moves/move_info_man.h"
#include "modelanim/moves/moves_type.h"

class MovesTypeGestureMan final : public MovesTypeBase {
 public:
  explicit MovesTypeGestureMan(MoveAnimations* animations = nullptr) : MovesTypeBase(animations) {}

  Ref<MoveInfoBase> CreateMoveInfo(const ParamEntryPtr& moveClass) override {
    return new MoveInfoGestureMan(*this, moveClass);
  }
  const MoveInfoGestureMan* GetGestureMoveInfo(int32_t move) const {
    return static_cast<const MoveInfoGestureMan*>(GetMoveInfo(move));
  }
};

class MovesTypeMan final : public MovesTypeBase {
 public:
  explicit MovesTypeMan(MoveAnimations* animations = nullptr);
  ~MovesTypeMan() override;

  // The gesture moves first, then the moves, then the action indices.
  void Load(const char* name) override;
  FileCheck GetFileCheck() const override { return &MoveInfoMan::Preload; }
  Ref<MoveInfoBase> CreateMoveInfo(const ParamEntryPtr& moveClass) override {
    return new MoveInfoMan(*this, moveClass);
  }
  const RString* CollisionShapeName(const MoveInfoBase& info) const override;
  // A move of this layer, or with `gesture` of the gesture layer (-1 without
  // gestures); -1 for an empty name.
  int32_t NewMoveId(bool gesture, const char* name) const override;

  const MoveInfoMan* GetManMoveInfo(int32_t move) const {
    return static_cast<const MoveInfoMan*>(GetMoveInfo(move));
  }
  // The action's place in this moves' action list, -1 when they lack it.
  int32_t ActionIndex(ManAction action) const;
  const Ref<MovesTypeGestureMan>& Gestures() const { return gestures_; }
  // The animation subclass an item's "animClass" names, without regard to
  // case; -1 for an empty name or one the moves do not list.
  int32_t AnimationSubclassIndex(const char* name) const;

 private:
  std::array<int32_t, kManActionCount> actionIndex_;
  Ref<MovesTypeGestureMan> gestures_;
};

// Moves types by moves class name, without regard to case; a new name
// creates and loads its moves type.
template <class Type>
class MovesTypeBankOf {
 public:
  Ref<Type> Get(const char* name);
  // The living moves type of the name, null when none.
  Type* Find(const char* name) const;
  int32_t Places() const { return links_.Size(); }
  // The animations new moves types read with; the program's when null.
  void SetAnimations(MoveAnimations* animations) { animations_ = animations; }
  // Forgets every moves type (at shutdown); living ones stay with their users.
  void Clear() { links_.Clear(); }

 private:
  AutoArray<TrackedLink<Type>> links_;
  MoveAnimations* animations_ = nullptr;
};

using MovesTypeManBank = MovesTypeBankOf<MovesTypeMan>;
using MovesTypeGestureManBank = MovesTypeBankOf<MovesTypeGestureMan>;
// Plain moves, for entities that are no characters (birds).
using MovesTypeBank = MovesTypeBankOf<MovesTypeBase>;
MovesTypeManBank& TheMovesTypeManBank();
MovesTypeGestureManBank& TheMovesTypeGestureManBank();
MovesTypeBank& TheMovesTypeBank();
