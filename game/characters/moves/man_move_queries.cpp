// The one way every character operation asks about its current moves: the
// dominant-move tests, blended values and weight sets, move values and
// action lookups.

#include <algorithm>

#include "core/diagnostics.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/animation_rt.h"

namespace {

// From this weight on the primary move counts as the whole blend, and the partner's remaining
// share, at most about 0.000001, is dropped.
constexpr float kMoveQueryBlendOne = 0.999999f;

// A variant for the subclass replaces the base record; without one the base record answers. Null
// means there is no moves type or no record for the move, and callers have to expect it.
const MoveInfoMan* ResolveManRecord(const MovesTypeMan* type, int32_t move, int32_t subclass) {
  if (type == nullptr) return nullptr;
  const MoveInfoMan* const info = type->GetManMoveInfo(move);
  if (info == nullptr) return nullptr;
  if (const MoveInfoMan* const variant = info->SubclassInfo(subclass)) return variant;
  return info;
}

}  // namespace

const MoveInfoMan* Man::ResolvedMove(int32_t move) const {
  return ResolveManRecord(Type().moveType.Get(), move, movesLayer.AnimSubclass());
}

const MoveInfoGestureMan* Man::GestureMove(int32_t move) const {
  const MovesTypeGestureMan* const type = Type().gestureType.Get();
  return type != nullptr ? type->GetGestureMoveInfo(move) : nullptr;
}

// Both halves are needed: the weight says the layer is blended in, and the type check lets
// PrepareMovesAnimation dereference gestureType after this test.
bool Man::GestureLayerActive(const ManVisualState& state) const {
  return state.gestureWeight > 0.0f && Type().gestureType;
}

// Either move of a running blend can forbid the missile, however small its share above the cutoff.
// A move without a record forbids nothing, so with no records at all the answer is true.
bool Man::CanFireMissile(const ManVisualState& state) const {
  const MoveState& moves = state.movesState;
  const MoveInfoMan* const current = ResolvedMove(moves.primary.move);
  if (current != nullptr && !current->enableMissile) return false;
  if (moves.primaryFactor < kMoveQueryBlendOne) {
    const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move);
    if (partner != nullptr && !partner->enableMissile) return false;
  }
  return true;
}

int32_t Man::GetEnableOptics(const ManVisualState& state) const {
  const MoveState& moves = state.movesState;
  // Starts with all bits set so that the first AND takes over a move's flags unchanged. With
  // primary 3 and partner 1 the moves leave 3 & 1 = 1; an active gesture with 2 then widens that
  // to 3.
  int32_t allowed = ~0;
  if (const MoveInfoMan* const current = ResolvedMove(moves.primary.move)) allowed &= current->enableOptics;
  if (moves.primaryFactor < kMoveQueryBlendOne) {
    if (const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move)) allowed &= partner->enableOptics;
  }
  // With no move resolved the mask is still all ones, which must not pass for permission. This has
  // to come before the gesture's OR, which may add bits to an empty mask.
  if (allowed == ~0) allowed = 0;
  if (GestureLayerActive(state)) {
    if (const MoveInfoGestureMan* const gesture = GestureMove(DominantMove(state.gesturesState))) {
      allowed |= gesture->enableOptics;
    }
  }
  return allowed;
}

// Each move is asked at its own phase, then the two answers are mixed by the primary's weight.
// With weight 0.75, a primary value of 2 and a partner value of 4, the result is 0.25 * 4 + 0.75 *
// 2 = 2.5.
float Man::BlendMoveValue(const ManVisualState& state, MoveValueAccessor accessor, float fallback) const {
  const MoveState& moves = state.movesState;
  const MoveInfoMan* const current = ResolvedMove(moves.primary.move);
  const float c = current != nullptr ? accessor(*current, moves.primary.time) : fallback;
  const float b = moves.primaryFactor;
  if (b >= kMoveQueryBlendOne) return c;
  const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move);
  // The fallback stands in for a missing record at that side's full weight, so the two weights
  // still add up to one.
  const float a = partner != nullptr ? accessor(*partner, moves.secondary.time) : fallback;
  return (1.0f - b) * a + b * c;
}

// The same blend as BlendMoveValue for a plain member, which does not depend on the phase.
float Man::BlendMoveMember(const ManVisualState& state, float MoveInfoMan::*member, float fallback) const {
  const MoveState& moves = state.movesState;
  const MoveInfoMan* const current = ResolvedMove(moves.primary.move);
  const float c = current != nullptr ? current->*member : fallback;
  const float b = moves.primaryFactor;
  if (b >= kMoveQueryBlendOne) return c;
  const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move);
  const float a = partner != nullptr ? partner->*member : fallback;
  return (1.0f - b) * a + b * c;
}

namespace {

// Null for a record that names no set, which BlendRecordSets treats as a side without weights.
const BlendAnimSelections* SelectionsOf(const Ref<BlendAnimType>& set) { return set ? &set->selections : nullptr; }

// The two records' sets blended by the current move's weight f.
template <class Record>
const BlendAnimSelections* BlendRecordSets(const Record* current, const Record* partner,
                                           const Ref<BlendAnimType>* currentSet, const Ref<BlendAnimType>* partnerSet,
                                           float f, BlendAnimSelections& output) {
  if (f < kMoveQueryBlendOne) {
    const BlendAnimSelections* const a = currentSet != nullptr ? SelectionsOf(*currentSet) : nullptr;
    const BlendAnimSelections* const b = partnerSet != nullptr ? SelectionsOf(*partnerSet) : nullptr;
    // Two moves that share one set need no mixing, so the shared set is returned directly. When
    // both sides are null, the caller's output comes back untouched.
    if (a == b) return a != nullptr ? a : &output;
    // A side without a set adds nothing and the other is not scaled up to make up for it: at f =
    // 0.25 with no partner set the result holds a quarter of the current weights, so the set fades
    // in with the move.
    if (a != nullptr) AddWeighted(output, *a, f);
    if (b != nullptr) AddWeighted(output, *b, 1.0f - f);
    return &output;
  }
  // currentSet is null exactly when current is, so this test has to come before the dereference
  // below. That last return can itself be null, when the record has no set.
  if (current == nullptr) return &output;
  return SelectionsOf(*currentSet);
}

}  // namespace

// The result points either at a set owned by a move record or at output, so output must outlive
// its use and the result must not be modified. Pass output in empty: the weights are added to what
// it holds, and it is also the answer when there are no sets.
const BlendAnimSelections* Man::BlendWeightSet(const ManVisualState& state, BlendSetMember set,
                                               BlendAnimSelections& output) const {
  const MoveState& moves = state.movesState;
  const MoveInfoMan* const current = ResolvedMove(moves.primary.move);
  const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move);
  // The member's address is taken only on a record that exists; a missing one passes a null set
  // pointer along.
  return BlendRecordSets(current, partner, current != nullptr ? &(current->*set) : nullptr,
                         partner != nullptr ? &(partner->*set) : nullptr, moves.primaryFactor, output);
}

const BlendAnimSelections* Man::GetAimingWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::aimingBlend, output);
}
const BlendAnimSelections* Man::GetAimingBodyWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::aimingBodyBlend, output);
}
const BlendAnimSelections* Man::GetLeaningWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::leaningBlend, output);
}
const BlendAnimSelections* Man::GetLegsWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::legsBlend, output);
}
const BlendAnimSelections* Man::GetHeadWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::headBlend, output);
}
const BlendAnimSelections* Man::GetShakeHandsWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::shakeHandsBlend, output);
}
const BlendAnimSelections* Man::GetShakeBodyWeights(const ManVisualState& state, BlendAnimSelections& output) const {
  return BlendWeightSet(state, &MoveInfoMan::shakeBodyBlend, output);
}

// The mask follows the gesture layer's own blend between its two moves. Null means no gesture type
// or a current gesture without a mask, and PrepareMovesAnimation then leaves the gestures out.
const BlendAnimSelections* Man::GetGestureMask(const ManVisualState& state, BlendAnimSelections& output) const {
  if (!Type().gestureType) return nullptr;
  const MoveState& moves = state.gesturesState;
  const MoveInfoGestureMan* const current = GestureMove(moves.primary.move);
  const MoveInfoGestureMan* const partner = GestureMove(moves.secondary.move);
  return BlendRecordSets(current, partner, current != nullptr ? &current->mask : nullptr,
                         partner != nullptr ? &partner->mask : nullptr, moves.primaryFactor, output);
}

void Man::ApplyPrimaryAnimation(const ManVisualState& state, AnimationBlendLists& animation) const {
  const MoveState& moves = state.movesState;
  const auto apply = [&](const MovePlayback& playback, float weight) {
    const MoveInfoMan* const info = ResolvedMove(playback.move);
    if (info == nullptr || !info->animation) return;
    // An animation whose Looped() is 1 is sampled at phase 0 whatever the playback time; others
    // use the time as their phase.
    const float phase = info->animation->Looped() == 1 ? 0.0f : playback.time;
    info->animation->AddBlend(animation, phase, weight, nullptr, 1.0f, nullptr);
  };
  const float f = moves.primaryFactor;
  // The two tests overlap in the middle of a blend, where both moves are added with weights that
  // sum to one, such as 0.3 and 0.7. Near either end only the move that carries the weight is
  // added.
  if (f > kMoveWeightZero) apply(moves.primary, f);
  if (f < kMoveQueryBlendOne) apply(moves.secondary, 1.0f - f);
}

void Man::PrepareMovesAnimation(const ManVisualState& state, AnimationBlendLists& animation) const {
  const ManType& type = Type();
  // The moves go in first at full weight and without a mask; the gestures follow with their own
  // weight, limited to the mask's selections.
  if (type.moveType) movesLayer.AddBlends(state.movesState, animation, *type.moveType, 1.0f, nullptr);
  if (!GestureLayerActive(state)) return;
  // GetGestureMask may return a pointer to this buffer, so it has to live until AddBlends has run.
  BlendAnimSelections local;
  local.Reserve(256, 256);
  const BlendAnimSelections* const mask = GetGestureMask(state, local);
  // An empty mask selects nothing, so the gesture layer is skipped just as it is for a null one.
  if (mask == nullptr || mask->Size() == 0) return;
  gesturesLayer.AddBlends(state.gesturesState, animation, *type.gestureType, state.gestureWeight, mask);
}

float Man::GetTimeInMove() const {
  const MoveState& moves = ManState().movesState;
  // Here exactly one half picks the partner.
  const MovePlayback& playback = moves.primaryFactor > 0.5f ? moves.primary : moves.secondary;
  const MoveInfoMan* const info = ResolvedMove(playback.move);
  if (info == nullptr || !info->animation) return 0.0f;
  // Speed is phase per unit of time, so dividing the phase by it gives the time played: phase 0.25
  // at speed 0.5 is 0.5. A speed of zero or less has no such time and answers 0.
  const float speed = info->GetSpeed();
  return speed > 0.0f ? playback.time / speed : 0.0f;
}

// Reads the primary move whatever its weight, while GetTimeInMove picks the dominant one, so
// during a blend the two can speak of different moves. Phase 0.25 at speed 0.5 leaves 0.75 / 0.5 =
// 1.5.
float Man::GetTimeLeftInMove() const {
  const MovePlayback& playback = ManState().movesState.primary;
  const MoveInfoMan* const info = ResolvedMove(playback.move);
  if (info == nullptr) return 0.0f;
  const float speed = info->GetSpeed();
  // The lower bound on the speed keeps a standing move from dividing by zero; such a move has no
  // time left.
  return speed < 0.000001f ? 0.0f : (1.0f - playback.time) / speed;
}

void Man::GetMoveSpeedRange(float (&range)[4]) const {
  // Cleared first, so an unresolved move answers four zeros. Otherwise the order is lowest and
  // highest along z, then lowest and highest along x.
  range[0] = range[1] = range[2] = range[3] = 0.0f;
  const MoveInfoMan* const info = ResolvedMove(ManState().movesState.primary.move);
  if (info == nullptr) return;
  const auto forward = info->GetSpeedRangeZ();
  const auto side = info->GetSpeedRangeX();
  range[0] = forward.first;
  range[1] = forward.second;
  range[2] = side.first;
  range[3] = side.second;
}

const char* Man::GetCurrentMoveName() const {
  const int32_t move = ManState().movesState.primary.move;
  const MovesTypeMan* const type = Type().moveType.Get();
  // An unset move or a missing type gives an empty string, not null, so the result can be used as
  // text without a check.
  return move < 0 || type == nullptr ? "" : type->GetMoveName(move);
}

// A missing type or a name without a record gives 1, so a caller that multiplies or divides by the
// speed is left with its own value.
float Man::GetMoveSpeedByName(const char* name) const {
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return 1.0f;
  const MoveInfoMan* const info = ResolvedMove(type->GetMoveId(name));
  return info != nullptr ? info->GetSpeed() : 1.0f;
}

const char* Man::GetWantedMoveName() const {
  const MovesTypeMan* const type = Type().moveType.Get();
  const int32_t queued = movesLayer.GetLastQueuedMove();
  // The last queued move wins over the one now playing; -1 from the layer means that nothing is
  // queued.
  const int32_t move = queued != -1 ? queued : ManState().movesState.primary.move;
  return move < 0 || type == nullptr ? "" : type->GetMoveName(move);
}

// The degree comes from the current move's action map; the layer's default covers both a move
// without a map and no move at all.
int32_t Man::CurrentUpDegree() const {
  const MoveInfoMan* const info = ResolvedMove(ManState().movesState.primary.move);
  if (info != nullptr && info->actionMap) return info->actionMap->upDegree;
  return movesLayer.DefaultUpDegree();
}

// Maps the up degrees to three steps, about a third, two thirds and one. Swimming counts with the
// lying postures and Weapon with the crouched ones; an unlisted value gives the full factor.
float Man::PostureFactorOf(int32_t upDegree) {
  switch (static_cast<UpDegree>(upDegree)) {
    case UpDegree::BinocLying:
    case UpDegree::LyingNoWeapon:
    case UpDegree::Lying:
    case UpDegree::HandGunLying:
    case UpDegree::Swimming:
      return 0.3333f;
    case UpDegree::Weapon:
    case UpDegree::Crouch:
    case UpDegree::HandGunCrouch:
      return 0.66667f;
    default:
      return 1.0f;
  }
}

float Man::GetPostureFactor() const { return PostureFactorOf(CurrentUpDegree()); }

// Groups the degrees differently from PostureFactorOf: Weapon and Swimming fall to 0 here,
// together with the standing ones.
int32_t Man::SightPosture() const {
  switch (static_cast<UpDegree>(CurrentUpDegree())) {
    case UpDegree::Crouch:
    case UpDegree::HandGunCrouch:
      return 1;
    case UpDegree::BinocLying:
    case UpDegree::LyingNoWeapon:
    case UpDegree::Lying:
    case UpDegree::HandGunLying:
      return 2;
    default:
      return 0;
  }
}

void Man::GetMoveBounds(float (&bounds)[6], int32_t move) const {
  // -1 asks for the current move. The model's box is used only when the move has no record; a
  // record without capsules answers with the default corners from GetCollisionBounds.
  const int32_t index = move == -1 ? ManState().movesState.primary.move : move;
  Vector3 low;
  Vector3 high;
  if (const MoveInfoMan* const info = ResolvedMove(index)) {
    const auto box = info->GetCollisionBounds();
    low = box.first;
    high = box.second;
  } else if (const LODShape* const model = GetShape()) {
    low = model->minMax[0];
    high = model->minMax[1];
  }
  bounds[0] = low.x;
  bounds[1] = low.y;
  bounds[2] = low.z;
  bounds[3] = high.x;
  bounds[4] = high.y;
  bounds[5] = high.z;
}

// The first context found wins, searched from the playing move to the pending finish request and
// then along the queued path in its order. The pointer is borrowed and lasts only while its
// request or playback holds it.
ActionContextBase* Man::GetCurrentActionContext() const {
  if (ActionContextBase* const context = ManState().movesState.primary.context.Get()) return context;
  if (ActionContextBase* const pending = movesLayer.PendingFinishRequest().context.Get()) return pending;
  for (const MoveRequest& request : movesLayer.GetPath()) {
    if (request.context) return request.context.Get();
  }
  return nullptr;
}

ActionMapEntry Man::GetActionMapEntry(const ActionMap& map, ManAction action) const {
  const MovesTypeMan* const type = Type().moveType.Get();
  // The index belongs to the moves type, so without a type, or for an action the type has no index
  // for, the answer is a default entry and the map is not read.
  const int32_t index = type != nullptr ? type->ActionIndex(action) : -1;
  return index == -1 ? ActionMapEntry() : map.GetEntry(index);
}

ActionMapEntry Man::GetActionEntry(ManAction action) const {
  const MoveInfoMan* const info = ResolvedMove(ManState().movesState.primary.move);
  if (info != nullptr && info->actionMap) return GetActionMapEntry(*info->actionMap, action);
  // Without an action map of its own the move cannot answer, so the type is asked for the map of
  // the layer's default up degree.
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return ActionMapEntry();
  return type->FindActionByUpDegree(movesLayer.DefaultUpDegree(), type->ActionIndex(action));
}

ActionMapEntry Man::GetActionEntryByName(const char* name) const {
  const MoveInfoMan* const info = ResolvedMove(ManState().movesState.primary.move);
  if (info != nullptr && info->actionMap) return info->actionMap->FindAction(name);
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return ActionMapEntry();
  return type->FindActionByUpDegree(movesLayer.DefaultUpDegree(), type->GetActionId(name));
}

// Only entries of the primary layer, marked by secondary 0, carry a move id that is valid here;
// others are logged and give -1.
int32_t Man::PrimaryMoveOf(const ActionMapEntry& entry) {
  if (entry.secondary != 0) {
    ErrF("%s", "Secondary layer not supported here");
    return -1;
  }
  return entry.move;
}

// A man without an AI unit stands; one with a unit takes the combat or the unarmed degree by
// whether he holds something.
int32_t Man::GetDefaultUpperBodyPosition() const {
  if (AIUnit() == nullptr) return static_cast<int32_t>(UpDegree::Stand);
  return GetEntityInHands() != nullptr ? static_cast<int32_t>(UpDegree::Combat)
                                       : static_cast<int32_t>(UpDegree::NoWeapon);
}

int32_t Man::GetDefaultMove() const {
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return -1;
  return type->FindActionByUpDegree(GetDefaultUpperBodyPosition(), type->ActionIndex(ManAction::Default)).move;
}

// Acts only on a living man whose primary slot is empty, since Reset replaces the playback state.
// A type without a default move leaves the state as it was.
void Man::PlayDefaultMoveWhenNone() {
  const MovesTypeMan* const type = Type().moveType.Get();
  MoveState& moves = ManState().movesState;
  if (type == nullptr || moves.primary.move != -1 || IsDead()) return;
  const int32_t fallback = GetDefaultMove();
  if (fallback >= 0) movesLayer.Reset(moves, *type, MoveRequest(fallback));
}

Vector3 Man::GetActionMoveStep(const char* name) const {
  const ActionMapEntry entry = GetActionEntryByName(name);
  // A secondary entry's move id belongs to another layer, so it must not be looked up among the
  // primary moves.
  if (entry.move == -1 || entry.secondary != 0) return Vector3();
  const MoveInfoMan* const info = ResolvedMove(entry.move);
  if (info == nullptr || !info->animation) return Vector3();
  return info->animation->Step();
}
