/*
 * Limits how many keys a single binding may take: up to 32 are appended, and one more is refused,
 * with one report per cap object.
 */
#include "input/action_binding.h"

#include "config/param_entry.h"
#include "core/diagnostics.h"

BindingKeyCap::BindingKeyCap(const ParamEntry& owner) : owner_(owner) {}

bool BindingKeyCap::Append(std::vector<InputKey>& keys, InputKey key) {
  if (keys.size() < kMaxBindingKeys) {
    keys.push_back(key);
    return true;
  }
  if (!reported_) {
    LstF("%s: a binding holds more than %zu keys; the rest is ignored", owner_.GetContext().CStr(),
         kMaxBindingKeys);
    reported_ = true;
  }
  return false;
}
