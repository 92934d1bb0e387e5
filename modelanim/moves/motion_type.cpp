/*
 * Fills and searches the name tables, the caches and the transition graph of a moves type.
 * LoadNames has to come before SizeGraph, since it sets the move count by which SizeGraph makes
 * one edge list per move; SetEdge then fills the lists and TrimGraph releases their spare room.
 * Action maps and bone masks are made at first request and stay cached.
 */
#include "modelanim/moves/motion_type.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "modelanim/moves/moves_load_waits.h"
#include "modelanim/skeletal/collision_patterns.h"
#include "modelanim/skeleton_link.h"

int32_t MotionType::GetMoveId(const char* name) const {
  if (name == nullptr || name[0] == 0) return -1;
  const int32_t id = moveNames_.GetValueLowerCase(name);
  return id < moveCount_ ? id : -1;
}

const char* MotionType::GetMoveName(int32_t move) const {
  if (move == -1) return "<none>";
  if (move < 0 || move >= moveCount_) return "";
  return moveNames_.GetName(move).CStr();
}

int32_t MotionType::GetActionId(const char* name) const {
  if (name == nullptr || name[0] == 0) return -1;
  const int32_t id = actionNames_.GetValueLowerCase(name);
  return id < actionCount_ ? id : -1;
}

// Maps are matched by the class's address, not its name. A new map sizes itself by the action
// count at that moment, so the actions must be in place before the first request.
Ref<ActionMap> MotionType::GetActionMap(const ParamEntryPtr& mapClass) {
  for (const Ref<ActionMap>& map : actionMaps_) {
    if (map->IsFor(mapClass.GetPointer(), this)) return map;
  }
  Ref<ActionMap> map = new ActionMap(mapClass, *this);
  actionMaps_.Add(map);
  return map;
}

Ref<BlendAnimType> MotionType::GetBlendAnimType(const ParamEntryPtr& entry) {
  for (const Ref<BlendAnimType>& blend : blendTypes_) {
    if (blend->IsFor(entry.GetPointer(), this)) return blend;
  }
  Ref<BlendAnimType> blend = new BlendAnimType(*this, entry);
  blendTypes_.Add(blend);
  return blend;
}

ActionMapEntry MotionType::FindActionByUpDegree(int32_t upDegree, int32_t action) const {
  if (action == -1) return ActionMapEntry();
  for (const Ref<ActionMap>& map : actionMaps_) {
    if (map->upDegree != upDegree) continue;
    const ActionMapEntry entry = map->GetEntry(action);
    // A map of the right degree without a move for the action does not end the search.
    if (entry.move != -1) return entry;
  }
  return ActionMapEntry();
}

void MotionType::SetEdge(int32_t from, int32_t to, MoveEdgeKind kind, float cost, bool ignoreMinPlayTime) {
  // Before SizeGraph the graph is empty, and every edge is refused here. The check on the target
  // also keeps it within the 16 bits it is stored in.
  if (from < 0 || from >= graph_.Size() || to < 0 || to >= moveCount_) return;
  AutoArray<MoveEdge>& edges = graph_[from];
  for (MoveEdge& edge : edges) {
    if (edge.Target() != to) continue;
    edge.kind = kind;
    edge.cost = MoveEdge::CostFromConfig(cost);
    edge.ignoreMinPlayTime = ignoreMinPlayTime ? 1 : 0;
    return;
  }
  MoveEdge edge;
  edge.target = static_cast<uint16_t>(to);
  edge.kind = kind;
  edge.cost = MoveEdge::CostFromConfig(cost);
  edge.ignoreMinPlayTime = ignoreMinPlayTime ? 1 : 0;
  edges.Add(edge);
}

MoveEdge MotionType::FindEdge(int32_t from, int32_t to) const {
  if (from >= 0 && from < graph_.Size()) {
    for (const MoveEdge& edge : graph_[from]) {
      if (edge.Target() == to) return edge;
    }
  }
  return MoveEdge();
}

void MotionType::RemoveEdge(int32_t from, int32_t to) {
  if (from < 0 || from >= graph_.Size()) return;
  AutoArray<MoveEdge>& edges = graph_[from];
  for (int i = 0; i < edges.Size(); ++i) {
    if (edges[i].Target() == to) {
      edges.Delete(i);
      return;
    }
  }
}

int32_t MotionType::FindSimplePredecessor(int32_t move) const {
  for (int32_t from = 0; from < graph_.Size(); ++from) {
    for (const MoveEdge& edge : graph_[from]) {
      if (edge.Target() == move && edge.kind == MoveEdgeKind::Simple) return from;
    }
  }
  return -1;
}

const AutoArray<MoveEdge>& MotionType::Edges(int32_t from) const {
  // One shared empty list gives the returned reference something to refer to for an unknown move.
  static const AutoArray<MoveEdge> kNone;
  return from >= 0 && from < graph_.Size() ? graph_[from] : kNone;
}

void MotionType::ClearActions() {
  actionNames_.Clear();
  actionCount_ = 0;
}

void MotionType::AddAction(const char* name) {
  if (actionCount_ >= kMaxActions) return;
  const int32_t id = actionNames_.AddValue(name);
  // The count follows the id, not the number of calls, so a name that gets an existing id again
  // adds nothing.
  if (id >= actionCount_) actionCount_ = id + 1;
}

void MotionType::LoadNames(const ParamEntryPtr& movesClass, const char* className) {
  const ParamEntryPtr skeletonName = movesClass->FindEntry("skeletonName");
  // Without a plain value under this key, className names the skeleton.
  const RString name = skeletonName && !skeletonName->IsClass() && !skeletonName->IsArray()
                           ? skeletonName->GetValueString()
                           : RString(className);
  GetMovesLoadWaits().RefreshProgress();
  skeleton_ = GetSkeletonBank().New(InternedString(name.CStr()).CStr());
  // The next line dereferences the skeleton, so a null one is replaced with a new, default one.
  if (skeleton_.IsNull()) skeleton_ = new Skeleton();
  LoadCollisionPatterns(*skeleton_, *movesClass);

  movesClass_ = movesClass;

  moveNames_.Clear();
  moveCount_ = 0;
  const ParamEntryPtr states = movesClass->GetEntry("States");
  const int stateCount = states->IsClass() ? states->GetEntryCount() : 0;
  for (int i = 0; i < stateCount; ++i) {
    if (moveCount_ >= kMaxMoves) {
      LstF("%s: more than %d moves, the rest are not read", movesClass->GetContext().CStr(), kMaxMoves);
      break;
    }
    const RString& name = states->GetEntryByIndex(i)->GetName();
    // No name could ever ask for it, nor a save bring it back.
    if (name.IsEmpty()) {
      LstF("%s: a move without a name is not read", states->GetContext().CStr());
      continue;
    }
    const int32_t id = moveNames_.AddValue(name.CStr());
    if (id >= moveCount_) moveCount_ = id + 1;
  }
  moveNames_.Close();

  subclassNames_.Clear();
  const ParamEntryPtr subclasses = movesClass->FindEntry("animationSubclasses");
  if (subclasses && subclasses->IsArray()) {
    const int count = subclasses->GetSize();
    for (int i = 0; i < count; ++i) {
      const IParamArrayValue& item = subclasses->GetItem(i);
      if (item.IsTextValue()) subclassNames_.AddValue(item.GetValue().CStr());
    }
    subclassNames_.Close();
  }

  // The loop covers the first three table rows; the closing row of -1 is not looked up.
  for (int state = 0; state < kInjuryStateCount; ++state) {
    injurySubclass_[state] = subclassNames_.GetValueLowerCase(kMoveInjuryStates[state].name);
  }
  const int light = static_cast<int>(MoveInjuryState::Light);
  const int heavy = static_cast<int>(MoveInjuryState::Heavy);
  // The fallback goes one way: with light at id 1 and heavy absent, heavy becomes 1, while a
  // missing light stays -1.
  if (injurySubclass_[light] != -1 && injurySubclass_[heavy] == -1) {
    injurySubclass_[heavy] = injurySubclass_[light];
  }
}

void MotionType::SizeGraph() {
  // Clearing first drops all earlier edges, so this belongs before the first SetEdge.
  graph_.Clear();
  graph_.Resize(moveCount_);
}

void MotionType::TrimGraph() {
  for (AutoArray<MoveEdge>& edges : graph_) edges.Realloc(edges.Size());
  graph_.Realloc(graph_.Size());
}

// Costs are kept in thousandths: 0.25 becomes 250, while 40.0 would be 40000 and is held at 32767.
// The limits are tested before the cast because converting an out-of-range float to an integer is
// undefined.
int16_t MoveEdge::CostFromConfig(float cost) {
  const float thousandths = cost * 1000.0f;
  // NaN alone differs from itself. Both limit tests below are false for it, so without this line
  // it would reach the cast.
  if (!(thousandths == thousandths)) return 0;
  if (thousandths >= 32767.0f) return 32767;
  if (thousandths <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::nearbyint(thousandths));
}
