#include "network/formats/network_format_description.h"

#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"

void* NetworkMessageMsgFormatItem::Field(int32_t index) {
  switch (index) {
    case kName:
      return &name;
    case kSpecs:
      return &specs;
    default:
      return nullptr;
  }
}

NetworkMessageFormat& NetworkMessageMsgFormatItem::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  format.AddItem("name", NetworkDataType::String, NetworkCompression::Compact, "", 0, 0.0f);
  format.AddItem("specs", NetworkDataType::ItemSpec, NetworkCompression::None, "", 0, 0.0f);
  return format;
}

void NetworkMessageMsgFormatItem::ScanOffsets(NetworkMessageFormat& format) {
  format.SetItemOffset("name", kName);
  format.SetItemOffset("specs", kSpecs);
}

void* NetworkMessageMsgFormat::Field(int32_t index) {
  switch (index) {
    case kIndex:
      return &this->index;
    case kItems:
      return &items;
    default:
      return nullptr;
  }
}

NetworkMessageFormat& NetworkMessageMsgFormat::CreateFormat(int32_t, NetworkMessageFormat& format) {
  const int index =
      format.AddItem("index", NetworkDataType::Integer, NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(index).value.Allocate();
  *format.Item(index).value.GetInteger() = -1;
  const int items =
      format.AddItem("items", NetworkDataType::MessageArray, NetworkCompression::None, "", 0, 0.0f);
  format.Item(items).value.Allocate();
  *format.Item(items).value.GetIntLike() = NetworkMessageMsgFormatItem::kType;
  return format;
}

void NetworkMessageMsgFormat::ScanOffsets(NetworkMessageFormat& format) {
  format.SetItemOffset("index", kIndex);
  format.SetItemOffset("items", kItems);
}

void TransferFormatToRecord(const NetworkMessageFormatBase& format,
                            NetworkMessageMsgFormat& record) {
  record.items.Clear();
  record.items.Resize(format.NItems());
  for (int i = 0; i < format.NItems(); ++i) {
    Ref<NetworkMessageMsgFormatItem> element(new NetworkMessageMsgFormatItem);
    element->name = format.Item(i).name;
    element->specs.Copy(format.Item(i).value);
    record.items[i] = element;
  }
}

bool TransferRecordToFormat(const NetworkMessageMsgFormat& record, NetworkMessageFormat& format,
                            ReplaceRegisteredFormat replace) {
  if (format.IsRegistered() && replace != ReplaceRegisteredFormat::kYes) {
    ErrF("A format description may not replace a registered format");
    return false;
  }
  AutoArray<NetworkMessageFormatItem> items;
  items.Resize(record.items.Size());
  for (int i = 0; i < record.items.Size(); ++i) {
    const NetworkMessage* const message = record.items[i].Get();
    if (message == nullptr || message->GetNMType() != NetworkMessageMsgFormatItem::kType) {
      ErrF("Format description item %d is missing", i);
      return false;
    }
    const auto* const element = static_cast<const NetworkMessageMsgFormatItem*>(message);
    items[i].name = element->name;
    items[i].value.Copy(element->specs);
  }
  format.ReplaceFromDescription(std::move(items));
  return true;
}
