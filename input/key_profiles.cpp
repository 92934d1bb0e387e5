/*
 * Reads key presets from the config into profiles and answers which keys a profile gives an
 * action. Loading a profile walks its mappings from the most distant base class to the class
 * itself, each step replacing the keys of the actions it names. The list keeps the profiles in
 * config order and tracks the current one by index, so presets have to be loaded before one can be
 * selected.
 */
#include "input/key_profiles.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "input/user_action_table.h"

namespace {

ActionBinding EmptyBinding() {
  return ActionBinding{};
}

}  // namespace

bool KeyProfile::Load(const ParamEntry& preset) {
  if (!preset.IsClass()) return false;
  // Optional entries: a missing one leaves the member's initial value, so an unnamed preset is
  // called "NameUndefined".
  if (const ParamEntryPtr name = preset.FindEntry("displayName"))
    displayName_ = name->GetValueString().CStr();
  if (const ParamEntryPtr flag = preset.FindEntry("default")) isDefault_ = flag->GetBool();
  if (const ParamEntryPtr flag = preset.FindEntry("isNewPresset")) isNewPreset_ = flag->GetInt();
  const ParamEntryPtr mappings = preset.FindEntry("Mappings");
  if (!mappings || !mappings->IsClass()) return false;
  ApplyMappings(*mappings, 0);
  return true;
}

void KeyProfile::ApplyMappings(const ParamEntry& mappings, int32_t depth) {
  // Bases go first so that the class's own entries, applied afterwards, win.
  if (const ParamEntryPtr base = mappings.GetBase()) ApplyInherited(mappings, *base, depth + 1);
  BindingKeyCap cap(mappings);
  for (int i = 0; i < mappings.GetEntryCount(); ++i) {
    if (const ParamEntryPtr member = mappings.GetEntryByIndex(i)) ApplyMember(*member, cap);
  }
}

// Depth counts base classes from 1, so 32 are followed and the 33rd is reported. The return only
// stops the descent; the bases already entered are still applied as the calls unwind.
void KeyProfile::ApplyInherited(const ParamEntry& mappings, const ParamEntry& base, int32_t depth) {
  if (depth > kMaxMappingDepth) {
    if (!depthReported_) {
      LstF(
          "%s: the mappings inherit through more than %d classes (or in a circle); the rest "
          "is ignored",
          mappings.GetContext().CStr(), kMaxMappingDepth);
      depthReported_ = true;
    }
    return;
  }
  if (const ParamEntryPtr deeper = base.GetBase()) ApplyInherited(base, *deeper, depth + 1);
  BindingKeyCap cap(base);
  for (int i = 0; i < base.GetEntryCount(); ++i) {
    const ParamEntryPtr member = base.GetEntryByIndex(i);
    if (!member) continue;
    // Only what the derived mappings do not override.
    const ParamEntryPtr seen = mappings.FindEntry(member->GetName().CStr());
    if (seen && seen.GetPointer() == member.GetPointer()) ApplyMember(*member, cap);
  }
}

void KeyProfile::ApplyMember(const ParamEntry& member, BindingKeyCap& cap) {
  if (!member.IsArray()) return;
  const int32_t action = FindUserAction(member.GetName());
  if (action < 0) return;
  std::vector<InputKey>& keys = bindings_[static_cast<size_t>(action)].keys;
  // Replaces and does not merge: an empty array in a derived class leaves the action without keys.
  keys.clear();
  for (int i = 0; i < member.GetSize(); ++i) {
    const IParamArrayValue& item = member.GetItem(i);
    if (item.IsArrayValue()) continue;
    cap.Append(keys, static_cast<InputKey>(item.GetInt()));
  }
}

void KeyProfileList::LoadPresets(const ParamEntry& presets, bool clear) {
  if (clear) list_.clear();
  bool capReported = false;
  for (int i = 0; i < presets.GetEntryCount(); ++i) {
    const ParamEntryPtr member = presets.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    Ref<KeyProfile> profile(new KeyProfile);
    if (!profile->Load(*member)) continue;
    // Checked after Load, so entries that do not form a profile take up no room.
    if (list_.size() >= kMaxProfiles) {
      if (!capReported) {
        LstF("%s: more than %zu key profiles; the rest is ignored", presets.GetContext().CStr(),
             kMaxProfiles);
        capReported = true;
      }
      break;
    }
    // With several defaults the last one kept wins. This must precede the push, which moves the
    // reference away.
    if (profile->IsDefault()) defaultProfile_ = profile;
    list_.push_back(std::move(profile));
  }
}

void KeyProfileList::SelectDefault() {
  // Goes by name, so among profiles sharing it the first becomes current.
  if (defaultProfile_) SelectByName(defaultProfile_->DisplayName());
}

bool KeyProfileList::SelectByName(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]->DisplayName() == name) {
      current_ = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

bool KeyProfileList::SelectByIndex(int32_t index) {
  current_ = -1;
  if (index < 0 || static_cast<size_t>(index) >= list_.size()) return false;
  current_ = index;
  return true;
}

ActionBinding KeyProfileList::GetCurrentBinding(int32_t action) const {
  const KeyProfile* const profile = GetProfile(current_);
  // Binding indexes without a range check, so the action is tested first.
  if (profile == nullptr || !IsUserAction(action)) return EmptyBinding();
  return profile->Binding(action);
}

ActionBinding KeyProfileList::GetNewPresetBinding(int32_t action) const {
  if (!IsUserAction(action)) return EmptyBinding();
  for (const Ref<KeyProfile>& profile : list_) {
    if (profile->IsNewPreset() != 0) return profile->Binding(action);
  }
  return EmptyBinding();
}

const KeyProfile* KeyProfileList::GetProfile(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= list_.size()) return nullptr;
  return list_[static_cast<size_t>(index)].Get();
}

// The pointers are borrowed from the list; do not keep them across a LoadPresets call that clears
// it.
std::vector<const KeyProfile*> KeyProfileList::CollectProfiles(bool characterControls) const {
  std::vector<const KeyProfile*> profiles;
  for (const Ref<KeyProfile>& profile : list_) {
    if ((profile->IsNewPreset() != 0) == characterControls) profiles.push_back(profile.Get());
  }
  return profiles;
}
