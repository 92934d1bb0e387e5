/*
 * Describes the two format-describing messages in the same terms as the messages they describe.
 * CreateFormat declares the items with their types and defaults, ScanOffsets ties each item name
 * to a field index, and Field turns that index into the field's address.
 */
#include "network/formats/network_format_description.h"

// The address comes back untyped, so the field behind an index has to match the data type its item
// was declared with.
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

// The names must match those given to AddItem in CreateFormat.
void NetworkMessageMsgFormatItem::ScanOffsets(NetworkMessageFormat& format) {
  format.SetItemOffset("name", kName);
  format.SetItemOffset("specs", kSpecs);
}

void* NetworkMessageMsgFormat::Field(int32_t index) {
  switch (index) {
    case kIndex:
      // The parameter hides the member of the same name, hence the explicit this.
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
  // The accessor returns null until storage exists, so Allocate has to come before the default is
  // written.
  format.Item(index).value.Allocate();
  *format.Item(index).value.GetInteger() = -1;
  const int items =
      format.AddItem("items", NetworkDataType::MessageArray, NetworkCompression::None, "", 0, 0.0f);
  // For a message array the default holds no elements but the type number of the nested message,
  // here 0.
  format.Item(items).value.Allocate();
  *format.Item(items).value.GetIntLike() = NetworkMessageMsgFormatItem::kType;
  return format;
}

void NetworkMessageMsgFormat::ScanOffsets(NetworkMessageFormat& format) {
  format.SetItemOffset("index", kIndex);
  format.SetItemOffset("items", kItems);
}
