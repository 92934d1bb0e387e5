#pragma once
// A kind of character's moves, read from its moves class: the actions, the
// moves with their records, the action maps and the transition graph. It
// waits for the moves' animation files while it loads, at most a minute.

#include <cstdint>
#include <functional>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/links/tracked_link.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/moves/motion_type.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/moves/move_info.h"

class MovesTypeBase : public RefCount, public RemoveLinks, public MotionType {
 public:
  using FileCheck = bool (*)(MovesTypeBase& type, const ParamEntryPtr& moveClass);
  // Milliseconds of some steady clock.
  using LoadClock = std::function<double()>;
  static constexpr double kLoadWaitLimitMs = 60000.0;
  static constexpr int32_t kFilePriority = 1000;

  // Animations from the program's source unless another is given.
  explicit MovesTypeBase(MoveAnimations* animations = nullptr);

  // Reads the moves class of that name from the configuration root.
  virtual void Load(const char* name);
  virtual FileCheck GetFileCheck() const { return &MovesTypeBase::IsMoveFileReady; }
  virtual Ref<MoveInfoBase> CreateMoveInfo(const ParamEntryPtr& moveClass) {
    return new MoveInfoBase(*this, moveClass);
  }
  // The collision shape of a move's record for kinds that have them; null.
  virtual const RString* CollisionShapeName(const MoveInfoBase& info) const { return nullptr; }

  static bool IsMoveFileReady(MovesTypeBase& type, const ParamEntryPtr& moveClass);

  const RString& GetName() const { return name_; }
  // Null for -1, a move outside the list or one not loaded.
  const MoveInfoBase* GetMoveInfo(int32_t move) const {
    return move >= 0 && move < moves_.Size() ? moves_[move].Get() : nullptr;
  }
  // The record of the move, replaced by its variant for the subclass.
  const MoveInfoBase* GetEffectiveInfo(int32_t move, int32_t animSubclass) const {
    const MoveInfoBase* const info = GetMoveInfo(move);
    return info != nullptr ? &info->Effective(animSubclass) : nullptr;
  }
  // -1 for -1 or a move without record; else its equivalentTo, or itself.
  int32_t GetEquivalentMove(int32_t move) const;
  const ActionMap* GetMoveActionMap(int32_t move, int32_t animSubclass) const;

  MoveAnimations& Animations() const { return *animations_; }
  void SetLoadClock(LoadClock clock) { clock_ = std::move(clock); }

 protected:
  // The name lists and the transitions.
  void LoadGraph(const ParamEntryPtr& movesClass);

 private:
  void WaitAndCreateMoves(const AutoArray<ParamEntryPtr>& moveClasses);
  void StoreMove(int32_t move, const ParamEntryPtr& moveClass);

  RString name_;
  AutoArray<Ref<MoveInfoBase>> moves_;
  MoveAnimations* animations_;
  LoadClock clock_;
};
