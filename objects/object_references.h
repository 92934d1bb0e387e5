#pragma once
// The saved form of a reference to an object: its id as the member "oid".

#include <cstdint>

#include "config/param_archive.h"

class Object;

// Saves or loads the object's own id as "oid" (default 0). An archive
// error is answered at once.
LSError SerializeObjectId(Object& object, ParamArchive& archive);
// The object the World knows under the archive's "oid"; null for an
// archive error, id 0 or an id the World does not find.
Object* ParamArchiveLoadEntityRef(ParamArchive& archive);
// The static map object the landscape holds under the archive's "oid";
// null for an archive error, id 0 or an id the landscape does not find.
Object* ParamArchiveLoadStaticObjectRef(ParamArchive& archive);
