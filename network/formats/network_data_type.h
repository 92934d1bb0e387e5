#pragma once
// The data types of format items and the compression methods that encode
// them. Both travel on the wire as 32-bit numbers (inside item
// descriptions), so neither enumeration is closed: a received number may
// lie outside it and every user checks with the functions below.

#include <cstdint>

enum class NetworkDataType : int32_t {
  Bool = 0,
  Byte = 1,
  Integer = 2,
  Int64 = 3,
  Float = 4,
  String = 5,
  StringB = 6,
  RawData = 7,
  Time = 8,
  Vector = 9,
  Matrix = 10,
  Quaternion = 11,
  BoolArray = 12,
  IntArray = 13,
  FloatArray = 14,
  StringArray = 15,
  StringBArray = 16,
  Sentence = 17,
  Message = 18,
  MessageArray = 19,
  OptionalMessage = 20,
  Ref = 21,
  RefArray = 22,
  IntRefArray = 23,
  Reserved24 = 24,
  ItemSpec = 25,
  StringList = 26,
  RawMatrix = 27,
  Block16Array = 28,
  LocalizedString = 29,
  LocalizedStringArray = 30,
  Variables = 31,
  SynchronizedVariables = 32,
  TransferAmmoInfoArray = 33,
  NetworkInputMessageData = 34,
};

inline constexpr int32_t kNetworkDataTypeCount = 35;
// The "unset" data type of a value holder.
inline constexpr NetworkDataType kNoNetworkDataType = static_cast<NetworkDataType>(-1);

enum class NetworkCompression : int32_t {
  None = 0,
  VarUInt = 1,
  Compact = 2,
  ActionNames = 3,
  UnitByte = 4,
  DoubleUnitByte = 5,
  SignedUnitByte = 6,
  AngleByte = 7,
  UnitVarInt = 8,
  AngleVarInt = 9,
  Fixed8 = 10,
  WorldPosition = 11,
  Orientation = 12,
};

inline constexpr int32_t kNetworkCompressionCount = 13;

inline bool IsNetworkDataType(NetworkDataType type) {
  return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) < kNetworkDataTypeCount;
}

// The type's name ("Bool", "Integer", ...); "" outside the enumeration.
const char* NetworkDataTypeName(NetworkDataType type);

// True for the three nested-message types, whose values the format
// machinery encodes.
inline bool IsNetworkMessageType(NetworkDataType type) {
  return type == NetworkDataType::Message || type == NetworkDataType::MessageArray ||
         type == NetworkDataType::OptionalMessage;
}

// Whether the type has a wire form with the method (the table in
// network/formats/README.md). Nested-message types accept every method of
// the enumeration; Reserved24, ItemSpec and numbers outside the
// enumerations accept none.
bool NetworkAcceptsCompression(NetworkDataType type, NetworkCompression method);
