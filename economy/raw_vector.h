#pragma once
// A position in the economy's stored records: three raw floats.

#include "core/math/vector3.h"
#include "core/value_pack.h"

inline void WriteRawVector(ValuePackWriter& writer, const Vector3& v) {
  writer.WriteRawFloat(v.x);
  writer.WriteRawFloat(v.y);
  writer.WriteRawFloat(v.z);
}

inline bool ReadRawVector(ValuePackReader& reader, Vector3& v) {
  return reader.ReadRawFloat(v.x) && reader.ReadRawFloat(v.y) && reader.ReadRawFloat(v.z);
}
