/*
 * Loads a character kind's moves from the configuration: the action names, the transition graph,
 * the listed action maps, and then one record per move. Records are created as their animation
 * files become ready, in a loop that keeps the file server and the progress display running and
 * stops waiting at a time limit. They are stored by move id, which is how the lookups at the end
 * find them.
 */
#include "modelanim/moves/moves_type.h"

#include "banks/fileserver/file_server_start.h"
#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "modelanim/moves/moves_load_waits.h"

namespace {

// Between the steps of a wait the server keeps its progress on screen and
// its files moving.
void KeepAlive() {
  MovesLoadWaits& waits = GetMovesLoadWaits();
  waits.RefreshProgress();
  GFileServerUpdate();
  waits.ResetFrameDuration(0.1f);
}

}  // namespace

// The default clock counts in milliseconds, the unit of kLoadWaitLimitMs; a replacement has to be
// set before Load.
MovesTypeBase::MovesTypeBase(MoveAnimations* animations)
    : animations_(animations != nullptr ? animations : &GetMoveAnimations()),
      clock_([] { return GetPerformanceTime(1000.0); }) {}

bool MovesTypeBase::IsMoveFileReady(MovesTypeBase& type, const ParamEntryPtr& moveClass) {
  const RString file = moveClass->GetEntry("file")->GetValueString();
  // A move without a file has nothing to wait for and passes on the first check.
  if (file.IsEmpty()) return true;
  const bool preload = moveClass->GetEntry("preload")->GetBool();
  // The same call both requests the file and reports whether it is there, so polling simply
  // repeats it.
  return type.Animations().PreloadFile(kFilePriority, NormalizeAnimationName(file.CStr()), preload);
}

void MovesTypeBase::Load(const char* name) {
  name_ = name;
  const ParamEntryPtr movesClass = GlobalConfig().GetEntry(name);

  ClearActions();
  const ParamEntryPtr actions = movesClass->GetEntry("ManActions");
  const int actionCount = actions->IsClass() ? actions->GetEntryCount() : 0;
  for (int i = 0; i < actionCount; ++i) AddAction(actions->GetEntryByIndex(i)->GetName().CStr());

  LoadGraph(movesClass);

  const ParamEntryPtr actionsClass = movesClass->GetEntry("Actions");
  const ParamEntryPtr primaryMaps = movesClass->FindEntry("primaryActionMaps");
  if (primaryMaps && primaryMaps->IsArray()) {
    const int count = primaryMaps->GetSize();
    for (int i = 0; i < count; ++i) {
      GetActionMap(actionsClass->GetEntry(primaryMaps->GetItem(i).GetValue().CStr()));
    }
  }

  // Emptying first drops the records of an earlier load, so the resized slots start out null.
  moves_.Clear();
  moves_.Resize(MoveCount());

  const ParamEntryPtr states = movesClass->GetEntry("States");
  const ParamEntryPtr statesExt = movesClass->FindEntry("StatesExt");
  AutoArray<ParamEntryPtr> moveClasses;
  moveClasses.Resize(MoveCount());
  for (int32_t move = 0; move < MoveCount(); ++move) {
    const char* const moveName = GetMoveName(move);
    ParamEntryPtr extended;
    if (statesExt && statesExt->IsClass()) extended = statesExt->FindEntry(moveName);
    // An entry in StatesExt replaces the one in States for the move's record as a whole, without
    // merging. The graph above was still read from States.
    moveClasses[move] = extended ? extended : states->GetEntry(moveName);
  }
  WaitAndCreateMoves(moveClasses);
}

void MovesTypeBase::WaitAndCreateMoves(const AutoArray<ParamEntryPtr>& moveClasses) {
  const FileCheck ready = GetFileCheck();
  // The first pass starts the reads of every file.
  for (const ParamEntryPtr& moveClass : moveClasses) ready(*this, moveClass);
  GFileServerSubmitAll();

  AutoArray<int32_t> waiting;
  waiting.Reserve(moveClasses.Size(), moveClasses.Size());
  for (int32_t move = 0; move < moveClasses.Size(); ++move) waiting.Add(move);

  // A file that never becomes ready must not hold the start-up for ever:
  // after the limit the rest are built with what is there.
  const double start = clock_();
  while (!waiting.Empty()) {
    KeepAlive();
    // Deleting puts another move at index i, so i advances only when the current one stays.
    for (int i = 0; i < waiting.Size();) {
      const int32_t move = waiting[i];
      if (ready(*this, moveClasses[move])) {
        StoreMove(move, moveClasses[move]);
        waiting.Delete(i);
      } else {
        ++i;
      }
      KeepAlive();
    }
    // Leaves before the server wait when this pass stored the last move.
    if (waiting.Empty()) break;
    GFileServerWaitCurrent(100);
    FreeOnDemandFrame();
    // The time is looked at after a full pass and a wait, so the loop can run somewhat past the
    // limit.
    if (clock_() - start >= kLoadWaitLimitMs) {
      LstF("Moves %s: %d animation files still not ready after %.0f s; their moves are built with what is there",
           name_.CStr(), waiting.Size(), kLoadWaitLimitMs / 1000.0);
      for (const int32_t move : waiting) StoreMove(move, moveClasses[move]);
      waiting.Clear();
    }
  }
}

// Each move comes here once per load, when its file is ready or when time has run out.
void MovesTypeBase::StoreMove(int32_t move, const ParamEntryPtr& moveClass) {
  moves_[move] = CreateMoveInfo(moveClass);
  MoveInfoBase& info = *moves_[move];
  if (!info.animation) return;
  AnimationRT& animation = *info.animation;
  // A static animation is set to not looped whatever the class says, and no difference is
  // reported.
  if (animation.IsStatic()) {
    animation.SetLooped(false);
    return;
  }
  const bool looped = moveClass->GetEntry("looped")->GetBool();
  // A negative value means looping was not decided yet. If an earlier move set 1 and this one says
  // false, the difference is logged and the later move wins.
  if (animation.Looped() >= 0 && (animation.Looped() != 0) != looped) {
    LstF("Warning: looped for animation: %s differs (looped now %d)! MoveName: %s",
         animation.GetName().CStr(), looped ? 1 : 0, GetMoveName(move));
  }
  animation.SetLooped(looped);
}

int32_t MovesTypeBase::GetEquivalentMove(int32_t move) const {
  const MoveInfoBase* const info = GetMoveInfo(move);
  if (info == nullptr) return -1;
  return info->equivalentTo != -1 ? info->equivalentTo : move;
}

const ActionMap* MovesTypeBase::GetMoveActionMap(int32_t move, int32_t animSubclass) const {
  const MoveInfoBase* const info = GetEffectiveInfo(move, animSubclass);
  return info != nullptr ? info->actionMap.Get() : nullptr;
}
