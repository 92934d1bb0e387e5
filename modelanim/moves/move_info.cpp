/*
 * Fills a move's record from its config class. The constructor reads the whole move; Load lays a
 * variant class over a record, replacing only what that class gives. Both take shared animations
 * from the moves type and turn configured speeds into phases per second. Sound edges and animation
 * hooks go into one list capped at kMaxHooks, which the constructor sorts by time because the
 * playing code walks it in that order.
 */
#include "modelanim/moves/move_info.h"

#include <algorithm>
#include <cmath>

#include "app/difficulty.h"
#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "modelanim/moves/moves_type.h"

namespace {

// An optional member that is a value, with the base classes.
ParamEntryPtr OptionalValue(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  // A class or array under the name counts as absent, so the callers fall back to their defaults
  // instead of reading a number from it.
  if (found && (found->IsClass() || found->IsArray())) return ParamEntryPtr();
  return found;
}

float OptionalFloat(const ParamEntry& owner, const char* name, float defaultValue) {
  const ParamEntryPtr found = OptionalValue(owner, name);
  return found ? found->GetFloat() : defaultValue;
}

bool OptionalBool(const ParamEntry& owner, const char* name, bool defaultValue) {
  const ParamEntryPtr found = OptionalValue(owner, name);
  return found ? found->GetBool() : defaultValue;
}

}  // namespace

// Cycles a second (a move done within one frame takes a huge one), or when
// negative minus the cycle's length in seconds; anything that is no finite
// number or beyond these bounds is a typing slip.
constexpr float kMaxMoveSpeed = 1e10f;
constexpr float kMaxMoveSeconds = 3600.0f;
constexpr float kDefaultMoveSpeed = 1.0f;

float MoveSpeedFromConfig(float speed) {
  // A configured -2 means one pass takes two seconds and becomes 0.5 phases per second; 0 stays 0
  // and never reaches the division.
  return speed >= 0.0f ? speed : -1.0f / speed;
}

// The value's speed, the default (and a line) for one out of bounds.
float MoveSpeedOf(const ParamEntry& move, const ParamEntry& value) {
  // An error entry gives 0, not the default of 1, and skips the bounds check.
  if (value.IsError()) return 0.0f;
  return MoveSpeedFromConfig(
      FloatWithin(move, value, "speed", kDefaultMoveSpeed, -kMaxMoveSeconds, kMaxMoveSpeed));
}

float UnitFromConfig(float value) {
  // Written as a negated test because an ordering comparison with not-a-number is false; testing
  // for "at most 0" would let it pass on into std::min.
  if (!(value > 0.0f)) return 0.0f;
  return std::min(value, 1.0f);
}

float CurrentAnimSpeedCoef() {
  return TheDifficultySettings().GetAnimSpeedCoef();
}

MoveInfoBase::MoveInfoBase(MovesTypeBase& type, const ParamEntryPtr& moveClass) {
  const ParamEntryPtr& movesClass = type.MovesClass();
  const ParamEntryPtr actionsClass = movesClass->GetEntry("Actions");
  type.SetNoActions(type.GetActionMap(actionsClass->GetEntry("NoActions")));
  const ParamEntry& move = *moveClass;

  const RString file = move.GetEntry("file")->GetValueString();
  if (!file.IsEmpty()) {
    RequestAnimation(type, file, OptionalBool(move, "reversed", true),
                     move.GetEntry("preload")->GetBool());
  }
  actionMap = type.GetActionMap(actionsClass->GetEntry(move.GetEntry("Actions")->GetValueString().CStr()));

  speed = MoveSpeedOf(move, *move.GetEntry("speed"));
  fps = OptionalFloat(move, "fps", 0.0f);
  speedMult = OptionalFloat(move, "speedMult", 1.0f);
  skillSpeedCoef = OptionalFloat(move, "skillSpeedCoef", 1.0f);
  relSpeedMin = move.GetEntry("relSpeedMin")->GetFloat();
  relSpeedMax = move.GetEntry("relSpeedMax")->GetFloat();
  soundEnabled = move.GetEntry("soundEnabled")->GetBool();
  soundOverride = move.GetEntry("soundOverride")->GetValueString();

  const ParamEntryPtr edges = move.GetEntry("soundEdge");
  if (edges->IsArray()) ReadSoundEdges(*edges);
  const ParamEntryPtr animHooks = move.GetEntry("animHooks");
  if (animHooks->IsClass()) ReadAnimHooks(*animHooks);
  // FireHooks stops at the first hook past the step and takes the last one for the latest, so an
  // unsorted list would lose hooks. Hooks with equal times may end in either order.
  std::sort(hooks.begin(), hooks.end(), [](const AnimHook& a, const AnimHook& b) { return a.time < b.time; });

  equivalentTo = type.GetMoveId(move.GetEntry("equivalentTo")->GetValueString().CStr());
  interpolationSpeed = move.GetEntry("interpolationSpeed")->GetFloat();
  interpolationRestart = move.GetEntry("interpolationRestart")->GetInt();
  walkcycles = move.GetEntry("walkcycles")->GetFloat();
  terminal = move.GetEntry("terminal")->GetBool();
  minPlayTime = UnitFromConfig(OptionalFloat(move, "minPlayTime", 0.0f));
}

void MoveInfoBase::RequestAnimation(MovesTypeBase& type, const RString& file, bool reversed, bool preload) {
  const RString name = NormalizeAnimationName(file.CStr());
  animation = type.Animations().New(name, type.GetSkeleton(), reversed, true);
  if (preload && animation) resident = ResidentAnimationUse(animation);
}

void MoveInfoBase::ReadSoundEdges(const ParamEntry& edges) {
  // Sound edges share the kMaxHooks limit with hooks already held: with 3 in the list, at most 253
  // more are read.
  const int count = std::min(edges.GetSize(), kMaxHooks - hooks.Size());
  for (int i = 0; i < count; ++i) {
    AnimHook hook;
    hook.time = edges.GetItem(i).GetFloat();
    hook.kind = AnimHookKind::SoundEdge;
    hooks.Add(hook);
  }
}

void MoveInfoBase::ReadAnimHooks(const ParamEntry& hooksClass) {
  const int count = hooksClass.GetEntryCount();
  for (int i = 0; i < count && hooks.Size() < kMaxHooks; ++i) {
    const ParamEntryPtr member = hooksClass.GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    AnimHook hook;
    hook.time = UnitFromConfig(member->GetEntry("time")->GetFloat());
    hook.kind = AnimHookKind::AnimHook;
    hook.type = member->GetEntry("type")->GetInt();
    hook.param = member->GetEntry("param")->GetValueString();
    hooks.Add(hook);
  }
}

void MoveInfoBase::Load(MovesTypeBase& type, const ParamEntryPtr& variantClass,
                        const ParamEntryPtr& actionsClass) {
  const ParamEntry& variant = *variantClass;
  const ParamEntryPtr file = OptionalValue(variant, "file");
  if (file && !file->GetValueString().IsEmpty()) {
    const RString name = NormalizeAnimationName(file->GetValueString().CStr());
    animation = type.Animations().New(name, type.GetSkeleton(), OptionalBool(variant, "reversed", true), true);
    // The variant's own looped wins, then that of the class enclosing it; with neither, looping is
    // turned off. The flag is set on the shared animation, so it also holds for other moves using
    // it.
    ParamEntryPtr looped = OptionalValue(variant, "looped");
    if (!looped) {
      const ParamEntryPtr moveClass = variant.GetParent();
      if (moveClass) looped = OptionalValue(*moveClass, "looped");
    }
    if (animation) {
      animation->SetLooped(looped ? looped->GetBool() : false);
      // Assigning an empty use drops the hold on the animation the record had before. A new hold
      // is taken before the old one is released, so the same animation is not let go in between.
      resident = OptionalBool(variant, "preload", false) ? ResidentAnimationUse(animation) : ResidentAnimationUse();
    }
  }
  if (const ParamEntryPtr value = OptionalValue(variant, "speed"))
    speed = MoveSpeedOf(variant, *value);
  if (const ParamEntryPtr value = OptionalValue(variant, "Actions")) {
    actionMap = type.GetActionMap(actionsClass->GetEntry(value->GetValueString().CStr()));
  }
  const ParamEntryPtr edges = variant.FindEntry("soundEdge");
  if (edges && edges->IsArray()) {
    hooks.Clear();
    ReadSoundEdges(*edges);
  }
  // Copying a record copies its variants too; a variant is left with none of its own, since
  // Effective looks only one level deep.
  variants.Clear();
}
