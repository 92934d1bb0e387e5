#pragma once
// Helpers that the record classes of this folder build their formats and
// bind their fields with: items appended in order, each with its default
// written, and a record's fields reached by their position.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "network/formats/network_message_format.h"

// The unset position or direction: the lowest finite float on every axis.
inline constexpr Vector3 kUnsetNetworkVector(-3.40282347e38f, -3.40282347e38f, -3.40282347e38f);

// Appends items to a format in the order of the calls. Every item gets its
// default storage and value; error kind and coefficient are 0 unless given.
class SystemFormatBuilder {
 public:
  explicit SystemFormatBuilder(NetworkMessageFormat& format) : format_(format) {}

  SystemFormatBuilder& Bool(const char* name, bool defaultValue);
  SystemFormatBuilder& Integer(const char* name, NetworkCompression compression,
                               int32_t defaultValue, int32_t errorKind = 0,
                               float errorCoefficient = 0.0f);
  SystemFormatBuilder& Int64(const char* name, NetworkCompression compression,
                             int64_t defaultValue);
  SystemFormatBuilder& Float(const char* name, NetworkCompression compression, float defaultValue);
  SystemFormatBuilder& String(const char* name, NetworkCompression compression,
                              const char* defaultValue = "");
  SystemFormatBuilder& Vector(const char* name, const Vector3& defaultValue, int32_t errorKind = 0,
                              float errorCoefficient = 0.0f);
  SystemFormatBuilder& Vector(const char* name, NetworkCompression compression,
                              const Vector3& defaultValue);
  SystemFormatBuilder& Matrix(const char* name, const Matrix3& defaultValue);
  SystemFormatBuilder& Matrix(const char* name, NetworkCompression compression,
                              const Matrix3& defaultValue);
  SystemFormatBuilder& Time(const char* name, int32_t defaultValue);
  // A reference to no object (creator 0, id 0).
  SystemFormatBuilder& Ref(const char* name);
  SystemFormatBuilder& Ref(const char* name, NetworkCompression compression);
  // An array or byte block whose default is empty.
  SystemFormatBuilder& Empty(const char* name, NetworkDataType type,
                             NetworkCompression compression = NetworkCompression::None);
  // A Message or MessageArray item whose nested messages are of this type.
  SystemFormatBuilder& Nested(const char* name, NetworkDataType type, int32_t nestedType);

  NetworkMessageFormat& Format() { return format_; }

 private:
  void* Add(const char* name, NetworkDataType type, NetworkCompression compression,
            int32_t errorKind = 0, float errorCoefficient = 0.0f);

  NetworkMessageFormat& format_;
};

// Binds the items of these names to the record fields 0, 1, 2, ... in turn.
void BindFieldsInOrder(NetworkMessageFormat& format, std::initializer_list<const char*> names);

// The places of a record class's fields, as distances from the record,
// taken from the first record asked. Reaching a field then costs one
// addition, where building the list of the fields' addresses on every call
// costs a store per field: for a record of 58 fields that was half the time
// of a decode.
class RecordFieldPlaces {
 public:
  RecordFieldPlaces(const void* record, std::initializer_list<const void*> fields);

  // The field at this position of the list, or null past its end.
  void* At(void* record, int32_t index) const;

 private:
  std::vector<std::ptrdiff_t> distances_;
};
