#include "tests/network/formats/random_records.h"

#include "network/formats/network_message_registry.h"

namespace vorn::test {
namespace {

using T = NetworkDataType;
using M = NetworkCompression;

}  // namespace

int32_t NestedType(const NetworkMessageFormatItem& item) {
  const auto* const type = static_cast<const int32_t*>(item.value.Storage());
  return type != nullptr ? *type : -1;
}

bool HasMaker(T type) {
  return IsNetworkDataType(type) && !IsNetworkMessageType(type) && type != T::Reserved24 &&
         type != T::ItemSpec;
}

NetworkMessageRef RecordFiller::Make(int32_t type, int depth) {
  NetworkMessageRef message = CreateNetworkMessage(type);
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (message == nullptr || format == nullptr) return message;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    if (item.offset == NetworkMessageFormatItem::kUnbound) continue;
    void* const field = message->Field(item.offset);
    if (field != nullptr) Fill(item, field, depth);
  }
  if (dynamic_cast<NetworkMessageDiffed*>(message.Get()) != nullptr) {
    NetworkDiffMask mask;
    mask.Resize(maker_.Uniform(0, format->DiffCount() + 3));
    for (int bit = 0; bit < mask.Size(); ++bit) mask.Set(bit, (maker_.Bits() & 1) != 0);
    message->SetDiffMask(mask);
  }
  return message;
}

void RecordFiller::Fill(const NetworkMessageFormatItem& item, void* field, int depth) {
  const T type = item.value.DataType();
  const M method = item.value.Compression();
  switch (type) {
    case T::Message:
      *static_cast<NetworkMessageRef*>(field) = Make(NestedType(item), depth + 1);
      return;
    case T::OptionalMessage:
      *static_cast<NetworkMessageRef*>(field) = depth < kNestingToFill && (maker_.Bits() & 1) != 0
                                                    ? Make(NestedType(item), depth + 1)
                                                    : NetworkMessageRef();
      return;
    case T::MessageArray: {
      auto& array = *static_cast<AutoArray<NetworkMessageRef>*>(field);
      array.Clear();
      const int count = depth < kNestingToFill ? maker_.Count(3) : 0;
      for (int i = 0; i < count; ++i) {
        array.Add((maker_.Bits() & 3) != 0 ? Make(NestedType(item), depth + 1)
                                           : NetworkMessageRef());
      }
      return;
    }
    case T::ItemSpec: {
      NetworkFormatValue itemSpec(T::Integer, M::VarUInt, (maker_.Bits() & 1) != 0);
      itemSpec.Allocate();
      *itemSpec.GetInteger() = maker_.Int();
      static_cast<NetworkFormatValue*>(field)->Copy(itemSpec);
      return;
    }
    default:
      if (HasMaker(type)) maker_.Fill(type, method, field);
  }
}

}  // namespace vorn::test
