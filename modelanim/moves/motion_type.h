#pragma once
// The names, caches and transition graph of a kind of character's moves:
// action and move names with their ids, the shared action maps and bone
// masks, the skeleton the moves animate, the injury subclasses and the
// transitions between moves with the cheapest-path search over them.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/dyn_enum.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/moves/action_map.h"
#include "modelanim/moves/blend_anim_type.h"
#include "modelanim/moves/move_edge.h"
#include "modelanim/moves/move_request.h"
#include "modelanim/skeletal/skeleton.h"

class MoveInfoBase;

enum class MoveInjuryState : int32_t { None = 0, Light = 1, Heavy = 2 };

// The names of the injury states, as the animation subclasses carry them.
struct MoveInjuryStateName {
  int32_t value;
  const char* name;
};
inline constexpr MoveInjuryStateName kMoveInjuryStates[] = {
    {0, "*none*"}, {1, "injuredlight"}, {2, "injuredheavy"}, {-1, ""}};

class MotionType {
 public:
  static constexpr int32_t kInjuryStateCount = 3;
  // Move ids are held in 16 bits by the transitions.
  static constexpr int32_t kMaxMoves = 65535;
  static constexpr int32_t kMaxActions = 65535;

  MotionType() = default;
  MotionType(const MotionType&) = delete;
  MotionType& operator=(const MotionType&) = delete;
  virtual ~MotionType() = default;

  // A move of another layer (the gestures): -1 in a plain moves type.
  virtual int32_t NewMoveId(bool notPrimary, const char* name) const { return -1; }

  // -1 for an empty name or one that is no move.
  int32_t GetMoveId(const char* name) const;
  // "<none>" for -1, the empty text outside the moves.
  const char* GetMoveName(int32_t move) const;
  int32_t MoveCount() const { return moveCount_; }
  int32_t GetActionId(const char* name) const;
  int32_t ActionCount() const { return actionCount_; }
  const char* ActionName(int32_t action) const { return actionNames_.GetName(action).CStr(); }
  const DynEnum& AnimationSubclasses() const { return subclassNames_; }
  int32_t InjurySubclass(MoveInjuryState state) const { return injurySubclass_[static_cast<int>(state)]; }

  // The cached map of the class, else a new one joins the cache.
  Ref<ActionMap> GetActionMap(const ParamEntryPtr& mapClass);
  Ref<BlendAnimType> GetBlendAnimType(const ParamEntryPtr& entry);
  // The first map, in creation order, of that up degree with a move for the
  // action.
  ActionMapEntry FindActionByUpDegree(int32_t upDegree, int32_t action) const;
  const Ref<ActionMap>& NoActions() const { return noActions_; }
  void SetNoActions(Ref<ActionMap> map) { noActions_ = std::move(map); }
  const Ref<Skeleton>& GetSkeleton() const { return skeleton_; }
  const ParamEntryPtr& MovesClass() const { return movesClass_; }

  // Transitions: one to a target at most; a second overwrites the first.
  void SetEdge(int32_t from, int32_t to, MoveEdgeKind kind, float cost, bool ignoreMinPlayTime);
  // The empty transition when there is none.
  MoveEdge FindEdge(int32_t from, int32_t to) const;
  void RemoveEdge(int32_t from, int32_t to);
  // The first move with a simple transition to the move, -1 when none.
  int32_t FindSimplePredecessor(int32_t move) const;
  const AutoArray<MoveEdge>& Edges(int32_t from) const;

  // The cheapest chain from the start to the wanted move, the wanted
  // request last; the request's context ends up in the path or is released.
  bool FindPath(MovePath& path, int32_t start, MoveRequest wanted) const;

 protected:
  // The graph's name lists and skeleton, from the moves class.
  void LoadNames(const ParamEntryPtr& movesClass, const char* className);
  void ClearActions();
  void AddAction(const char* name);
  void SizeGraph();
  void TrimGraph();

  AutoArray<Ref<ActionMap>> actionMaps_;
  AutoArray<Ref<BlendAnimType>> blendTypes_;

 private:
  DynEnum actionNames_;
  int32_t actionCount_ = 0;
  DynEnum moveNames_;
  int32_t moveCount_ = 0;
  DynEnum subclassNames_;
  AutoArray<AutoArray<MoveEdge>> graph_;
  Ref<Skeleton> skeleton_;
  Ref<ActionMap> noActions_;
  ParamEntryPtr movesClass_;
  int32_t injurySubclass_[kInjuryStateCount] = {-1, -1, -1};
};
