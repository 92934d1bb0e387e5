/*
 * Fills move records from their config classes and answers questions about collision, speed,
 * leaning and variants from them. The constructor reads the base record, then makes a copy for
 * each animation subclass and lets Load overwrite what that subclass changes. Capsule sets come
 * from the shared bank, so moves that name the same model share one. Preload can be asked
 * beforehand whether the files a record needs are there.
 */
#include "game/characters/moves/move_info_man.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "modelanim/moves/moves_type.h"

namespace move_info_man {
namespace {

// For entries that a move class has to have, as the result is dereferenced at once; OptionalScalar
// serves those that may be absent.
bool IntFlag(const ParamEntry& owner, const char* name) { return owner.GetEntry(name)->GetInt() != 0; }

float RequiredFloat(const ParamEntry& owner, const char* name) { return owner.GetEntry(name)->GetFloat(); }

// A class or an array under the name counts as absent, so callers can read a number or text from
// any non-null result.
ParamEntryPtr OptionalScalar(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  if (found && (found->IsClass() || found->IsArray())) return ParamEntryPtr();
  return found;
}

// Case is ignored, and a missing or unknown text means standing.
MoveBodyPosition BodyPositionOf(const ParamEntry& move) {
  const ParamEntryPtr found = OptionalScalar(move, "bodyPosition");
  if (!found) return MoveBodyPosition::Stand;
  const RString text = found->GetValueString();
  if (strcasecmp(text.CStr(), "down") == 0) return MoveBodyPosition::Down;
  if (strcasecmp(text.CStr(), "prone") == 0) return MoveBodyPosition::Prone;
  if (strcasecmp(text.CStr(), "kneel") == 0) return MoveBodyPosition::Kneel;
  return MoveBodyPosition::Stand;
}

// The blend set of the moves' "BlendAnims" member the text names.
Ref<BlendAnimType> BlendSetNamed(MovesTypeBase& type, const RString& name) {
  const ParamEntryPtr blendAnims = type.MovesClass()->GetEntry("BlendAnims");
  return type.GetBlendAnimType(blendAnims->GetEntry(name.CStr()));
}

const char* AnimationNameOf(const MoveInfoBase& info) {
  return info.animation ? info.animation->GetName().CStr() : "noname";
}

}  // namespace
}  // namespace move_info_man

// The array alternates move names and probabilities. A last name without a number takes what is
// left: for a, 0.5, b, 0.3, c the entry c gets 1 - 0.8 = 0.2.
void ReadMoveVariants(AutoArray<MoveVariant>& list, const MotionType& type, const ParamEntry& owner, const char* key,
                      const AutoArray<MoveVariant>* fallback) {
  const ParamEntryPtr array = owner.GetEntry(key);
  if (!array->IsArray()) return;
  const int32_t size = array->GetSize();
  // A single empty item asks for the default list, which is copied from the fallback; without a
  // fallback the list stays as it was and a line is logged.
  if (size == 1 && array->GetItem(0).GetValue().IsEmpty()) {
    if (fallback != nullptr) {
      list = *fallback;
    } else {
      LstF("No default vars in %s", owner.GetContext(key).CStr());
    }
    return;
  }
  const int32_t count = std::min(size, MoveInfoMan::kMaxVariantItems);
  if (count < size) LstF("%s has %d items, only the first %d are read", owner.GetContext(key).CStr(), size, count);
  float sum = 0.0f;
  for (int32_t i = 0; i < count; i += 2) {
    // Clamped at zero, so a final name after probabilities that already exceed one does not get a
    // negative share.
    const float probability = i + 1 < count ? array->GetItem(i + 1).GetFloat() : std::max(1.0f - sum, 0.0f);
    MoveVariant variant;
    variant.move = type.GetMoveId(array->GetItem(i).GetValue().CStr());
    variant.probability = probability;
    list.Add(variant);
    sum += probability;
  }
  // The sum is only reported; the entries stay as read, and ChooseVariant then favours the earlier
  // ones because it stops at the first that uses up the draw.
  if (sum > MoveInfoMan::kMaxProbabilitySum) {
    LstF("Animation config %s - wrong sum of probabilities (%.3f)", owner.GetContext(key).CStr(),
         static_cast<double>(sum));
  }
}

MoveInfoMan::MoveInfoMan(MovesTypeBase& type, const ParamEntryPtr& moveClass) : MoveInfoManCommon(type, moveClass) {
  using namespace move_info_man;
  const ParamEntry& move = *moveClass;
  ReadCollisionShapes(type, move);
  disableWeaponsLong = IntFlag(move, "disableWeaponsLong");
  enableAutoActions = IntFlag(move, "enableAutoActions");
  enableDirectControl = IntFlag(move, "enableDirectControl");
  onLandBeg = IntFlag(move, "onLandBeg");
  onLandEnd = IntFlag(move, "onLandEnd");
  onLadder = IntFlag(move, "onLadder");
  duty = RequiredFloat(move, "duty");
  if (const ParamEntryPtr melee = OptionalScalar(move, "allowMelee")) allowMelee = melee->GetInt() != 0;
  if (const ParamEntryPtr suicide = OptionalScalar(move, "isSuicide")) isSuicide = suicide->GetInt() != 0;
  ReadBlendSets(type, move);
  leaningFactorBeg = RequiredFloat(move, "leaningFactorBeg");
  leaningFactorEnd = RequiredFloat(move, "leaningFactorEnd");
  leaningFactorZeroPoint = RequiredFloat(move, "leaningFactorZeroPoint");
  const ParamEntryPtr after = move.GetEntry("variantAfter");
  // Anything but an array gives three zeros, for which GetVariantAfter answers 0.
  for (int32_t i = 0; i < 3; ++i) variantAfter[i] = after->IsArray() ? after->GetItem(i).GetFloat() : 0.0f;
  boundingSphere = RequiredFloat(move, "boundingSphere");
  limitGunMovement = RequiredFloat(move, "limitGunMovement");
  aimPrecision = RequiredFloat(move, "aimPrecision");
  if (const ParamEntryPtr shake = OptionalScalar(move, "camShakeFire")) camShakeFire = shake->GetFloat();
  visibleSize = RequiredFloat(move, "visibleSize");
  weaponIK = move.GetEntry("weaponIK")->GetInt();
  canBlendStep = IntFlag(move, "canBlendStep");
  bodyPosition = BodyPositionOf(move);
  // The player's list has to be read before the AI's, which takes it over when its own array asks
  // for the default.
  ReadMoveVariants(variantsPlayer, type, move, "variantsPlayer", nullptr);
  ReadMoveVariants(variantsAI, type, move, "variantsAI", &variantsPlayer);
  // Must stay last: each subclass record starts as a copy of this one, and a field read later
  // would be missing from the copies.
  ReadSubclasses(type, move);
}

void MoveInfoMan::ReadCollisionShapes(MovesTypeBase& type, const ParamEntry& move) {
  // A move without an animation file has no capsules, and both references stay null. Preload makes
  // the same test, so the two must agree on which shapes a move needs.
  if (move.GetEntry("file")->GetValueString().IsEmpty()) return;
  const Skeleton* const skeleton = type.GetSkeleton().Get();
  collisionShape = TheCollisionCapsuleBank().Get(move.GetEntry("collisionShape")->GetValueString(), skeleton);
  if (move.GetEntry("hasCollShapeSafe")->GetInt() != 0) {
    collisionShapeSafe =
        TheCollisionCapsuleBank().Get(move.GetEntry("collisionShapeSafe")->GetValueString(), skeleton);
  }
}

void MoveInfoMan::ReadBlendSets(MovesTypeBase& type, const ParamEntry& move) {
  using namespace move_info_man;
  aimingBlend = BlendSetNamed(type, move.GetEntry("aiming")->GetValueString());
  aimingBodyBlend = BlendSetNamed(type, move.GetEntry("aimingBody")->GetValueString());
  leaningBlend = BlendSetNamed(type, move.GetEntry("leaning")->GetValueString());
  legsBlend = BlendSetNamed(type, move.GetEntry("legs")->GetValueString());
  headBlend = BlendSetNamed(type, move.GetEntry("head")->GetValueString());
  const ParamEntryPtr shakeBody = OptionalScalar(move, "shakeBody");
  // The two shake sets are optional and fall back to the set named aimingNo, which BlendAnims
  // therefore has to contain; the five sets above must be named by the move.
  shakeBodyBlend = BlendSetNamed(type, shakeBody ? shakeBody->GetValueString() : RString("aimingNo"));
  const ParamEntryPtr shakeHands = OptionalScalar(move, "shakeHands");
  shakeHandsBlend = BlendSetNamed(type, shakeHands ? shakeHands->GetValueString() : RString("aimingNo"));
}

void MoveInfoMan::ReadSubclasses(MovesTypeBase& type, const ParamEntry& move) {
  // Looked up in this class alone, so a parent's setting does not carry over through the config;
  // without an entry the member keeps the value it has.
  if (const ParamEntryPtr inherit = move.FindEntryNoInheritance("subclassInherit");
      inherit && !inherit->IsClass() && !inherit->IsArray()) {
    subclassInherit = inherit->GetInt() != 0;
  }
  const DynEnum& subclasses = type.AnimationSubclasses();
  // Counting stops at the first empty name, so the subclasses used are the unbroken run from index
  // 0.
  int32_t count = 0;
  while (count < subclasses.Size() && !subclasses.GetName(count).IsEmpty()) ++count;
  variants.Clear();
  variants.Resize(count);
  const ParamEntryPtr actions = type.MovesClass()->GetEntry("Actions");
  for (int32_t i = 0; i < count; ++i) {
    const char* const name = subclasses.GetName(i).CStr();
    // With subclassInherit a subclass defined in a parent move class counts too; otherwise it has
    // to stand in this very class.
    const ParamEntryPtr subclass = subclassInherit ? move.FindEntry(name) : move.FindEntryNoInheritance(name);
    // The place stays null when the move defines no such subclass.
    if (!subclass || !subclass->IsClass()) continue;
    // Copying first lets the subclass class list only its differences, as Load replaces just the
    // values it finds.
    Ref<MoveInfoMan> copy = new MoveInfoMan(*this);
    copy->Load(type, subclass, actions);
    variants[i] = copy;
  }
  const int32_t light = type.InjurySubclass(MoveInjuryState::Light);
  const int32_t heavy = type.InjurySubclass(MoveInjuryState::Heavy);
  // A heavy injury without its own record shares the light one's object, not a copy. The range
  // checks come first because either index can be negative or lie beyond the counted names.
  if (heavy >= 0 && heavy < count && light >= 0 && light < count && !variants[heavy]) {
    variants[heavy] = variants[light];
  }
}

// The common part is loaded first, then the two values of this type; an absent entry keeps what
// the copy brought from the base record.
void MoveInfoMan::Load(MovesTypeBase& type, const ParamEntryPtr& variantClass, const ParamEntryPtr& actionsClass) {
  using namespace move_info_man;
  MoveInfoManCommon::Load(type, variantClass, actionsClass);
  const ParamEntry& variant = *variantClass;
  if (const ParamEntryPtr ik = OptionalScalar(variant, "WeaponIK")) weaponIK = ik->GetInt();
  if (const ParamEntryPtr limit = OptionalScalar(variant, "limitGunMovement")) limitGunMovement = limit->GetFloat();
}

bool MoveInfoMan::UpdateCollision(CapsuleTarget& target, const AutoArray<int32_t>& vertices,
                                  const AutoArray<int32_t>& components, bool safe) const {
  using namespace move_info_man;
  if (safe) {
    if (!collisionShapeSafe) {
      LstF("No safe collision shape found in %s", AnimationNameOf(*this));
      return false;
    }
    collisionShapeSafe->Update(target, vertices, components);
    return true;
  }
  if (!collisionShape) {
    LstF("No collision shape found in %s", AnimationNameOf(*this));
    return false;
  }
  collisionShape->Update(target, vertices, components);
  return false;
}

std::pair<Vector3, Vector3> MoveInfoMan::GetCollisionBounds() const {
  // The safe shape takes precedence here and in GetCollisionName, so bounds and name describe the
  // same capsule set.
  const CollisionCapsule* const shape = collisionShapeSafe ? collisionShapeSafe.Get() : collisionShape.Get();
  if (shape == nullptr) return {Vector3(), Vector3()};
  return {shape->MinCorner(), shape->MaxCorner()};
}

const RString& MoveInfoMan::GetCollisionName() const {
  // Static because the method returns a reference, which has to stay valid after the call for a
  // move without a shape.
  static const RString kNone;
  const CollisionCapsule* const shape = collisionShapeSafe ? collisionShapeSafe.Get() : collisionShape.Get();
  return shape != nullptr ? shape->ShapeName() : kNone;
}

// Turns a step along one axis into a speed range. With speedMult 1, 30 phases and fps 15 the move
// speed is 1 / (30 / 15) = 0.5; if that is within kNoSpeed, a displacement of -2 gives d = 1, and
// relative speeds 0.5 to 1.5 give the range 0.5 to 1.5.
std::pair<float, float> MoveInfoMan::SpeedRange(float displacement) const {
  float moveSpeed = speed;
  // The speed is recomputed only when both divisors are usable; otherwise the record's stored
  // speed stands.
  if (fps != 0.0f && animation && animation->PhaseCount() > 0) {
    moveSpeed = speedMult / (static_cast<float>(animation->PhaseCount()) / fps);
  }
  if (moveSpeed > kNoSpeed) return {0.0f, 0.0f};
  // The sign is turned, so a negative step gives a positive speed. Without an animation d is 1 and
  // the range is the relative speeds themselves.
  const float d = animation ? -(moveSpeed * displacement) : 1.0f;
  if (d >= 0.0f) return {d * relSpeedMin, d * relSpeedMax};
  // A negative d reverses the order, so the bounds are swapped to keep the lower one first: d = -1
  // with 0.5 and 1.5 gives -1.5 to -0.5.
  return {d * relSpeedMax, d * relSpeedMin};
}

std::pair<float, float> MoveInfoMan::GetSpeedRangeZ() const {
  return SpeedRange(animation ? animation->Step().z : 0.0f);
}

std::pair<float, float> MoveInfoMan::GetSpeedRangeX() const {
  return SpeedRange(animation ? animation->Step().x : 0.0f);
}

float MoveInfoMan::GetLeaningFactor(float phase) const {
  const float zero = leaningFactorZeroPoint;
  if (zero >= 0.0f && zero <= 1.0f) {
    // A zero point of 1 would divide by zero here, so the end value is returned directly. A zero
    // point of 0 sends every phase from 0 up into this branch, which keeps the division below away
    // from it.
    if (phase >= zero) return zero < 1.0f ? (phase - zero) / (1.0f - zero) * leaningFactorEnd : leaningFactorEnd;
    return (1.0f - phase / zero) * leaningFactorBeg;
  }
  // A zero point outside 0 to 1 switches the dip off and leaves a straight blend from begin to
  // end.
  return (1.0f - phase) * leaningFactorBeg + phase * leaningFactorEnd;
}

// Wraps n into the span from the first to the third value. With 5 and 15 the range is 10, and n =
// 23 gives 5 + 23 - 20 = 8; the third value itself is not reached for n from 0 up.
float MoveInfoMan::GetVariantAfter(int32_t n) const {
  const float first = variantAfter[0];
  const float range = variantAfter[2] - first;
  // An empty range has one answer; dividing by it would not.
  if (range == 0.0f) return first;
  const float value = static_cast<float>(n);
  return first + value - std::trunc(value / range) * range;
}

// Takes the probabilities off the draw in list order until nothing is left. For 0.5, 0.3 and 0.2 a
// draw of 0.6 becomes 0.1 and then -0.2, which picks the second; a draw above the whole sum gives
// -1.
int32_t MoveInfoMan::ChooseVariant(const AutoArray<MoveVariant>& variants, float draw) {
  for (const MoveVariant& variant : variants) {
    draw -= variant.probability;
    if (draw <= 0.0f) return variant.move;
  }
  return -1;
}

int32_t MoveInfoMan::ChooseVariant(const AutoArray<MoveVariant>& variants) {
  // An empty list returns before RandomFloat, so it uses up no random number.
  if (variants.Size() == 0) return -1;
  return ChooseVariant(variants, RandomFloat());
}

bool MoveInfoMan::Preload(MovesTypeBase& type, const ParamEntryPtr& moveClass) {
  bool ready = MovesTypeBase::IsMoveFileReady(type, moveClass);
  const ParamEntry& move = *moveClass;
  if (move.GetEntry("file")->GetValueString().IsEmpty()) return ready;
  const auto shapeReady = [](const RString& name) {
    // A living set already has its place in the bank, where the constructor will find it, so its
    // model need not be ready again.
    return TheCollisionCapsuleBank().Find(name) != nullptr || CapsuleModels().IsReady(name);
  };
  // The call stands to the left of && so that it runs even when something earlier was not ready;
  // each shape is then requested in the same pass instead of one after another.
  ready = shapeReady(move.GetEntry("collisionShape")->GetValueString()) && ready;
  if (move.GetEntry("hasCollShapeSafe")->GetInt() != 0) {
    ready = shapeReady(move.GetEntry("collisionShapeSafe")->GetValueString()) && ready;
  }
  return ready;
}

MoveInfoGestureMan::MoveInfoGestureMan(MovesTypeBase& type, const ParamEntryPtr& moveClass)
    : MoveInfoManCommon(type, moveClass) {
  // The mask is a required entry naming a set in BlendAnims; GetGestureMask later blends it
  // between two gestures.
  mask = move_info_man::BlendSetNamed(type, moveClass->GetEntry("mask")->GetValueString());
}
