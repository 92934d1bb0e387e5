#pragma once
// The data types of format items and the compression methods that encode
// them. Both travel on the wire as 32-bit numbers (inside item
// descriptions), so neither enumeration is closed: a received number may
// lie outside it and every user checks with the functions below.

#include <cstdint>
#include <initializer_list>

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

namespace network_data_type_detail {

inline constexpr uint32_t Methods(std::initializer_list<int> methods) {
  uint32_t mask = 0;
  for (const int m : methods) mask |= 1u << m;
  return mask;
}

inline constexpr uint32_t kNatural = Methods({0, 2});
inline constexpr uint32_t kInteger = Methods({0, 1, 2});
inline constexpr uint32_t kInt64 = Methods({0, 1});
inline constexpr uint32_t kFloat = Methods({0, 2, 4, 5, 6, 7, 8, 9, 10});
inline constexpr uint32_t kString = Methods({0, 2, 3});
inline constexpr uint32_t kVector = Methods({0, 2, 4, 11});
inline constexpr uint32_t kMatrix = Methods({0, 2, 12});
inline constexpr uint32_t kRawOnly = Methods({0});
inline constexpr uint32_t kAny = (1u << kNetworkCompressionCount) - 1;

// The methods each type accepts. A compound type accepts the methods that
// all of its elements written with the item's method accept; one whose
// elements have fixed forms accepts the natural methods 0 and 2.
inline constexpr uint32_t kAccepted[kNetworkDataTypeCount] = {
    kNatural,  // Bool
    kNatural,  // Byte
    kInteger,  // Integer
    kInt64,    // Int64
    kFloat,    // Float
    kString,   // String
    kString,   // StringB
    kNatural,  // RawData
    kNatural,  // Time
    kVector,   // Vector
    kMatrix,   // Matrix
    kNatural,  // Quaternion
    kNatural,  // BoolArray
    kInteger,  // IntArray
    kFloat,    // FloatArray
    kString,   // StringArray
    kString,   // StringBArray
    kNatural,  // Sentence: String and Float
    kAny,      // Message
    kAny,      // MessageArray
    kAny,      // OptionalMessage
    kNatural,  // Ref
    kNatural,  // RefArray
    kNatural,  // IntRefArray: Integer and Ref
    0,         // Reserved24
    0,         // ItemSpec
    kString,   // StringList
    kRawOnly,  // RawMatrix
    kRawOnly,  // Block16Array
    kString,   // LocalizedString
    kString,   // LocalizedStringArray
    kNatural,  // Variables
    kNatural,  // SynchronizedVariables
    kNatural,  // TransferAmmoInfoArray
    kNatural,  // NetworkInputMessageData
};

}  // namespace network_data_type_detail

// Whether the type has a wire form with the method (the table in
// network/formats/README.md). Nested-message types accept every method of
// the enumeration; Reserved24, ItemSpec and numbers outside the
// enumerations accept none.
// Inline: every value written or read asks, mostly with constant arguments.
inline bool NetworkAcceptsCompression(NetworkDataType type, NetworkCompression method) {
  const int32_t m = static_cast<int32_t>(method);
  if (!IsNetworkDataType(type) || m < 0 || m >= kNetworkCompressionCount) return false;
  return (network_data_type_detail::kAccepted[static_cast<int32_t>(type)] >> m & 1u) != 0;
}
