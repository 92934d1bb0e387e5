/*
 * Formats an identity as short debug text.
 */
#include "core/object_id.h"

#include "core/strings/format_string.h"

RString ObjectId::GetDebugName() const {
  RString name;
  if (IsMapObject()) {
    FormatString(name, "Obj-%d,%d:%d", static_cast<int>(GridX()), static_cast<int>(GridZ()),
                 static_cast<int>(Index()));
  } else {
    // Value 1 prints Veh-0; the null id prints Veh--1.
    FormatString(name, "Veh-%lld", static_cast<long long>(value_ & ~kMapObjectBit) - 1);
  }
  return name;
}
