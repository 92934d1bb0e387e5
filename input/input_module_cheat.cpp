/*
 * Backs flag reads that can consume the flag, so one SetFlag answers one clearing TakeFlag.
 */
#include "input/input_module_cheat.h"

void InputModuleCheat::ResetStates() {
  flags_.fill(0);
  locked_ = 0;
  pending_.clear();
}

bool InputModuleCheat::TakeFlag(uint32_t index, bool clear) {
  if (index >= kFlags) return false;
  const bool set = flags_[index] != 0;
  if (clear) flags_[index] = 0;
  return set;
}
