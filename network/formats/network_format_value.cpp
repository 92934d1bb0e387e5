/*
 * Implements a holder for one value whose C++ type is chosen at run time by its data type number.
 * WithStorageType is the single mapping from number to C++ type; allocation and raw copying both
 * go through it. The typed accessors compare the data type first and then cast the untyped storage
 * pointer, so the description and the storage must always change together. A value is described
 * first, then allocated, and only then can be written through an accessor.
 */
#include "network/formats/network_format_value.h"

#include "core/diagnostics.h"

// Type-erased storage: one concrete holder per storage type.
class NetworkValueStorage {
 public:
  virtual ~NetworkValueStorage() = default;
  virtual void* Get() = 0;
  // Lets a holder duplicate its value without knowing the concrete type.
  virtual std::unique_ptr<NetworkValueStorage> Clone() const = 0;
};

namespace {

template <class T>
class TypedStorage final : public NetworkValueStorage {
 public:
  // The explicit initialiser makes plain numbers and bools start at zero instead of indeterminate.
  TypedStorage() : value_() {}
  explicit TypedStorage(const T& value) : value_(value) {}
  void* Get() override { return &value_; }
  std::unique_ptr<NetworkValueStorage> Clone() const override {
    return std::make_unique<TypedStorage>(value_);
  }

 private:
  T value_;
};

// Calls visit with a null pointer of the storage type of the data type;
// false for types without storage.
template <class Visit>
bool WithStorageType(NetworkDataType type, Visit&& visit) {
  // The null pointers only carry a type to the visitor and must not be dereferenced. A new data
  // type needs a case here before it can be allocated or copied, and its accessor, if it has one,
  // must name the same C++ type.
  switch (type) {
    case NetworkDataType::Bool:
      visit(static_cast<bool*>(nullptr));
      return true;
    case NetworkDataType::Byte:
      visit(static_cast<uint8_t*>(nullptr));
      return true;
    // The nested-message types share the 32-bit integer with Integer and Time because their holder
    // keeps just the nested type number, not a message.
    case NetworkDataType::Integer:
    case NetworkDataType::Time:
    case NetworkDataType::Message:
    case NetworkDataType::MessageArray:
    case NetworkDataType::OptionalMessage:
      visit(static_cast<int32_t*>(nullptr));
      return true;
    case NetworkDataType::Int64:
      visit(static_cast<int64_t*>(nullptr));
      return true;
    case NetworkDataType::Float:
      visit(static_cast<float*>(nullptr));
      return true;
    case NetworkDataType::String:
      visit(static_cast<RString*>(nullptr));
      return true;
    case NetworkDataType::StringB:
      visit(static_cast<InternedString*>(nullptr));
      return true;
    case NetworkDataType::RawData:
      visit(static_cast<NetworkRawData*>(nullptr));
      return true;
    case NetworkDataType::Vector:
      visit(static_cast<Vector3*>(nullptr));
      return true;
    case NetworkDataType::Matrix:
    case NetworkDataType::RawMatrix:
      visit(static_cast<Matrix3*>(nullptr));
      return true;
    case NetworkDataType::Quaternion:
      visit(static_cast<Quaternion*>(nullptr));
      return true;
    case NetworkDataType::BoolArray:
      visit(static_cast<NetworkBoolArray*>(nullptr));
      return true;
    case NetworkDataType::IntArray:
      visit(static_cast<NetworkIntArray*>(nullptr));
      return true;
    case NetworkDataType::FloatArray:
      visit(static_cast<NetworkFloatArray*>(nullptr));
      return true;
    case NetworkDataType::StringArray:
    case NetworkDataType::StringList:
      visit(static_cast<NetworkStringArray*>(nullptr));
      return true;
    case NetworkDataType::StringBArray:
      visit(static_cast<NetworkStringBArray*>(nullptr));
      return true;
    case NetworkDataType::Sentence:
      visit(static_cast<NetworkSentence*>(nullptr));
      return true;
    case NetworkDataType::Ref:
      visit(static_cast<NetworkRef*>(nullptr));
      return true;
    case NetworkDataType::RefArray:
      visit(static_cast<NetworkRefArray*>(nullptr));
      return true;
    case NetworkDataType::IntRefArray:
      visit(static_cast<NetworkIntRefArray*>(nullptr));
      return true;
    case NetworkDataType::Reserved24:
      visit(static_cast<NetworkReserved24*>(nullptr));
      return true;
    case NetworkDataType::Block16Array:
      visit(static_cast<NetworkBlock16Array*>(nullptr));
      return true;
    case NetworkDataType::LocalizedString:
      visit(static_cast<NetworkLocalizedString*>(nullptr));
      return true;
    case NetworkDataType::LocalizedStringArray:
      visit(static_cast<NetworkLocalizedStringArray*>(nullptr));
      return true;
    case NetworkDataType::Variables:
      visit(static_cast<NetworkVariables*>(nullptr));
      return true;
    case NetworkDataType::SynchronizedVariables:
      visit(static_cast<NetworkSynchronizedVariables*>(nullptr));
      return true;
    case NetworkDataType::TransferAmmoInfoArray:
      visit(static_cast<NetworkTransferAmmoInfoArray*>(nullptr));
      return true;
    case NetworkDataType::NetworkInputMessageData:
      visit(static_cast<NetworkInputMessageData*>(nullptr));
      return true;
    // An item specification has no storage of its own here; the visitor is not called, so callers
    // see false and an untouched result.
    case NetworkDataType::ItemSpec:
    default:
      return false;
  }
}

// The template lambda recovers T from the pointer's type. When the visitor is not called, the
// result stays null, which Allocate takes as an unsupported type.
std::unique_ptr<NetworkValueStorage> MakeStorage(NetworkDataType type) {
  std::unique_ptr<NetworkValueStorage> storage;
  WithStorageType(type, [&]<class T>(T*) { storage = std::make_unique<TypedStorage<T>>(); });
  return storage;
}

}  // namespace

NetworkFormatValue::NetworkFormatValue() = default;

NetworkFormatValue::NetworkFormatValue(NetworkDataType type, NetworkCompression compression,
                                       bool diff)
    : dataType_(type), compression_(compression), diff_(diff) {}

// The members start from their in-class initialisers, an unset holder without storage, which Copy
// then overwrites.
NetworkFormatValue::NetworkFormatValue(const NetworkFormatValue& other) {
  Copy(other);
}

NetworkFormatValue& NetworkFormatValue::operator=(const NetworkFormatValue& other) {
  if (this != &other) Copy(other);
  return *this;
}

// Moving hands over the storage but only copies the description, so the source keeps its data type
// and has no storage until it is allocated or assigned again.
NetworkFormatValue::NetworkFormatValue(NetworkFormatValue&& other) noexcept = default;
NetworkFormatValue& NetworkFormatValue::operator=(NetworkFormatValue&& other) noexcept = default;
// Defined here because destroying the unique_ptr needs the complete NetworkValueStorage, which the
// header only declares.
NetworkFormatValue::~NetworkFormatValue() = default;

// The old storage has to go with the old type: an accessor for the new type would otherwise pass
// its check and cast a value of another C++ type. Allocate must follow before the value can be
// written.
void NetworkFormatValue::Set(NetworkDataType type, NetworkCompression compression, bool diff) {
  storage_.reset();
  dataType_ = type;
  compression_ = compression;
  diff_ = diff;
}

// Any earlier value is replaced by a fresh one, and is dropped even when the type turns out to
// have no storage.
void NetworkFormatValue::Allocate() {
  storage_ = MakeStorage(dataType_);
  if (storage_ == nullptr) ErrF("Unsupported type");
}

void NetworkFormatValue::Copy(const NetworkFormatValue& source) {
  // Copy is public, so it guards against self-copy itself besides the check in the assignment
  // operator.
  if (this == &source) return;
  dataType_ = source.dataType_;
  compression_ = source.compression_;
  diff_ = source.diff_;
  // The description has already been taken over at this point, so a holder of an unsupported type
  // ends up with that type number and no storage.
  if (!IsNetworkDataType(dataType_) || dataType_ == NetworkDataType::ItemSpec) {
    // An unset holder copies as unset without a report.
    if (dataType_ != kNoNetworkDataType) ErrF("Unsupported type");
    storage_.reset();
    return;
  }
  // A source that was described but never allocated gives a copy in the same state; a null here is
  // not an error.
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
  // The match is exact, even where the C++ types agree: GetInteger on a Time value reports and
  // returns null although both hold an int32_t. Null without a report means the type was right but
  // nothing has been allocated.
  if (dataType_ == expected) return Storage();
  ErrF("%s", "Unexpected type");
  // The number and name reported are those the caller asked for, not those the holder has.
  ErrF("Unexpected type: %i %s", static_cast<int>(expected), NetworkDataTypeName(expected));
  return nullptr;
}

int32_t* NetworkFormatValue::GetIntLike() {
  // Accepts three data types where the other accessors accept one, so it cannot go through Expect.
  if (IsNetworkMessageType(dataType_)) return static_cast<int32_t*>(Storage());
  ErrF("%s", "Unexpected type");
  return nullptr;
}

// The cast is unchecked, so Type must be exactly what WithStorageType visits for DataType.
#define VORN_NETWORK_VALUE_ACCESSOR(Name, Type, DataType)         \
  Type* NetworkFormatValue::Name() {                              \
    return static_cast<Type*>(Expect(NetworkDataType::DataType)); \
  }

// Some types with storage, such as Byte, StringB, StringList and RawMatrix, get no accessor here;
// their values are reached through Storage. GetStringArray does not accept a StringList, although
// both store a NetworkStringArray.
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

bool NetworkCopyValue(NetworkDataType type, void* destination, const void* source) {
  // WithStorageType would treat these as an int32_t, which fits the holder's type number but not a
  // message record, whose field holds message references. Both pointers must otherwise point to
  // live objects of the type's storage class.
  if (IsNetworkMessageType(type)) return false;
  return WithStorageType(
      type, [&]<class T>(T*) { *static_cast<T*>(destination) = *static_cast<const T*>(source); });
}
