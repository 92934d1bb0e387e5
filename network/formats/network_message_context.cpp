/*
 * Moves a format's item list into a NetworkMessageMsgFormat record when sending, and rebuilds the
 * list from such a record when receiving. TransferFormatItems handles the whole list and its
 * checks, and TransferFormatItem copies one item in the direction IsSending gives. Item order is
 * kept both ways, since message bodies are laid out in that order.
 */
#include <utility>

#include "core/diagnostics.h"
#include "network/formats/network_format_description.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_simple_object.h"

int32_t NetworkMessageContext::TransferFormatItems(NetworkMessageFormatBase& format) const {
  NetworkMessage* const message = record_;
  // The type check is what makes the static_cast below valid.
  if (message == nullptr || message->GetNMType() != NetworkMessageMsgFormat::kType) {
    ErrF("A format travels only in a %s record", "NetworkMessageMsgFormat");
    return kNetworkTransferBadRecord;
  }
  auto& record = static_cast<NetworkMessageMsgFormat&>(*message);

  if (IsSending()) {
    record.items.Clear();
    record.items.Resize(format.NItems());
    for (int i = 0; i < format.NItems(); ++i) {
      Ref<NetworkMessageMsgFormatItem> element(new NetworkMessageMsgFormatItem);
      const int32_t result = TransferFormatItem(format.Item(i), *element);
      if (result > 1) return result;
      record.items[i] = element;
    }
    return kNetworkTransferOk;
  }

  // A format received from a remote peer must never replace the server's
  // own formats; only a caller that knows better may say otherwise.
  if (format.IsRegistered() && !MayReplaceRegisteredFormat()) {
    ErrF("A format description may not replace a registered format");
    return kNetworkTransferRefused;
  }
  // Built aside and swapped in whole, so a bad element leaves the format as
  // it was.
  AutoArray<NetworkMessageFormatItem> items;
  items.Resize(record.items.Size());
  for (int i = 0; i < record.items.Size(); ++i) {
    NetworkMessage* const element = record.items[i].Get();
    // One missing or mistyped element rejects the whole description: with three elements and the
    // second null, the format keeps all its former items.
    if (element == nullptr || element->GetNMType() != NetworkMessageMsgFormatItem::kType) {
      ErrF("Format description item %d is missing", i);
      return kNetworkTransferBadRecord;
    }
    const int32_t result =
        TransferFormatItem(items[i], static_cast<NetworkMessageMsgFormatItem&>(*element));
    if (result > 1) return result;
  }
  format.ReplaceItems(std::move(items));
  return kNetworkTransferOk;
}

// Name and value specification are all that travels. The field offset is not transferred, so a
// received item keeps the offset it was constructed with.
int32_t NetworkMessageContext::TransferFormatItem(NetworkMessageFormatItem& item,
                                                  NetworkMessageMsgFormatItem& record) const {
  if (IsSending()) {
    record.name = item.name;
    record.specs.Copy(item.value);
  } else {
    item.name = record.name;
    item.value.Copy(record.specs);
  }
  return kNetworkTransferOk;
}
