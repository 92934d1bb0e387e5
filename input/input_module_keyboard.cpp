/*
 * Serves key states from a fixed table and queues raw events up to a limit.
 */
#include "input/input_module_keyboard.h"

void InputModuleKeyboard::ResetStates() {
  for (KeyState& key : keys_) ResetKeyState(key);
}

const KeyState& InputModuleKeyboard::GetKeyState(uint32_t code) const {
  // The mask keeps the index inside the table: 0x11E reads key 0x1E.
  return keys_[code & 0xFF];
}

void InputModuleKeyboard::ClearEdges() {
  for (KeyState& key : keys_) ClearKeyEdges(key);
}

bool InputModuleKeyboard::QueueRawKey(const RawKey& key) {
  if (queue_.size() >= kMaxQueued) return false;
  queue_.push_back(key);
  return true;
}
