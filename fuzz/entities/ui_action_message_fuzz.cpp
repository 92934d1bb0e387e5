// Arbitrary bytes as the body of a received cursor output (type 12) whose
// two lists hold "UpdateUIAction" records (type 175), each record rebuilt
// into a menu entry as a client does. An entry that keeps its action sends
// a record that rebuilds the same action; the lists sent again read back
// as they were sent.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/entity_user_actions.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/format_registry.h"

namespace ui_action_message_fuzz {
namespace {

// Every target the fuzzer names is unknown: the action keeps none.
UIActionTransfer Receiving() {
  UIActionTransfer context;
  context.sending = false;
  context.resolve = [](const NetworkId&) -> Object* { return nullptr; };
  return context;
}

std::vector<OfferedAction> Rebuilt(const std::vector<OfferedAction>& received) {
  const UIActionTransfer receiving = Receiving();
  std::vector<OfferedAction> sent;
  for (const OfferedAction& record : received) {
    UIAction entry;
    OfferedAction copy = record;
    if (entry.TransferMsg(copy, receiving) > 1) __builtin_trap();
    const OfferedAction again = entry.ToRecord();
    if (entry.action != nullptr) {
      UIAction second;
      OfferedAction resent = again;
      second.TransferMsg(resent, receiving);
      if (second.action == nullptr || !second.action->IsEqual(entry.action.Get())) __builtin_trap();
    } else if (again.action.type != -1) {
      __builtin_trap();
    }
    sent.push_back(again);
  }
  return sent;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(ui_action_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterFormats(), true);
  (void)registered;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(kUpdateServerCursorOutputType);
  NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
  if (format == nullptr || !message) __builtin_trap();
  NetworkMessageReader reader(data, static_cast<int>(size));
  NetworkDecodeOptions options;
  options.report = [](void*, const char*) {};
  if (!DecodeItems(*message, reader, *format, kUpdateServerCursorOutputType, options)) return 0;
  CursorOutputLists lists;
  if (!ReadCursorOutputMessage(*message, lists)) return 0;

  const std::vector<OfferedAction> mine = Rebuilt(lists.myActions);
  const std::vector<OfferedAction> target = Rebuilt(lists.targetActions);
  NetworkMessageRef resent = MakeCursorOutputMessage(mine, target);
  if (!resent) __builtin_trap();
  CursorOutputLists back;
  if (!ReadCursorOutputMessage(*resent, back)) __builtin_trap();
  const size_t cap = kMaxCursorListEntries;
  if (back.myActions.size() != std::min(mine.size(), cap) || back.targetActions.size() != std::min(target.size(), cap))
    __builtin_trap();
  for (size_t i = 0; i < back.myActions.size(); ++i) {
    if (!(back.myActions[i] == mine[i])) __builtin_trap();
  }
  for (size_t i = 0; i < back.targetActions.size(); ++i) {
    if (!(back.targetActions[i] == target[i])) __builtin_trap();
  }
  return 0;
}

}  // namespace ui_action_message_fuzz
