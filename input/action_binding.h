#pragma once
// The keys bound to one user action, with the dead zone and response curve
// they share, and the per-vehicle-class binding sets of a controller scheme.

#include <array>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "input/input_key.h"
#include "input/response_curve.h"
#include "input/user_action_table.h"

struct ActionBinding {
  std::vector<InputKey> keys;
  float deadZone = 0.0f;
  Ref<IActionResponseCurve> curve{GetIdentityResponseCurve()};
};

using ActionBindings = std::array<ActionBinding, kUserActionCount>;

class ParamEntry;

// The most keys one binding keeps from the configuration or the profile.
inline constexpr size_t kMaxBindingKeys = 32;

// Appends keys read from one configuration class up to kMaxBindingKeys per
// binding; the first key refused writes one report line naming the class.
class BindingKeyCap {
 public:
  explicit BindingKeyCap(const ParamEntry& owner);
  bool Append(std::vector<InputKey>& keys, InputKey key);

 private:
  const ParamEntry& owner_;
  bool reported_ = false;
};

// One class of a scheme's "Vehicles": the controller class name it serves
// ("Characters", "Ground", "Aircraft") and its bindings.
struct ControllerVehicleBindings {
  std::string name;
  ActionBindings bindings;
};
