// Reads arbitrary bytes as a received cursor output body and both of its
// action lists. A list that reads must write into a new message and read
// back as the same list.

#include <cstddef>
#include <cstdint>

#include "fuzz/persistence/ui_action_fixture.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/manager/format_registry.h"

namespace action_list_fuzz {

extern "C" int VORN_FUZZ_ENTRY(action_list_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterFormats(), true);
  (void)registered;
  ActionList mine;
  ActionList target;
  if (ui_action_fixture::ReadCursorActionLists(data, size, mine, target) > 1) return 0;

  NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
  AutoArray<NetworkMessageRef>* const list = ui_action_fixture::CursorList(*message, "myActions");
  NetworkMessageContext into(message.Get(), nullptr, 0, NetworkTransferDirection::ObjectToRecord);
  if (ActionListTransfer(into, *list, mine, NoActionTypes()) != kNetworkTransferOk) __builtin_trap();
  ActionList again;
  ui_action_fixture::UiActionTypes types;
  NetworkMessageContext back(message.Get(), nullptr, 0, NetworkTransferDirection::RecordToObject);
  if (ActionListTransfer(back, *list, again, types) != kNetworkTransferOk) __builtin_trap();
  // Flag 0 compares the action types: a priority may be NaN.
  if (!ActionListEquals(again, mine, 0)) __builtin_trap();
  return 0;
}

}  // namespace action_list_fuzz
