#include "network/formats/network_data_type.h"

#include <initializer_list>

namespace {

constexpr const char* kTypeNames[kNetworkDataTypeCount] = {
    "Bool",
    "Byte",
    "Integer",
    "Int64",
    "Float",
    "String",
    "StringB",
    "RawData",
    "Time",
    "Vector",
    "Matrix",
    "Quaternion",
    "BoolArray",
    "IntArray",
    "FloatArray",
    "StringArray",
    "StringBArray",
    "Sentence",
    "Message",
    "MessageArray",
    "OptionalMessage",
    "Ref",
    "RefArray",
    "IntRefArray",
    "Reserved24",
    "ItemSpec",
    "StringList",
    "RawMatrix",
    "Block16Array",
    "LocalizedString",
    "LocalizedStringArray",
    "Variables",
    "SynchronizedVariables",
    "TransferAmmoInfoArray",
    "NetworkInputMessageData",
};

constexpr uint32_t Methods(std::initializer_list<int> methods) {
  uint32_t mask = 0;
  for (const int m : methods) mask |= 1u << m;
  return mask;
}

constexpr uint32_t kNatural = Methods({0, 2});
constexpr uint32_t kInteger = Methods({0, 1, 2});
constexpr uint32_t kInt64 = Methods({0, 1});
constexpr uint32_t kFloat = Methods({0, 2, 4, 5, 6, 7, 8, 9, 10});
constexpr uint32_t kString = Methods({0, 2, 3});
constexpr uint32_t kVector = Methods({0, 2, 4, 11});
constexpr uint32_t kMatrix = Methods({0, 2, 12});
constexpr uint32_t kRawOnly = Methods({0});
constexpr uint32_t kAny = (1u << kNetworkCompressionCount) - 1;

// The methods each type accepts. A compound type accepts the methods that
// all of its elements written with the item's method accept; one whose
// elements have fixed forms accepts the natural methods 0 and 2.
constexpr uint32_t kAccepted[kNetworkDataTypeCount] = {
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

}  // namespace

const char* NetworkDataTypeName(NetworkDataType type) {
  return IsNetworkDataType(type) ? kTypeNames[static_cast<int32_t>(type)] : "";
}

bool NetworkAcceptsCompression(NetworkDataType type, NetworkCompression method) {
  const int32_t m = static_cast<int32_t>(method);
  if (!IsNetworkDataType(type) || m < 0 || m >= kNetworkCompressionCount) return false;
  return (kAccepted[static_cast<int32_t>(type)] >> m & 1u) != 0;
}
