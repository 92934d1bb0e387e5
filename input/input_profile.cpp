// The input settings of the user profile: their defaults, the order in
// which a load rebuilds the bindings, and the keys a save writes.

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "input/input.h"

namespace {

constexpr int32_t kAltTabAction = FindUserActionIndex("AltTab");
// The low byte 0x0F is Tab in all three; the top byte is the key held with it.
constexpr InputKey kLeftAltTab = 0x3800200F;
constexpr InputKey kLeftShiftTab = 0x2A00200F;
constexpr InputKey kRightShiftTab = 0x3600200F;

void AppendAbsent(std::vector<InputKey>& keys, InputKey key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// A missing, infinite or NaN entry leaves the value as it was. NaN has to be stopped here, because
// std::clamp would pass it through.
void ReadFiniteFloat(const ParamEntry& profile, const char* name, float& value) {
  const ParamEntryPtr entry = profile.FindEntry(name);
  if (!entry) return;
  const float read = entry->GetFloat();
  if (std::isfinite(read)) value = read;
}

void WriteKeys(ParamClass& profile, const std::string& name, const std::vector<InputKey>& keys) {
  const ParamEntryPtr array = profile.AddArray(name.c_str());
  if (!array) return;
  // A save into a profile that already has the array must not append to its old keys. An empty
  // list is still written as an empty array, which a load takes as unbound rather than default.
  array->Clear();
  // Codes from 0x80000000 up are stored as negative numbers; the cast back in LoadProfileKeys
  // restores the same bits.
  for (const InputKey key : keys) array->AddValue(static_cast<int32_t>(key));
}

}  // namespace

InputKey Input::ConvertKeyVersion(InputKey key, int32_t version) {
  // Version 0 packs the device kind in bits 16 to 23 and the double tap in bit 8; keys of other
  // versions pass unchanged.
  if (version != 0) return key;
  const InputKey doubleTap = (key & 0x100) != 0 ? input_key::kDoubleTap : 0;
  switch ((key >> 16) & 0xFF) {
    case 0x00: {
      InputKey converted = (key & 0xFF) + doubleTap;
      // A key in the top byte makes it a combination: 0x3800000F becomes 0x0F + 0x38000000 +
      // kSameDeviceCombo.
      if (key >= 0x1000000) converted += (key & 0xFF000000u) + input_key::kSameDeviceCombo;
      return converted;
    }
    case 0x01:
      return input_key::kMouse + (key & 0x7F) + doubleTap;
    case 0x10:
      return input_key::kMouse + input_key::kAnalog + (key & 0x7F) + doubleTap;
    case 0x11:
      // Keeps the top byte and bit 14 only, so the low byte and the double tap are dropped.
      return (key & 0xFF004000u) + input_key::kKeyboardMouseCombo;
    default:
      return 0;
  }
}

void Input::ResetToDefaults() {
  vehicleBindings_.clear();
  customScheme_ = true;
  for (InputModule* module : modules_) module->ResetCurves();
  for (int32_t action = 0; action < kUserActionCount; ++action) {
    customBindings_[static_cast<size_t>(action)] = profiles_.GetCurrentBinding(action);
    characterBindings_[static_cast<size_t>(action)] = profiles_.GetNewPresetBinding(action);
  }
  // The application loop clears them before the next world frame.
  actionDisabled_.fill(true);
  controllerScheme_ = GetDefaultControllerScheme();
  sensitivity_ = kSensitivityMedium;
  vibrations_ = true;
  axisYOverrides_.clear();
  // The bindings have changed, so whatever was resolved from the earlier ones is stale.
  keysResolved_ = false;
}

void Input::LoadProfileKeys(const ParamEntry& profile, const char* prefix, ActionBindings& bindings,
                            int32_t version) {
  keysResolved_ = false;
  BindingKeyCap cap(profile);
  std::string name;
  for (int32_t action = 0; action < kUserActionCount; ++action) {
    name.assign(prefix).append(GetUserActionName(action));
    const ParamEntryPtr entry = profile.FindEntry(name.c_str());
    // An absent entry keeps the default binding; a present array replaces it, and an empty one
    // leaves the action without keys.
    if (!entry || !entry->IsArray()) continue;
    std::vector<InputKey>& keys = bindings[static_cast<size_t>(action)].keys;
    keys.clear();
    for (int i = 0; i < entry->GetSize(); ++i) {
      const IParamArrayValue& item = entry->GetItem(i);
      if (item.IsArrayValue()) continue;
      const int32_t key = item.GetInt();
      // -1 is skipped before conversion, which in version 0 would turn it into key 0.
      if (key == -1) continue;
      // A refusal by the cap ends this action's list only; the loop goes on with the next action.
      if (!cap.Append(keys, ConvertKeyVersion(static_cast<InputKey>(key), version))) break;
    }
    keys.shrink_to_fit();
  }
}

void Input::LoadProfile(const ParamEntry& profile) {
  // Comes first: it would wipe out bindings loaded before it, and absent binding entries rely on
  // the values it sets.
  ResetToDefaults();
  LoadAnalogCurves();
  if (const ParamEntryPtr entry = profile.FindEntry("controller"))
    controllerScheme_ = entry->GetValueString().CStr();
  if (const ParamEntryPtr entry = profile.FindEntry("sensitivity"))
    sensitivity_ = SensitivityLevelFromName(entry->GetValueString().CStr());
  if (const ParamEntryPtr entry = profile.FindEntry("vibrations")) vibrations_ = entry->GetBool();
  axisYOverrides_.clear();
  if (const ParamEntryPtr schemes = profile.FindEntry("ControllerSchemes");
      schemes && schemes->IsClass()) {
    for (int i = 0; i < schemes->GetEntryCount(); ++i) {
      const ParamEntryPtr member = schemes->GetEntryByIndex(i);
      if (!member) continue;
      // The flag is the second element; a shorter array or another kind of entry counts as not
      // inverted.
      const bool inverted =
          member->IsArray() && member->GetSize() > 1 && member->GetItem(1).GetInt() != 0;
      axisYOverrides_.push_back({member->GetName().CStr(), inverted});
    }
  }
  if (const ParamEntryPtr entry = profile.FindEntry("customScheme"))
    customScheme_ = entry->GetBool();
  LoadControllerSchemes();
  // A profile without a version holds version 0 keys; SaveProfile writes 1, so converted keys are
  // not converted again on the next load.
  const ParamEntryPtr versionEntry = profile.FindEntry("inputVersion");
  const int32_t version = versionEntry ? versionEntry->GetInt() : 0;
  // The Alt+Tab and Shift+Tab combinations are always bound to AltTab, so
  // that the step consumes them; each only once, however often the
  // profile went through a save and a load.
  LoadProfileKeys(profile, "key", customBindings_, version);
  // Has to follow LoadProfileKeys, which clears the list when the profile has an AltTab array.
  // These additions do not go through the cap.
  std::vector<InputKey>& customAltTab = customBindings_[kAltTabAction].keys;
  for (const InputKey key : {kLeftAltTab, kLeftShiftTab}) AppendAbsent(customAltTab, key);
  LoadProfileKeys(profile, "keyNAS", characterBindings_, version);
  std::vector<InputKey>& characterAltTab = characterBindings_[kAltTabAction].keys;
  for (const InputKey key : {kLeftAltTab, kLeftShiftTab, kRightShiftTab})
    AppendAbsent(characterAltTab, key);
  for (InputModule* module : modules_) module->LoadSettings(profile);
  if (const ParamEntryPtr entry = profile.FindEntry("perspective")) perspective_ = entry->GetInt();
  ReadFiniteFloat(profile, "fov", fov_);
  fov_ = std::clamp(fov_, kMinFov, kMaxFov);
  ReadFiniteFloat(profile, "floatingZoneArea", floatingZoneArea_);
}

void Input::SaveProfile(ParamClass& profile) const {
  profile.AddInt("customScheme", customScheme_ ? 1 : 0);
  profile.Add("controller", controllerScheme_.c_str());
  profile.Add("sensitivity", SensitivityLevelName(sensitivity_).CStr());
  profile.AddInt("inputVersion", 1);
  // Removes schemes that have since left the list; adding to the existing class would keep them.
  profile.DeleteMember("ControllerSchemes");
  if (ParamClass* const schemes = profile.AddClass("ControllerSchemes")) {
    for (const AxisYOverride& entry : axisYOverrides_) {
      const ParamEntryPtr array = schemes->AddArray(entry.controllerClass.c_str());
      if (!array) continue;
      array->Clear();
      // Fills the first element, since the load reads the flag from the second.
      array->AddValue("");
      array->AddValue(static_cast<int32_t>(entry.inverted ? 1 : 0));
    }
  }
  std::string name;
  for (int32_t action = 0; action < kUserActionCount; ++action) {
    const char* const actionName = GetUserActionName(action);
    WriteKeys(profile, name.assign("key").append(actionName),
              customBindings_[static_cast<size_t>(action)].keys);
    WriteKeys(profile, name.assign("keyNAS").append(actionName),
              characterBindings_[static_cast<size_t>(action)].keys);
  }
  profile.AddFloat("floatingZoneArea", floatingZoneArea_);
  profile.AddInt("perspective", perspective_);
  profile.AddFloat("fov", fov_);
  for (const InputModule* module : modules_) module->SaveSettings(profile);
}
