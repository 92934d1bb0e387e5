// The input's configuration: button images, key profiles, action and
// conflict groups, the gamepad's controller schemes and the analog curves.

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "input/input.h"

namespace {

// Turns configuration classes into the input object's bindings, images, groups and curves.
// LoadConfig keeps the configuration's address, and LoadControllerSchemes and LoadAnalogCurves
// read it again later through Config(). LoadControllerSchemes picks a scheme, fills one base
// binding set through ReadActionBindings and lets the vehicle classes overwrite copies of it; an
// entry's form selects the class or the array reader. The scheme name, sensitivity and Y-axis
// overrides must be set before that load, which reads them. ConfigClass treats an entry that is
// not a class as absent, so its callers need a single null test.
ParamEntryPtr ConfigClass(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

const char* CurveMemberOf(int32_t sensitivity) {
  switch (sensitivity) {
    case kSensitivityLow:
      return "curveLow";
    case kSensitivityMedium:
      return "curveMedium";
    case kSensitivityHigh:
      return "curveHigh";
    default:
      return nullptr;
  }
}

void ReplaceKeysFromArray(std::vector<InputKey>& keys, const ParamEntry& array,
                          BindingKeyCap& cap) {
  // The array replaces inherited keys rather than adding to them; nested arrays are skipped.
  keys.clear();
  for (int i = 0; i < array.GetSize(); ++i) {
    const IParamArrayValue& item = array.GetItem(i);
    if (!item.IsArrayValue()) cap.Append(keys, static_cast<InputKey>(item.GetInt()));
  }
}

void ReplaceKeysFromItem(std::vector<InputKey>& keys, const IParamArrayValue& item,
                         BindingKeyCap& cap) {
  keys.clear();
  // A lone value becomes the only key, added without the cap; the list was just emptied.
  if (!item.IsArrayValue()) {
    keys.push_back(static_cast<InputKey>(item.GetInt()));
    return;
  }
  for (int i = 0; i < item.GetItemCount(); ++i) {
    const IParamArrayValue* const key = item.GetItem(i);
    if (key != nullptr && !key->IsArrayValue())
      cap.Append(keys, static_cast<InputKey>(key->GetInt()));
  }
}

// The class form: {keys[], deadZone, curveLow/curveMedium/curveHigh}.
void ReadClassBinding(ActionBinding& binding, const ParamEntry& member, const ParamEntry& actions,
                      const char* actionName, int32_t sensitivity, BindingKeyCap& cap) {
  // Keys and dead zone are replaced even when the member omits them, giving no keys and 0, while
  // the curve stays unless an array is given under the sensitivity's name. A vehicle class that
  // redefines an action can therefore keep the scheme's curve but not its keys.
  binding.keys.clear();
  if (const ParamEntryPtr keys = member.FindEntry("keys"); keys && keys->IsArray())
    ReplaceKeysFromArray(binding.keys, *keys, cap);
  const ParamEntryPtr deadZone = member.FindEntry("deadZone");
  binding.deadZone = deadZone ? deadZone->GetFloat() : 0.0f;
  const char* const curveName = CurveMemberOf(sensitivity);
  if (curveName == nullptr) return;
  const ParamEntryPtr curve = member.FindEntry(curveName);
  if (!curve) return;
  if (curve->IsArray()) {
    binding.curve = ActionResponseCurve::CreateFromEntry(*curve);
  } else {
    LstF("%s has not valid response curve: %s", actions.GetContext(actionName).CStr(), curveName);
  }
}

// The array form: {key or keys, dead zone, curve, action name with the Y
// axis inverted}.
void ReadArrayBinding(ActionBinding& binding, const ParamEntry& member, const ParamEntry& actions,
                      BindingKeyCap& cap) {
  const int size = member.GetSize();
  // An empty array unbinds the action: the keys go, the dead zone and curve stay.
  if (size == 0) {
    binding.keys.clear();
    return;
  }
  ReplaceKeysFromItem(binding.keys, member.GetItem(0), cap);
  if (size >= 2)
    binding.deadZone = member.GetItem(1).GetFloat();
  else
    binding.deadZone = 0.0f;
  // With fewer than three items the curve already in the binding stays, so {key, 0.2} sets the
  // dead zone to 0.2 and keeps an inherited curve.
  if (size < 3) return;
  const IParamArrayValue& curve = member.GetItem(2);
  // An empty plain value stands for no curve and passes silently; an empty array or a non-empty
  // plain value is logged. In these cases the binding keeps its curve.
  const bool empty = curve.IsArrayValue() ? curve.GetItemCount() == 0 : curve.GetValue().IsEmpty();
  if (curve.IsArrayValue() && !empty) {
    binding.curve = ActionResponseCurve::Create(curve);
  } else if (curve.IsArrayValue() || !empty) {
    LstF("%s is not valid response curve", actions.GetContext(member.GetName().CStr()).CStr());
  }
}

}  // namespace

const ParamClass& Input::Config() const {
  return config_ != nullptr ? *config_ : GlobalConfig();
}

void Input::ReadButtonImages(const ParamEntry& images) {
  for (int i = 0; i < images.GetEntryCount(); ++i) {
    const ParamEntryPtr member = images.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const ParamEntryPtr id = member->FindEntry("id");
    // An image without a numeric id is skipped, as the id is the map key; a later class with the
    // same id replaces the earlier one.
    if (!id || !(id->IsIntValue() || id->IsFloatValue())) continue;
    ButtonImage image;
    image.id = static_cast<uint32_t>(id->GetInt());
    if (const ParamEntryPtr entry = member->FindEntry("image"))
      image.image = entry->GetValueString().CStr();
    if (const ParamEntryPtr entry = member->FindEntry("size"))
      image.size = entry->GetValueString().CStr();
    buttonImages_[image.id] = std::move(image);
  }
}

void Input::LoadConfig(const ParamClass& config) {
  // Only the address is kept, so the configuration must outlive later scheme and curve loads.
  config_ = &config;
  if (const ParamEntryPtr images = ConfigClass(config, "RscButtonImages"))
    ReadButtonImages(*images);
  if (const ParamEntryPtr presets = ConfigClass(config, "CfgDefaultKeysPresets")) {
    profiles_.LoadPresets(*presets, true);
    profiles_.SelectDefault();
  }
  if (const ParamEntryPtr conflicts = ConfigClass(config, "UserActionsConflictGroups"))
    conflictGroups_.Load(*conflicts);
  if (const ParamEntryPtr groups = ConfigClass(config, "UserActionGroups"))
    actionGroups_ = ReadUserActionGroups(*groups);
}

std::string Input::GetDefaultControllerScheme() const {
  const ParamEntryPtr presets = ConfigClass(Config(), "CfgDefaultGamepadKeyPresets");
  // The name is "Default" only when the presets class is missing; without ControllerSchemes or
  // defaultScheme it is empty.
  if (!presets) return "Default";
  const ParamEntryPtr schemes = ConfigClass(*presets, "ControllerSchemes");
  if (!schemes) return std::string();
  const ParamEntryPtr name = schemes->FindEntry("defaultScheme");
  return name ? name->GetValueString().CStr() : std::string();
}

void Input::ReadActionBindings(ActionBindings& bindings, const ParamEntry& source,
                               bool axisYInverted) const {
  const ParamEntryPtr gamepad = ConfigClass(source, "Gamepad");
  const ParamEntryPtr actions = gamepad ? ConfigClass(*gamepad, "Actions") : ParamEntryPtr();
  if (!actions) return;
  BindingKeyCap cap(*actions);
  for (int i = 0; i < actions->GetEntryCount(); ++i) {
    const ParamEntryPtr member = actions->GetEntryByIndex(i);
    if (!member) continue;
    RString name = member->GetName();
    // With the Y axis inverted, an entry may name another action, and its binding goes to that
    // one; the action the entry is named after is not touched by it. Entries without such a name
    // bind as usual.
    if (axisYInverted) {
      if (member->IsClass()) {
        if (const ParamEntryPtr y = member->FindEntry("actionNameYAxis"); y && y->IsTextValue())
          name = y->GetValueString();
      } else if (member->IsArray() && member->GetSize() > 3) {
        name = member->GetItem(3).GetValue();
      }
    }
    const int32_t action = FindUserAction(name);
    if (action < 0) continue;
    ActionBinding& binding = bindings[static_cast<size_t>(action)];
    if (member->IsClass()) {
      ReadClassBinding(binding, *member, *actions, name.CStr(), sensitivity_, cap);
    } else if (member->IsArray()) {
      ReadArrayBinding(binding, *member, *actions, cap);
    }
  }
}

void Input::LoadControllerSchemes() {
  // Cleared before anything can return early: without a usable scheme no vehicle bindings remain,
  // and an empty list is one condition for queries to read the resolved keys.
  vehicleBindings_.clear();
  const ParamEntryPtr presets = ConfigClass(Config(), "CfgDefaultGamepadKeyPresets");
  if (!presets) return;
  const ParamEntryPtr schemes = ConfigClass(*presets, "ControllerSchemes");
  if (!schemes) return;
  ParamEntryPtr scheme = ConfigClass(*schemes, controllerScheme_.c_str());
  // A missing scheme falls back to the first class in ControllerSchemes, passing over plain values
  // such as defaultScheme. The stored name follows, so ControllerScheme() reports the scheme in
  // use.
  if (!scheme) {
    ParamEntryPtr first;
    for (int i = 0; i < schemes->GetEntryCount() && !first; ++i) {
      const ParamEntryPtr member = schemes->GetEntryByIndex(i);
      if (member && member->IsClass()) first = member;
    }
    if (!first) {
      LstF("No controller scheme found in ControllerSchemes");
      return;
    }
    LstF("Controller scheme %s not found", controllerScheme_.c_str());
    scheme = first;
    controllerScheme_ = scheme->GetName().CStr();
  }
  const ParamEntryPtr vehicles = ConfigClass(*scheme, "Vehicles");
  if (!vehicles || vehicles->GetEntryCount() == 0) return;
  size_t count = static_cast<size_t>(vehicles->GetEntryCount());
  // With 70 entries, the first 64 in configuration order are loaded and 6 dropped.
  if (count > kMaxControllerClasses) {
    LstF("%s: more than %zu controller classes; the rest is ignored", vehicles->GetContext().CStr(),
         kMaxControllerClasses);
    count = kMaxControllerClasses;
  }
  // The class's own axisY gives the default, and the first override for the same controller class
  // decides over it, even where the class or its axisY is missing.
  const auto invertedOf = [&](const ParamEntryPtr& member, const char* name) {
    bool inverted = false;
    if (member && member->IsClass()) {
      if (const ParamEntryPtr axisY = member->FindEntry("axisY")) inverted = axisY->GetBool();
    }
    for (const AxisYOverride& entry : axisYOverrides_) {
      if (StrICmp(entry.controllerClass.c_str(), name) == 0) {
        inverted = entry.inverted;
        break;
      }
    }
    return inverted;
  };
  vehicleBindings_.resize(count);
  // Slot 0 serves as the base: it takes the scheme's own Gamepad actions, with the inversion of
  // Characters, and is copied to the other slots before the class loop. Copying after slot 0
  // received its own class's entries would leak them into the other classes.
  ReadActionBindings(vehicleBindings_[0].bindings, *scheme,
                     invertedOf(vehicles->FindEntry("Characters"), "Characters"));
  for (size_t i = 1; i < count; ++i) vehicleBindings_[i].bindings = vehicleBindings_[0].bindings;
  for (size_t i = 0; i < count; ++i) {
    const ParamEntryPtr member = vehicles->GetEntryByIndex(static_cast<int>(i));
    if (!member) continue;
    ControllerVehicleBindings& entry = vehicleBindings_[i];
    entry.name = member->GetName().CStr();
    // Only actions the class lists are overwritten; the rest keep the scheme's bindings.
    if (member->IsClass())
      ReadActionBindings(entry.bindings, *member, invertedOf(member, entry.name.c_str()));
    for (ActionBinding& binding : entry.bindings) binding.keys.shrink_to_fit();
  }
}

void Input::LoadAnalogCurves() {
  const ParamClass& config = Config();
  if (const ParamEntryPtr curves = ConfigClass(config, "DefaultAnalogCurveDefs")) {
    for (int i = 0; i < curves->GetEntryCount(); ++i) {
      const ParamEntryPtr member = curves->GetEntryByIndex(i);
      if (!member || !member->IsClass()) continue;
      const int32_t action = FindUserAction(member->GetName());
      if (action < 0) continue;
      ActionBinding& custom = customBindings_[static_cast<size_t>(action)];
      ActionBinding& character = characterBindings_[static_cast<size_t>(action)];
      const ParamEntryPtr deadZone = member->FindEntry("deadZone");
      // Written before the curve checks, and as 0 when the class has none, so an entry with a
      // missing or invalid curve still changes the dead zone.
      custom.deadZone = character.deadZone = deadZone ? deadZone->GetFloat() : 0.0f;
      const ParamEntryPtr curve = member->FindEntry("curve");
      if (!curve) continue;
      if (!curve->IsArray()) {
        LstF("DefaultAnalogCurveDefs has not valid response curve: %s", member->GetName().CStr());
        continue;
      }
      custom.curve = ActionResponseCurve::CreateFromEntry(*curve);
      character.curve = ActionResponseCurve::CreateFromEntry(*curve);
    }
  }
  // The modules read their own classes of the main configuration: the
  // mouse its "DefaultMouseCurveDefs".
  if (const ParamEntryPtr mouseCurves = ConfigClass(config, "DefaultMouseCurveDefs")) {
    for (InputModule* module : modules_) module->LoadCurves(*mouseCurves);
  }
}
