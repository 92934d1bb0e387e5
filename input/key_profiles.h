#pragma once
// Key profiles: named, ready-made sets of keys for all user actions from
// "CfgDefaultKeysPresets". The chosen profile supplies the default keys of
// the input's own bindings, the first profile marked as a new preset those
// of the character bindings. Profiles are read once and never change
// afterwards; they are shared by reference.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "input/action_binding.h"

class ParamEntry;

class KeyProfile final : public RefCount {
 public:
  // The most base classes a preset's mappings inherit through; a longer or
  // cyclic chain is reported once and not followed further.
  static constexpr int32_t kMaxMappingDepth = 32;

  // False (and the preset dropped) unless the entry is a class with a
  // "Mappings" class.
  bool Load(const ParamEntry& preset);

  const std::string& DisplayName() const { return displayName_; }
  int32_t IsNewPreset() const { return isNewPreset_; }
  bool IsDefault() const { return isDefault_; }
  const ActionBinding& Binding(int32_t action) const {
    return bindings_[static_cast<size_t>(action)];
  }

 private:
  void ApplyMappings(const ParamEntry& mappings, int32_t depth);
  void ApplyInherited(const ParamEntry& mappings, const ParamEntry& base, int32_t depth);
  void ApplyMember(const ParamEntry& member, BindingKeyCap& cap);

  std::string displayName_ = "NameUndefined";
  ActionBindings bindings_;
  int32_t isNewPreset_ = 0;
  bool isDefault_ = false;
  bool depthReported_ = false;
};

class KeyProfileList {
 public:
  // The most profiles kept; the rest are ignored with one report line.
  static constexpr size_t kMaxProfiles = 256;

  void LoadPresets(const ParamEntry& presets, bool clear);
  // Makes the default profile current by its name.
  void SelectDefault();
  // The first profile of exactly that (non-empty) name; false, and the
  // current one kept, when none has it.
  bool SelectByName(const std::string& name);
  // No profile is current afterwards unless the index is in the list.
  bool SelectByIndex(int32_t index);
  // Copies; without a current profile (or new preset) a binding without
  // keys, dead zone 0 and the identity curve.
  ActionBinding GetCurrentBinding(int32_t action) const;
  ActionBinding GetNewPresetBinding(int32_t action) const;
  const KeyProfile* GetProfile(int32_t index) const;
  // The profiles of the control kind: the new presets for character
  // controls, the others otherwise.
  std::vector<const KeyProfile*> CollectProfiles(bool characterControls) const;

  size_t Size() const { return list_.size(); }
  int32_t Current() const { return current_; }

 private:
  std::vector<Ref<KeyProfile>> list_;
  int32_t current_ = -1;
  Ref<KeyProfile> defaultProfile_;
};
