// How a type chooses the phase source of each animation of its model: a
// built-in word, a member of its "AnimationSources" class, or a direct
// source named by the word.

#include <cmath>
#include <cstring>

#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/strings/format_string.h"
#include "entities/entity.h"
#include "entities/entity_type.h"

namespace {

// A missing configuration, a missing entry and an entry that is no class all give an empty
// pointer, so the caller needs only one test.
ParamEntryPtr AnimationSourcesClass(const ParamEntryPtr& config) {
  if (!config) return {};
  ParamEntryPtr sources = config->FindEntry("AnimationSources");
  return sources && sources->IsClass() ? sources : ParamEntryPtr{};
}

}  // namespace

// Null without a model or when the model has no holder. The model keeps ownership, so the pointer
// must not outlive it.
const AnimationHolder* EntityType::ModelAnimationHolder() const {
  const LODShape* const model = shape_.Get();
  return model != nullptr ? model->animationHolder.get() : nullptr;
}

// A member of the class is tried first, then the built-in words, then a direct source, so a member
// called "time" hides the built-in one. Writing "::time" skips the members and reaches the
// built-in. Each path returns a new source, even for an unknown word.
Ref<AnimationSource> EntityType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  InternedString name = word;
  const bool builtInOnly = std::strncmp(word.CStr(), "::", 2) == 0;
  if (builtInOnly) {
    // Drops the two colons so that the comparisons below see the bare word. The text is read from
    // word, which stays unchanged while name is overwritten.
    InternString(name, word.CStr() + 2);
  } else if (const ParamEntryPtr sources = AnimationSourcesClass(configClass_)) {
    if (const ParamEntryPtr entry = sources->FindEntry(name.CStr())) return CreateAnimationSource(animation, *entry);
  }

  const AnimationSourceNames& names = GetAnimationSourceNames();
  if (std::strcmp(name.CStr(), "damage") == 0) {
    // The phase is read from the entity itself; the visual state passed in is ignored.
    auto damage = std::make_unique<AnimatedMemberFuncVisualState>(
        [](const Entity& entity, const ObjectVisualState&) { return entity.GetDamage(); });
    return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(RString("damage"), std::move(damage)));
  }
  if (name == names.time) return Ref<AnimationSource>(new AnimationSourceTime(name.GetRString()));
  if (name == names.clockHour) return Ref<AnimationSource>(new AnimationSourceClockHour(name.GetRString()));
  if (name == names.clockMinute) return Ref<AnimationSource>(new AnimationSourceClockMinute(name.GetRString()));
  if (name == names.clockSecond) return Ref<AnimationSource>(new AnimationSourceClockSecond(name.GetRString()));
  // Here the member is looked up by the animation's own name, since the word is just the keyword.
  // An animation "Door" with the word "user" needs a member "Door".
  if (name == names.user) {
    if (configClass_) {
      const ParamEntryPtr sources = configClass_->FindEntry("AnimationSources");
      if (sources && sources->IsClass()) {
        if (const ParamEntryPtr entry = sources->FindEntry(animation.Name().CStr())) return CreateUserSource(*entry);
      }
      ErrF("Animation source %s not found in %s", animation.Name().CStr(),
           sources ? sources->GetContext().CStr() : configClass_->GetContext("AnimationSources").CStr());
    }
    // Null asks for a generated name, so the animation still gets a source and an index after the
    // error.
    return CreateDirectSource(nullptr);
  }
  if (std::strcmp(name.CStr(), "direct") == 0) {
    ErrF("%s: %s - Anonymous direct sources are no longer supported", className_.CStr(), animation.Name().CStr());
    const RString empty("");
    return CreateDirectSource(&empty);
  }
  // A type without configuration has nowhere to declare sources, so its unknown words become
  // direct sources without a report.
  if (configClass_) {
    ErrF("%s: %s - unknown animation source %s", className_.CStr(), animation.Name().CStr(), name.CStr());
  }
  return CreateDirectSource(&name.GetRString());
}

// Only "hit", in any letter case, gets its own kind. Another "source" value names a direct source,
// under that value and not the entry's name.
Ref<AnimationSource> EntityType::CreateAnimationSource(const AnimationType&, const ParamEntry& entry) {
  const RString source = entry.GetEntry("source")->GetValueString();
  if (StrICmp(source.CStr(), "hit") == 0) {
    const RString hitPoint = entry.GetEntry("hitpoint")->GetValueString();
    const ParamEntryPtr raw = entry.FindEntry("raw");
    return Ref<AnimationSource>(new AnimationSourceHit(source, hitPoint, raw && raw->GetInt() != 0));
  }
  return CreateDirectSource(&source);
}

Ref<AnimationSource> EntityType::CreateDirectSource(const RString* name) {
  // The index is taken for named sources too, from the same counter CreateUserSource uses. With
  // index 3 and no name, the source is called "User3".
  const int32_t index = animationSources_.TakeUserIndex();
  RString sourceName;
  if (name != nullptr) {
    sourceName = *name;
  } else {
    FormatString(sourceName, "User%d", index);
  }
  return Ref<AnimationSource>(new AnimationSourceDirect(std::move(sourceName), index));
}

Ref<AnimationSource> EntityType::CreateUserSource(const ParamEntry& entry) {
  const int32_t index = animationSources_.TakeUserIndex();
  const float period = entry.GetEntry("animPeriod")->GetFloat();
  // Speed is the reciprocal of the period: 4 gives 0.25. A zero, negative or NaN period fails the
  // test and gives 1, which also avoids dividing by zero.
  const float speed = period > 0.0f ? 1.0f / period : 1.0f;
  const ParamEntryPtr init = entry.FindEntry("initPhase");
  // A phase that is no number would never arrive and keep the entity's
  // animator alive for good.
  const float initPhase = init && std::isfinite(init->GetFloat()) ? init->GetFloat() : 0.0f;
  return Ref<AnimationSource>(new AnimationSourceUser(entry.GetName(), index, speed, initPhase));
}
