/*
 * Saves a type reference as a class name and turns the name back into a type through a bank when
 * loading.
 */
#include "entities/type_reference_archive.h"

#include <cstring>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"

LSError SerializeTypeRef(ParamArchive& archive, const char* key, Ref<EntityType>& type, int minVersion,
                         VehicleTypeBank* bank) {
  if (archive.GetArVersion() < minVersion) return LSOK;
  if (archive.IsSaving()) {
    RString name = type != nullptr ? type->GetClassName() : RString();
    return archive.SerializeString(key, name, minVersion);
  }
  // Later passes leave the reference set by the first one untouched.
  if (archive.GetPass() != 1) return LSOK;
  RString name;
  if (const LSError error = archive.SerializeString(key, name, minVersion); error != LSOK) return error;
  if (name.IsEmpty()) {
    type.Free();
    return LSOK;
  }
  // 255 characters still pass; 256 give null and a log line, yet loading goes on with LSOK.
  if (std::strlen(name.CStr()) > kMaxTypeReferenceName) {
    LstF("%s: a type name of %zu characters names no type", key, std::strlen(name.CStr()));
    type.Free();
    return LSOK;
  }
  VehicleTypeBank& types = bank != nullptr ? *bank : GVehicleTypeBank();
  type = types.New(name.CStr());
  return LSOK;
}
