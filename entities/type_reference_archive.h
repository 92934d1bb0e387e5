#pragma once
// A reference to an entity type in a keyed archive, stored by the type's
// class name.

#include "banks/streams/load_save_error.h"
#include <cstddef>

#include "core/ref_count.h"

class EntityType;
class ParamArchive;
class VehicleTypeBank;

// The longest class name a saved reference keeps; a longer stored name
// names no type.
inline constexpr size_t kMaxTypeReferenceName = 255;

// Below the minimum version nothing. Saving: the class name under the key,
// empty for a null reference. Loading, first pass: an empty name gives
// null, any other the bank's type of that name (the bank loads it when it
// has none; an unknown class is the bank's to answer). The second pass
// reads nothing. The program's bank unless one is given.
LSError SerializeTypeRef(ParamArchive& archive, const char* key, Ref<EntityType>& type, int minVersion,
                         VehicleTypeBank* bank = nullptr);
