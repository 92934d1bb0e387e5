/*
 * Supplies the printable names of the data types, taken from a table indexed by the type's number
 * after a range check.
 */
#include "network/formats/network_data_type.h"

namespace {

// Entries stand in the order of the enumerators, since the number is the index: MessageArray is 19
// and finds the twentieth entry. A missing entry would shift the later names and leave a null at
// the end.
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


}  // namespace

const char* NetworkDataTypeName(NetworkDataType type) {
  return IsNetworkDataType(type) ? kTypeNames[static_cast<int32_t>(type)] : "";
}

