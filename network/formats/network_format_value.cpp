#include "network/formats/network_format_value.h"

#include "core/diagnostics.h"

// Type-erased storage: one concrete holder per storage type.
class NetworkValueStorage {
 public:
  virtual ~NetworkValueStorage() = default;
  virtual void* Get() = 0;
  virtual std::unique_ptr<NetworkValueStorage> Clone() const = 0;
};

namespace {

template <class T>
class TypedStorage final : public NetworkValueStorage {
 public:
  TypedStorage() : value_() {}
  explicit TypedStorage(const T& value) : value_(value) {}
  void* Get() override { return &value_; }
  std::unique_ptr<NetworkValueStorage> Clone() const override {
    return std::make_unique<TypedStorage>(value_);
  }

 private:
  T value_;
};

template <class T>
std::unique_ptr<NetworkValueStorage> Make() {
  return std::make_unique<TypedStorage<T>>();
}

std::unique_ptr<NetworkValueStorage> MakeStorage(NetworkDataType type) {
  switch (type) {
    case NetworkDataType::Bool:
      return Make<bool>();
    case NetworkDataType::Byte:
      return Make<uint8_t>();
    case NetworkDataType::Integer:
    case NetworkDataType::Time:
    case NetworkDataType::Message:
    case NetworkDataType::MessageArray:
    case NetworkDataType::OptionalMessage:
      return Make<int32_t>();
    case NetworkDataType::Int64:
      return Make<int64_t>();
    case NetworkDataType::Float:
      return Make<float>();
    case NetworkDataType::String:
      return Make<RString>();
    case NetworkDataType::StringB:
      return Make<InternedString>();
    case NetworkDataType::RawData:
      return Make<NetworkRawData>();
    case NetworkDataType::Vector:
      return Make<Vector3>();
    case NetworkDataType::Matrix:
    case NetworkDataType::RawMatrix:
      return Make<Matrix3>();
    case NetworkDataType::Quaternion:
      return Make<Quaternion>();
    case NetworkDataType::BoolArray:
      return Make<NetworkBoolArray>();
    case NetworkDataType::IntArray:
      return Make<NetworkIntArray>();
    case NetworkDataType::FloatArray:
      return Make<NetworkFloatArray>();
    case NetworkDataType::StringArray:
    case NetworkDataType::StringList:
      return Make<NetworkStringArray>();
    case NetworkDataType::StringBArray:
      return Make<NetworkStringBArray>();
    case NetworkDataType::Sentence:
      return Make<NetworkSentence>();
    case NetworkDataType::Ref:
      return Make<NetworkRef>();
    case NetworkDataType::RefArray:
      return Make<NetworkRefArray>();
    case NetworkDataType::IntRefArray:
      return Make<NetworkIntRefArray>();
    case NetworkDataType::Reserved24:
      return Make<NetworkReserved24>();
    case NetworkDataType::Block16Array:
      return Make<NetworkBlock16Array>();
    case NetworkDataType::LocalizedString:
      return Make<NetworkLocalizedString>();
    case NetworkDataType::LocalizedStringArray:
      return Make<NetworkLocalizedStringArray>();
    case NetworkDataType::Variables:
      return Make<NetworkVariables>();
    case NetworkDataType::SynchronizedVariables:
      return Make<NetworkSynchronizedVariables>();
    case NetworkDataType::TransferAmmoInfoArray:
      return Make<NetworkTransferAmmoInfoArray>();
    case NetworkDataType::NetworkInputMessageData:
      return Make<NetworkInputMessageData>();
    case NetworkDataType::ItemSpec:
    default:
      return nullptr;
  }
}

}  // namespace

NetworkFormatValue::NetworkFormatValue() = default;

NetworkFormatValue::NetworkFormatValue(NetworkDataType type, NetworkCompression compression,
                                       bool diff)
    : dataType_(type), compression_(compression), diff_(diff) {}

NetworkFormatValue::NetworkFormatValue(const NetworkFormatValue& other) {
  Copy(other);
}

NetworkFormatValue& NetworkFormatValue::operator=(const NetworkFormatValue& other) {
  if (this != &other) Copy(other);
  return *this;
}

NetworkFormatValue::NetworkFormatValue(NetworkFormatValue&& other) noexcept = default;
NetworkFormatValue& NetworkFormatValue::operator=(NetworkFormatValue&& other) noexcept = default;
NetworkFormatValue::~NetworkFormatValue() = default;

void NetworkFormatValue::Set(NetworkDataType type, NetworkCompression compression, bool diff) {
  storage_.reset();
  dataType_ = type;
  compression_ = compression;
  diff_ = diff;
}

void NetworkFormatValue::Allocate() {
  storage_ = MakeStorage(dataType_);
  if (storage_ == nullptr) ErrF("Unsupported type");
}

void NetworkFormatValue::Copy(const NetworkFormatValue& source) {
  if (this == &source) return;
  dataType_ = source.dataType_;
  compression_ = source.compression_;
  diff_ = source.diff_;
  if (!IsNetworkDataType(dataType_) || dataType_ == NetworkDataType::ItemSpec) {
    // An unset holder copies as unset without a report.
    if (dataType_ != kNoNetworkDataType) ErrF("Unsupported type");
    storage_.reset();
    return;
  }
  storage_ = source.storage_ != nullptr ? source.storage_->Clone() : nullptr;
}

void NetworkFormatValue::Destroy() {
  storage_.reset();
}

void* NetworkFormatValue::Storage() {
  return storage_ != nullptr ? storage_->Get() : nullptr;
}

const void* NetworkFormatValue::Storage() const {
  return storage_ != nullptr ? storage_->Get() : nullptr;
}

void* NetworkFormatValue::Expect(NetworkDataType expected) {
  if (dataType_ == expected) return Storage();
  ErrF("%s", "Unexpected type");
  ErrF("Unexpected type: %i %s", static_cast<int>(expected), NetworkDataTypeName(expected));
  return nullptr;
}

int32_t* NetworkFormatValue::GetIntLike() {
  if (IsNetworkMessageType(dataType_)) return static_cast<int32_t*>(Storage());
  ErrF("%s", "Unexpected type");
  return nullptr;
}

#define VORN_NETWORK_VALUE_ACCESSOR(Name, Type, DataType)         \
  Type* NetworkFormatValue::Name() {                              \
    return static_cast<Type*>(Expect(NetworkDataType::DataType)); \
  }

VORN_NETWORK_VALUE_ACCESSOR(GetBool, bool, Bool)
VORN_NETWORK_VALUE_ACCESSOR(GetInteger, int32_t, Integer)
VORN_NETWORK_VALUE_ACCESSOR(GetInt64, int64_t, Int64)
VORN_NETWORK_VALUE_ACCESSOR(GetFloat, float, Float)
VORN_NETWORK_VALUE_ACCESSOR(GetString, RString, String)
VORN_NETWORK_VALUE_ACCESSOR(GetRawData, NetworkRawData, RawData)
VORN_NETWORK_VALUE_ACCESSOR(GetTime, int32_t, Time)
VORN_NETWORK_VALUE_ACCESSOR(GetVector, Vector3, Vector)
VORN_NETWORK_VALUE_ACCESSOR(GetMatrix, Matrix3, Matrix)
VORN_NETWORK_VALUE_ACCESSOR(GetQuaternion, Quaternion, Quaternion)
VORN_NETWORK_VALUE_ACCESSOR(GetBoolArray, NetworkBoolArray, BoolArray)
VORN_NETWORK_VALUE_ACCESSOR(GetIntArray, NetworkIntArray, IntArray)
VORN_NETWORK_VALUE_ACCESSOR(GetFloatArray, NetworkFloatArray, FloatArray)
VORN_NETWORK_VALUE_ACCESSOR(GetStringArray, NetworkStringArray, StringArray)
VORN_NETWORK_VALUE_ACCESSOR(GetStringBArray, NetworkStringBArray, StringBArray)
VORN_NETWORK_VALUE_ACCESSOR(GetSentence, NetworkSentence, Sentence)
VORN_NETWORK_VALUE_ACCESSOR(GetRef, NetworkRef, Ref)
VORN_NETWORK_VALUE_ACCESSOR(GetRefArray, NetworkRefArray, RefArray)
VORN_NETWORK_VALUE_ACCESSOR(GetLocalizedString, NetworkLocalizedString, LocalizedString)
VORN_NETWORK_VALUE_ACCESSOR(GetLocalizedStringArray, NetworkLocalizedStringArray,
                            LocalizedStringArray)
VORN_NETWORK_VALUE_ACCESSOR(GetVariables, NetworkVariables, Variables)
VORN_NETWORK_VALUE_ACCESSOR(GetSynchronizedVariables, NetworkSynchronizedVariables,
                            SynchronizedVariables)
VORN_NETWORK_VALUE_ACCESSOR(GetTransferAmmoInfoArray, NetworkTransferAmmoInfoArray,
                            TransferAmmoInfoArray)
VORN_NETWORK_VALUE_ACCESSOR(GetNetworkInputMessageData, NetworkInputMessageData,
                            NetworkInputMessageData)

#undef VORN_NETWORK_VALUE_ACCESSOR
