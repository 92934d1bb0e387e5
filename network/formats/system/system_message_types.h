#pragma once
// The message types whose classes this folder provides: per type its
// number, a constructor, its format builder and its offset table. The
// registration looks a type up here and falls back to a stand-in for the
// types whose classes are provided elsewhere.
//
// Every message class of the folder is the record of its format (one field
// per item, in item order, named like the item) wrapped by
// NetworkSystemMessage, which adds the type number and the class name.
// Types that share one item list share one record, so they share the
// builder and the offset table too and differ only in their number.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_message_registry.h"

struct NetworkMessageTypeBinding {
  int32_t type = -1;
  NetworkMessageCreator create = nullptr;
  NetworkMessageFormat& (*createFormat)(int32_t updateClass,
                                        NetworkMessageFormat& format) = nullptr;
  void (*scanOffsets)(NetworkMessageFormat& format) = nullptr;
};

// The binding of a type whose class this folder provides; null otherwise.
const NetworkMessageTypeBinding* FindSystemMessageType(int32_t type);

template <class Record, int32_t Type>
class NetworkSystemMessage final : public Record {
 public:
  static constexpr int32_t kType = Type;
  const char* GetClassName() const override { return NetworkMessageClassName(Type); }
  int32_t GetNMType() const override { return Type; }
  int32_t FormatType() const override { return Type; }
};

template <class Message>
constexpr NetworkMessageTypeBinding BindMessageType() {
  return {Message::kType, []() -> NetworkMessage* { return new Message; }, &Message::CreateFormat,
          &Message::ScanOffsets};
}

// A type whose record keeps its fields where another type's record keeps
// its own, and so binds them through that record's offset table.
template <class Message, class OffsetTableRecord>
constexpr NetworkMessageTypeBinding BindMessageTypeThrough() {
  return {Message::kType, []() -> NetworkMessage* { return new Message; }, &Message::CreateFormat,
          &OffsetTableRecord::ScanOffsets};
}
