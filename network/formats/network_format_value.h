#pragma once
// One typed value held apart from any message record: the default of a
// format item, or an item's type and default travelling inside a format
// description. The holder owns its storage and copies it deeply.

#include <cstdint>
#include <memory>

#include "network/formats/network_data_type.h"
#include "network/formats/network_value_types.h"

class NetworkValueStorage;

class NetworkFormatValue {
 public:
  NetworkFormatValue();
  NetworkFormatValue(NetworkDataType type, NetworkCompression compression, bool diff);
  NetworkFormatValue(const NetworkFormatValue& other);
  NetworkFormatValue& operator=(const NetworkFormatValue& other);
  NetworkFormatValue(NetworkFormatValue&& other) noexcept;
  NetworkFormatValue& operator=(NetworkFormatValue&& other) noexcept;
  ~NetworkFormatValue();

  NetworkDataType DataType() const { return dataType_; }
  NetworkCompression Compression() const { return compression_; }
  bool Diff() const { return diff_; }
  // Describes the value anew; any storage is released first.
  void Set(NetworkDataType type, NetworkCompression compression, bool diff);
  void SetDiff(bool diff) { diff_ = diff; }

  // Creates value-initialised storage for the data type (the nested-message
  // types hold the nested message's type number). ItemSpec and numbers
  // outside the enumeration have no storage: "Unsupported type" through
  // ErrF, and the storage stays null.
  void Allocate();
  // Takes the source's description and a deep copy of its value.
  void Copy(const NetworkFormatValue& source);
  // Releases the storage.
  void Destroy();

  bool HasStorage() const { return storage_ != nullptr; }
  // The storage of the data type (network_value_types.h), or null.
  void* Storage();
  const void* Storage() const;

  // The storage when the data type is the expected one; otherwise "Unexpected
  // type" and "Unexpected type: %i %s" through ErrF, and null.
  bool* GetBool();
  int32_t* GetInteger();
  int64_t* GetInt64();
  float* GetFloat();
  RString* GetString();
  NetworkRawData* GetRawData();
  int32_t* GetTime();
  Vector3* GetVector();
  Matrix3* GetMatrix();
  Quaternion* GetQuaternion();
  NetworkBoolArray* GetBoolArray();
  NetworkIntArray* GetIntArray();
  NetworkFloatArray* GetFloatArray();
  NetworkStringArray* GetStringArray();
  NetworkStringBArray* GetStringBArray();
  NetworkSentence* GetSentence();
  NetworkRef* GetRef();
  NetworkRefArray* GetRefArray();
  NetworkLocalizedString* GetLocalizedString();
  NetworkLocalizedStringArray* GetLocalizedStringArray();
  NetworkVariables* GetVariables();
  NetworkSynchronizedVariables* GetSynchronizedVariables();
  NetworkTransferAmmoInfoArray* GetTransferAmmoInfoArray();
  NetworkInputMessageData* GetNetworkInputMessageData();
  // The nested message type number of Message, MessageArray and
  // OptionalMessage; "Unexpected type" through ErrF and null otherwise.
  int32_t* GetIntLike();

 private:
  void* Expect(NetworkDataType expected);

  NetworkDataType dataType_ = kNoNetworkDataType;
  NetworkCompression compression_ = NetworkCompression::None;
  bool diff_ = false;
  std::unique_ptr<NetworkValueStorage> storage_;
};

// Copies one value of the data type between two storages (deep, strings by
// reference). False, copying nothing, for the nested-message types, ItemSpec
// and numbers outside the enumeration.
bool NetworkCopyValue(NetworkDataType type, void* destination, const void* source);
