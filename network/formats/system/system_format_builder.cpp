/*
 * Appends items to a network message format and writes each default straight into the item's own
 * storage, then offers the two halves of field access. The typed methods go through Add, except
 * String and Matrix, which pass their default to the format. BindFieldsInOrder numbers the items,
 * and RecordFieldPlaces turns those numbers into addresses inside a record.
 */
#include "network/formats/system/system_format_builder.h"

#include "network/formats/network_value_types.h"

using T = NetworkDataType;
using M = NetworkCompression;

// Returns untyped storage, so the caller must cast it to the C++ type that belongs to the item
// type; a mismatch would not be caught by the compiler.
void* SystemFormatBuilder::Add(const char* name, NetworkDataType type,
                               NetworkCompression compression, int32_t errorKind,
                               float errorCoefficient) {
  const int index = format_.AddItem(name, type, compression, "", errorKind, errorCoefficient);
  NetworkFormatValue& value = format_.Item(index).value;
  // Has to come before Storage(), whose result the callers write their default into.
  value.Allocate();
  return value.Storage();
}

SystemFormatBuilder& SystemFormatBuilder::Bool(const char* name, bool defaultValue) {
  *static_cast<bool*>(Add(name, T::Bool, M::None)) = defaultValue;
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Integer(const char* name, NetworkCompression compression,
                                                  int32_t defaultValue, int32_t errorKind,
                                                  float errorCoefficient) {
  *static_cast<int32_t*>(Add(name, T::Integer, compression, errorKind, errorCoefficient)) =
      defaultValue;
  return *this;
}

// Takes no error settings, so Add's zeros apply.
SystemFormatBuilder& SystemFormatBuilder::Int64(const char* name, NetworkCompression compression,
                                                int64_t defaultValue) {
  *static_cast<int64_t*>(Add(name, T::Int64, compression)) = defaultValue;
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Float(const char* name, NetworkCompression compression,
                                                float defaultValue) {
  *static_cast<float*>(Add(name, T::Float, compression)) = defaultValue;
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::String(const char* name, NetworkCompression compression,
                                                 const char* defaultValue) {
  // Text goes through the format's own call, so there is no storage to cast here.
  format_.AddStringItem(name, T::String, compression, defaultValue, "");
  return *this;
}

// Fixes the compression to None and accepts error settings; the overload below does the reverse.
SystemFormatBuilder& SystemFormatBuilder::Vector(const char* name, const Vector3& defaultValue,
                                                 int32_t errorKind, float errorCoefficient) {
  *static_cast<Vector3*>(Add(name, T::Vector, M::None, errorKind, errorCoefficient)) = defaultValue;
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Vector(const char* name, NetworkCompression compression,
                                                 const Vector3& defaultValue) {
  *static_cast<Vector3*>(Add(name, T::Vector, compression)) = defaultValue;
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Matrix(const char* name, NetworkCompression compression,
                                                 const Matrix3& defaultValue) {
  format_.AddMatrixItem(name, T::Matrix, compression, defaultValue, "");
  return *this;
}

// A time is held as a 32-bit integer, like Integer, but under its own item type.
SystemFormatBuilder& SystemFormatBuilder::Time(const char* name, int32_t defaultValue) {
  *static_cast<int32_t*>(Add(name, T::Time, M::None)) = defaultValue;
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Ref(const char* name, NetworkCompression compression) {
  // The returned storage is ignored: the value stays as Allocate left it, which is the reference
  // to no object.
  Add(name, T::Ref, compression);
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Matrix(const char* name, const Matrix3& defaultValue) {
  format_.AddMatrixItem(name, T::Matrix, M::None, defaultValue, "");
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Ref(const char* name) {
  Add(name, T::Ref, M::None);
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Empty(const char* name, NetworkDataType type,
                                                NetworkCompression compression) {
  // Nothing is written, so this suits types whose freshly allocated value is the wanted default.
  Add(name, type, compression);
  return *this;
}

SystemFormatBuilder& SystemFormatBuilder::Nested(const char* name, NetworkDataType type,
                                                 int32_t nestedType) {
  *static_cast<int32_t*>(Add(name, type, M::None)) = nestedType;
  return *this;
}

// For {"agentId", "segmentId"} this sets agentId to 0 and segmentId to 1. These are positions in
// the record's field list, not byte offsets, and the items must already have been added under
// these names.
void BindFieldsInOrder(NetworkMessageFormat& format, std::initializer_list<const char*> names) {
  int32_t offset = 0;
  for (const char* name : names) format.SetItemOffset(name, offset++);
}

RecordFieldPlaces::RecordFieldPlaces(const void* record,
                                     std::initializer_list<const void*> fields) {
  distances_.reserve(fields.size());
  // Subtracting char pointers gives bytes, so each field has to lie inside the given record for
  // the distance to hold for other records.
  for (const void* field : fields)
    distances_.push_back(static_cast<const char*>(field) - static_cast<const char*>(record));
}

// The record must be of the class the distances were measured on. A negative index gives null too.
void* RecordFieldPlaces::At(void* record, int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= distances_.size()) return nullptr;
  // With distances {8, 16}, index 1 gives the address 16 bytes into the record.
  return static_cast<char*>(record) + distances_[static_cast<size_t>(index)];
}
