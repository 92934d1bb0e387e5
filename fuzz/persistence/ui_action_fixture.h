#pragma once
// A stand-in action type for the action-list transfer: it travels in the
// cursor's nested action record (type 175) as its action type and priority.
// The real action types are not built yet; the test and the fuzz target
// read and write lists through this one.

#include <cstdint>
#include <memory>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/cursor_output_message.h"
#include "network/messages/object_message_items.h"
#include "persistence/action_list.h"

namespace ui_action_fixture {

class UiAction final : public ActionDescriptor {
 public:
  UiAction() = default;
  UiAction(int32_t type, float priority) : type_(type), priority_(priority) {}

  int32_t GetNMType(int32_t) const override { return kUpdateUIActionType; }
  int32_t TransferMsg(NetworkMessageContext& context) override {
    NetworkMessage* const record = context.Record();
    if (record == nullptr) return kNetworkTransferBadRecord;
    auto* const type = static_cast<int32_t*>(
        MessageItemField(*record, kUpdateUIActionType, "actionType", NetworkDataType::Integer));
    auto* const priority = static_cast<float*>(
        MessageItemField(*record, kUpdateUIActionType, "priority", NetworkDataType::Float));
    if (type == nullptr || priority == nullptr) return kNetworkTransferBadRecord;
    if (context.IsSending()) {
      *type = type_;
      *priority = priority_;
    } else {
      type_ = *type;
      priority_ = *priority;
    }
    return kNetworkTransferOk;
  }
  // Flag 0 compares the action type only; any other flag the priority too.
  bool Equals(const ActionDescriptor& other, int32_t flag) const override {
    const auto* const action = dynamic_cast<const UiAction*>(&other);
    if (action == nullptr || action->type_ != type_) return false;
    return flag == 0 || action->priority_ == priority_;
  }

  int32_t Type() const { return type_; }
  float Priority() const { return priority_; }

 private:
  int32_t type_ = 0;
  float priority_ = 0.0f;
};

class UiActionTypes final : public IActionTypes {
 public:
  std::unique_ptr<ActionDescriptor> CreateForMessageType(int32_t messageType) override {
    if (messageType != kUpdateUIActionType) return nullptr;
    return std::make_unique<UiAction>();
  }
};

inline AutoArray<NetworkMessageRef>* CursorList(NetworkMessage& message, const char* name) {
  return static_cast<AutoArray<NetworkMessageRef>*>(MessageItemField(
      message, kUpdateServerCursorOutputType, name, NetworkDataType::MessageArray));
}

// Reads bytes as a received cursor output body and both of its lists, as
// a client does; the transfer's result, or 2 when the body does not decode.
// The formats must be registered.
inline int32_t ReadCursorActionLists(const uint8_t* data, size_t size, ActionList& mine,
                                     ActionList& target) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(kUpdateServerCursorOutputType);
  NetworkMessageRef message = CreateNetworkMessage(kUpdateServerCursorOutputType);
  if (format == nullptr || !message) return kNetworkTransferBadRecord;
  NetworkMessageReader reader(data, static_cast<int>(size));
  NetworkDecodeOptions options;
  options.report = [](void*, const char*) {};
  if (!DecodeItems(*message, reader, *format, kUpdateServerCursorOutputType, options))
    return kNetworkTransferBadRecord;
  AutoArray<NetworkMessageRef>* const myList = CursorList(*message, "myActions");
  AutoArray<NetworkMessageRef>* const targetList = CursorList(*message, "targetActions");
  if (myList == nullptr || targetList == nullptr) return kNetworkTransferBadRecord;
  UiActionTypes types;
  NetworkMessageContext context(message.Get(), nullptr, 0, NetworkTransferDirection::RecordToObject);
  const int32_t result = ActionListTransfer(context, *myList, mine, types);
  if (result > 1) return result;
  return ActionListTransfer(context, *targetList, target, types);
}

}  // namespace ui_action_fixture
