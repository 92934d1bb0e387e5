// Cloning and the difference operations of the message bases. Both walk
// the record's format: the items bound to fields are the record's content.

#include <cstring>

#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "network/formats/network_data_type.h"
#include "network/formats/network_format_value.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_value_codec.h"

namespace {

const NetworkMessageFormat* FormatOf(const NetworkMessage& message) {
  return GetNetworkMessageFormat(message.FormatType());
}

// The size of a value held inline with no padding; 0 for anything else.
size_t FixedSize(NetworkDataType type) {
  switch (type) {
    case NetworkDataType::Bool:
      return sizeof(bool);
    case NetworkDataType::Integer:
    case NetworkDataType::Time:
      return sizeof(int32_t);
    case NetworkDataType::Int64:
      return sizeof(int64_t);
    case NetworkDataType::Float:
      return sizeof(float);
    case NetworkDataType::Vector:
      return sizeof(Vector3);
    case NetworkDataType::Matrix:
    case NetworkDataType::RawMatrix:
      return sizeof(Matrix3);
    case NetworkDataType::Quaternion:
      return sizeof(Quaternion);
    default:
      return 0;
  }
}

// Two values are equal when they encode to the same bytes with the item's
// method: what the receiver could tell apart is what counts as a change.
// Nested messages compare by identity.
bool SameValue(const NetworkMessageFormatItem& item, const void* current, const void* previous,
               NetworkMessageWriter& currentBytes, NetworkMessageWriter& previousBytes) {
  const NetworkDataType type = item.value.DataType();
  if (type == NetworkDataType::MessageArray) {
    // The field is the array itself: the same nested messages in the same places.
    const auto& now = *static_cast<const AutoArray<NetworkMessageRef>*>(current);
    const auto& before = *static_cast<const AutoArray<NetworkMessageRef>*>(previous);
    if (now.Size() != before.Size()) return false;
    for (int i = 0; i < now.Size(); ++i) {
      if (now[i].Get() != before[i].Get()) return false;
    }
    return true;
  }
  if (IsNetworkMessageType(type)) {
    return static_cast<const NetworkMessageRef*>(current)->Get() ==
           static_cast<const NetworkMessageRef*>(previous)->Get();
  }
  // Identical bits encode to identical bytes: the common case of an
  // unchanged number or vector needs no encoding. Values whose bits differ
  // may still encode alike (a quantized float), so they are encoded.
  if (const size_t size = FixedSize(type); size != 0 && std::memcmp(current, previous, size) == 0) {
    return true;
  }
  currentBytes.Clear();
  previousBytes.Clear();
  const NetworkCompression method = item.value.Compression();
  if (!NetworkWriteValue(currentBytes, type, method, current) ||
      !NetworkWriteValue(previousBytes, type, method, previous)) {
    return false;
  }
  return currentBytes.Size() == previousBytes.Size() &&
         std::memcmp(currentBytes.Data(), previousBytes.Data(),
                     static_cast<size_t>(currentBytes.Size())) == 0;
}

// Resets a field to the empty value of its data type.
void ResetValue(NetworkDataType type, void* field) {
  if (type == NetworkDataType::MessageArray) {
    static_cast<AutoArray<NetworkMessageRef>*>(field)->Clear();
    return;
  }
  if (IsNetworkMessageType(type)) {
    *static_cast<NetworkMessageRef*>(field) = nullptr;
    return;
  }
  // One empty value per data type, made once and only read afterwards.
  static const auto* const empties = [] {
    auto* const made = new NetworkFormatValue[kNetworkDataTypeCount];
    for (int32_t t = 0; t < kNetworkDataTypeCount; ++t) {
      const auto dataType = static_cast<NetworkDataType>(t);
      if (dataType == NetworkDataType::ItemSpec || IsNetworkMessageType(dataType)) continue;
      made[t].Set(dataType, NetworkCompression::None, false);
      made[t].Allocate();
    }
    return made;
  }();
  const auto index = static_cast<int32_t>(type);
  if (index < 0 || index >= kNetworkDataTypeCount || !empties[index].HasStorage()) return;
  NetworkCopyValue(type, field, empties[index].Storage());
}

bool CopyValue(NetworkDataType type, void* to, const void* from) {
  if (IsNetworkMessageType(type)) {
    // Nested messages are shared: the receiver never edits a message it
    // keeps as the base of later differences.
    if (type == NetworkDataType::MessageArray) {
      *static_cast<AutoArray<NetworkMessageRef>*>(to) =
          *static_cast<const AutoArray<NetworkMessageRef>*>(from);
    } else {
      *static_cast<NetworkMessageRef*>(to) = *static_cast<const NetworkMessageRef*>(from);
    }
    return true;
  }
  return NetworkCopyValue(type, to, from);
}

}  // namespace

NetworkMessage* NetworkMessage::CreateSameClass() const {
  const NetworkMessageCreator create = GetNetworkMessageCreator(FormatType());
  return create != nullptr ? create() : nullptr;
}

NetworkMessageRef NetworkMessage::Clone() const {
  NetworkMessageRef copy(CreateSameClass());
  if (copy == nullptr) return nullptr;
  if (const NetworkMessageFormat* const format = FormatOf(*this)) {
    if (!CopyMessage(*copy, *this, *format)) return nullptr;
  }
  copy->time = time;
  copy->encodedSize = encodedSize;
  NetworkDiffMask mask;
  GetDiffMask(mask);
  copy->SetDiffMask(mask);
  copy->CopyUnboundFrom(*this);
  return copy;
}

void NetworkMessageWithSimulationTime::CopyUnboundFrom(const NetworkMessage& source) {
  if (const auto* const timed = dynamic_cast<const NetworkMessageWithSimulationTime*>(&source))
    simulationTime = timed->simulationTime;
}

void NetworkMessageDiffed::CalculateDiff(const NetworkMessage& previous, NetworkDiffMask& mask) {
  const NetworkMessageFormat* const format = FormatOf(*this);
  if (format == nullptr || previous.FormatType() != FormatType()) {
    // Nothing to compare with: every diffed item counts as changed.
    const int count = format != nullptr ? format->DiffCount() : 0;
    for (int i = 0; i < count; ++i) mask.Append(true);
    return;
  }
  NetworkMessageWriter currentBytes;
  NetworkMessageWriter previousBytes;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    if (!item.value.Diff()) continue;
    void* const field =
        item.offset != NetworkMessageFormatItem::kUnbound ? Field(item.offset) : nullptr;
    const void* const before =
        item.offset != NetworkMessageFormatItem::kUnbound ? previous.Field(item.offset) : nullptr;
    // An unbound item always carries its default: unchanged by definition.
    if (field == nullptr || before == nullptr) {
      mask.Append(false);
      continue;
    }
    const bool same = SameValue(item, field, before, currentBytes, previousBytes);
    if (same) ResetValue(item.value.DataType(), field);
    mask.Append(!same);
  }
}

NetworkApplyDiffResult NetworkMessageDiffed::ApplyDiff(const NetworkMessage* previous,
                                                       const NetworkDiffMask& mask) {
  if (previous == nullptr) return NetworkApplyDiffResult::MissingBase;
  if (previous->FormatType() != FormatType()) return NetworkApplyDiffResult::WrongBase;
  const NetworkMessageFormat* const format = FormatOf(*this);
  if (format == nullptr) return NetworkApplyDiffResult::Applied;
  NetworkDiffMask cursor = mask;
  cursor.Rewind();
  for (int i = 0; i < format->NItems() && cursor.HasUnread(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    if (!item.value.Diff()) continue;
    if (cursor.ReadNext()) continue;
    if (item.offset == NetworkMessageFormatItem::kUnbound) continue;
    void* const field = Field(item.offset);
    const void* const before = previous->Field(item.offset);
    if (field == nullptr || before == nullptr) continue;
    if (!CopyValue(item.value.DataType(), field, before)) {
      ErrF("Cannot complete item %s of %s from its base", item.name.CStr(), GetClassName());
      return NetworkApplyDiffResult::WrongBase;
    }
  }
  return NetworkApplyDiffResult::Applied;
}
