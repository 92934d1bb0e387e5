/*
 * Compares lists of player actions and carries them in network messages. The context's direction
 * picks the path: sending makes a record of each action's own message type and has the action fill
 * it, while receiving uses a record's type to make an empty action, which then reads itself. Both
 * paths stop at the first hard failure.
 */
#include "persistence/action_list.h"

#include "network/formats/network_message_registry.h"
#include "network/messages/network_body.h"

namespace {

// With these types an empty received list still transfers, but a first sub-message ends the
// transfer with kNetworkTransferBadRecord.
class NoActionTypesImpl final : public IActionTypes {
 public:
  std::unique_ptr<ActionDescriptor> CreateForMessageType(int32_t) override { return nullptr; }
};

// The constructor takes no guaranteed flag, so the parent's setting is copied over afterwards.
NetworkMessageContext SubContext(const NetworkMessageContext& context, NetworkMessage* record) {
  NetworkMessageContext sub(record, context.Component(), context.MessageClass(),
                            context.IsSending() ? NetworkTransferDirection::ObjectToRecord
                                                : NetworkTransferDirection::RecordToObject);
  sub.SetGuaranteed(context.IsGuaranteed());
  return sub;
}

int32_t TransferInto(NetworkMessageContext& context, AutoArray<NetworkMessageRef>& messages,
                     const ActionList& own) {
  // Tested before the cast to int and before any record is made, so an oversized list leaves the
  // messages untouched.
  if (own.size() > static_cast<size_t>(kNetworkBodyArrayLimit)) return kNetworkTransferRefused;
  messages.Resize(static_cast<int>(own.size()));
  for (size_t i = 0; i < own.size(); ++i) {
    if (!own[i]) return kNetworkTransferRefused;
    NetworkMessageRef record = CreateNetworkMessage(own[i]->GetNMType(context.MessageClass()));
    if (!record) return kNetworkTransferRefused;
    messages[static_cast<int>(i)] = record;
    NetworkMessageContext sub = SubContext(context, record.Get());
    const int32_t result = own[i]->TransferMsg(sub);
    // A 1 does not stop the loop and is not passed on: results 0 and 1 end in kNetworkTransferOk,
    // while 0 and 2 return the 2.
    if (result > 1) return result;
  }
  return kNetworkTransferOk;
}

// A received list is read whole into a fresh list: a refused message
// leaves the own list as it was, never half read.
int32_t TransferOutOf(NetworkMessageContext& context, AutoArray<NetworkMessageRef>& messages,
                      ActionList& own, IActionTypes& types) {
  // The count comes from the received message, so it is bounded before it sizes the reserve.
  if (messages.Size() > kNetworkBodyArrayLimit) return kNetworkTransferBadRecord;
  ActionList received;
  received.reserve(static_cast<size_t>(messages.Size()));
  for (int i = 0; i < messages.Size(); ++i) {
    if (!messages[i]) return kNetworkTransferBadRecord;
    std::unique_ptr<ActionDescriptor> action = types.CreateForMessageType(messages[i]->GetNMType());
    if (!action) return kNetworkTransferBadRecord;
    NetworkMessageContext sub = SubContext(context, messages[i].Get());
    const int32_t result = action->TransferMsg(sub);
    if (result > 1) return result;
    received.push_back(std::move(action));
  }
  own = std::move(received);
  return kNetworkTransferOk;
}

}  // namespace

IActionTypes& NoActionTypes() {
  static NoActionTypesImpl none;
  return none;
}

// Two null slots at the same index count as equal, a null against an action does not.
// TransferInto, by contrast, refuses a list with a null slot.
bool ActionListEquals(const ActionList& a, const ActionList& b, int32_t comparisonFlag) {
  if (&a == &b) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i] || !b[i]) {
      if (a[i] || b[i]) return false;
      continue;
    }
    if (!a[i]->Equals(*b[i], comparisonFlag)) return false;
  }
  return true;
}

int32_t ActionListTransfer(NetworkMessageContext& context, AutoArray<NetworkMessageRef>& messages,
                           ActionList& own, IActionTypes& types) {
  return context.IsSending() ? TransferInto(context, messages, own)
                             : TransferOutOf(context, messages, own, types);
}
