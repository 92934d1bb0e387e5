/*
 * Fills the part of a move's record that is read from its config class, and answers the weight and
 * context queries made on it later. The constructor reads flags, head bob and the four curves
 * once; for a subclass, Load then runs over a copied record and replaces just the curves the
 * subclass names. The weight getters pass their curve and the phase to EvaluateIKCurve, so a curve
 * that was never read weighs 0. The one thing shared between moves is the installed maker pointer,
 * which is looked up anew for each finish context.
 */
#include "game/characters/moves/move_info_man_common.h"

#include <algorithm>
#include <atomic>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"

namespace move_info_man_common {
namespace {

// The release half of the exchange pairs with the acquire load in CreateFinishContext, so a thread
// that sees the pointer also sees what was written before it was installed.
std::atomic<ForceUnarmedContextMaker> gForceUnarmedMaker{nullptr};

// A flag read as an integer keeps its low byte.
bool FlagOf(const ParamEntryPtr& entry) { return (entry->GetInt() & 0xff) != 0; }

// The low byte rule holds here too: 256 reads as false, 257 and -1 as true.
bool RequiredFlag(const ParamEntry& owner, const char* name) { return FlagOf(owner.GetEntry(name)); }

// A class or array under the name counts as absent and gives the default, while a plain value wins
// even when it is 0.
bool OptionalFlag(const ParamEntry& owner, const char* name, bool defaultValue) {
  const ParamEntryPtr found = owner.FindEntry(name);
  if (!found || found->IsClass() || found->IsArray()) return defaultValue;
  return FlagOf(found);
}

RString AnimationFileOf(const ParamEntry& moveClass) { return moveClass.GetEntry("file")->GetValueString(); }

}  // namespace
}  // namespace move_info_man_common

ForceUnarmedContextMaker InstallForceUnarmedContextMaker(ForceUnarmedContextMaker maker) {
  return move_info_man_common::gForceUnarmedMaker.exchange(maker, std::memory_order_acq_rel);
}

MoveInfoManCommon::MoveInfoManCommon(MovesTypeBase& type, const ParamEntryPtr& moveClass)
    : MoveInfoBase(type, moveClass) {
  using namespace move_info_man_common;
  const ParamEntry& move = *moveClass;
  disableWeapons = RequiredFlag(move, "disableWeapons");
  enableOptics = move.GetEntry("enableOptics")->GetInt();
  showWeaponAim = RequiredFlag(move, "showWeaponAim");
  forceAim = RequiredFlag(move, "forceAim");
  enableMissile = RequiredFlag(move, "enableMissile");
  enableBinocular = RequiredFlag(move, "enableBinocular");
  showItemInHand = RequiredFlag(move, "showItemInHand");
  showItemInRightHand = RequiredFlag(move, "showItemInRightHand");
  showHandGun = RequiredFlag(move, "showHandGun");
  canPullTrigger = RequiredFlag(move, "canPullTrigger");
  headBobStrength = move.GetEntry("headBobStrength")->GetFloat();
  headBobMode = move.GetEntry("headBobMode")->GetInt();
  // Only a positive strength needs a mode: strength 0.5 with mode 0 becomes mode 2, while strength
  // 0 with mode 0 stays as read and is not warned about.
  if (headBobStrength > 0.000001f && headBobMode == kHeadBobUnset) {
    LstF("Warning: unset head bob mode in animation %s with strength %g, changed to begin/end alignment",
         AnimationFileOf(move).CStr(), static_cast<double>(headBobStrength));
    headBobMode = kHeadBobBeginEnd;
  }
  // The hand curves are required: a missing one is reported by the lookup.
  if (move.GetEntry("rightHandIKCurve")->IsArray()) ReadIKCurve(rightHandIKCurve, move, "rightHandIKCurve");
  if (move.GetEntry("leftHandIKCurve")->IsArray()) ReadIKCurve(leftHandIKCurve, move, "leftHandIKCurve");
  // The leg curves are optional: ReadIKCurve uses FindEntry and leaves the curve empty when there
  // is none, which later gives weight 0 at every phase.
  ReadIKCurve(rightLegIKCurve, move, "rightLegIKCurve");
  ReadIKCurve(leftLegIKCurve, move, "leftLegIKCurve");
  forceUnarmed = OptionalFlag(move, "forceUnarmed", false);
  disableinventory = OptionalFlag(move, "disableinventory", false);
  disableweaponchange = OptionalFlag(move, "disableweaponchange", false);
  isRestrained = OptionalFlag(move, "isRestrained", false);
  // These last two default to true, so a move that says nothing still permits actions and
  // gestures.
  canUseActions = OptionalFlag(move, "canUseActions", true);
  canUseGestures = OptionalFlag(move, "canUseGestures", true);
}

Ref<ActionContextBase> MoveInfoManCommon::CreateFinishContext() const {
  if (!forceUnarmed) return Ref<ActionContextBase>();
  // The pointer is loaded once into a local, so the null test and the call use the same maker even
  // if another one is installed in between.
  const ForceUnarmedContextMaker maker = move_info_man_common::gForceUnarmedMaker.load(std::memory_order_acquire);
  return maker != nullptr ? maker() : Ref<ActionContextBase>();
}

void MoveInfoManCommon::Load(MovesTypeBase& type, const ParamEntryPtr& variantClass,
                             const ParamEntryPtr& actionsClass) {
  MoveInfoBase::Load(type, variantClass, actionsClass);
  const ParamEntry& variant = *variantClass;
  // Curves the variant does not name keep the values of the copied record. The flags and head bob
  // are not read again here, so a subclass has those of its move.
  ReadIKCurve(rightHandIKCurve, variant, "rightHandIKCurve");
  ReadIKCurve(leftHandIKCurve, variant, "leftHandIKCurve");
  ReadIKCurve(rightLegIKCurve, variant, "rightLegIKCurve");
  ReadIKCurve(leftLegIKCurve, variant, "leftLegIKCurve");
}

float MoveInfoManCommon::LeftHandIKWeight(float phase) const { return EvaluateIKCurve(leftHandIKCurve, phase); }
float MoveInfoManCommon::RightHandIKWeight(float phase) const { return EvaluateIKCurve(rightHandIKCurve, phase); }
float MoveInfoManCommon::LeftLegIKWeight(float phase) const { return EvaluateIKCurve(leftLegIKCurve, phase); }
float MoveInfoManCommon::RightLegIKWeight(float phase) const { return EvaluateIKCurve(rightLegIKCurve, phase); }

void ReadIKCurve(AutoArray<float>& curve, const ParamEntry& moveClass, const char* name) {
  const ParamEntryPtr entry = moveClass.FindEntry(name);
  if (!entry || !entry->IsArray()) return;
  const int32_t size = entry->GetSize();
  // Two or three items make a single pair, whose weight then holds at every phase. One item is a
  // constant by intent and an empty array is weight 0, so neither is warned about.
  if (size >= 2 && size <= 3) {
    LstF("Warning: %s, wrong size (size<2||size>=4) in %s", name, moveClass.GetEntry("file")->GetValueString().CStr());
  } else if (size >= 4 && size % 2 != 0) {
    LstF("Warning: %s, size is not n*2 in %s", name, moveClass.GetEntry("file")->GetValueString().CStr());
  }
  // The limit is even, so cutting a longer list never splits a pair: 1026 items keep 512 whole
  // pairs.
  const int32_t count = std::min(size, MoveInfoManCommon::kMaxCurveItems);
  if (count < size) {
    LstF("%s: %s has %d items, only the first %d are read", moveClass.GetContext().CStr(), name, size, count);
  }
  curve.Clear();
  curve.Resize(count);
  for (int32_t i = 0; i < count; ++i) curve[i] = entry->GetItem(i).GetFloat();
}

// Expects the pairs in rising order of phase. With {0, 0, 0.5, 1, 1, 0} the phase 0.25 lies in the
// first span and gives (0.25 * 1 + 0.25 * 0) / 0.5 = 0.5.
float EvaluateIKCurve(const AutoArray<float>& curve, float x) {
  const int32_t n = curve.Size();
  if (n == 0) return 0.0f;
  if (n == 1) return curve[0];
  const int32_t pairs = n / 2;
  if (x < curve[0]) return curve[1];
  for (int32_t i = 1; i < pairs; ++i) {
    const float x0 = curve[2 * (i - 1)];
    const float y0 = curve[2 * (i - 1) + 1];
    const float x1 = curve[2 * i];
    const float y1 = curve[2 * i + 1];
    // The span is half open, so two pairs with the same phase never match and the division never
    // sees zero; such a repeat acts as a step in the weight.
    if (x0 <= x && x < x1) return ((x - x0) * y1 + (x1 - x) * y0) / (x1 - x0);
  }
  // Indexed by pairs and not by n, so that with 5 items the last weight is item 3 and the odd item
  // 4 is skipped.
  return curve[2 * pairs - 1];
}
