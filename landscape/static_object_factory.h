#pragma once
// How the landscape makes the object of a model's configuration class.
// Until the class bank installs its factory, every model becomes a
// PlainStaticObject, said once in the report log.

#include <cstdint>

#include "core/ref_count.h"
#include "objects/object.h"

class LODShape;

using StaticObjectFactory = Ref<Object> (*)(LODShape* shape, int32_t fileId, int64_t objectId);

// The object of the model's class with the file id and the 64-bit id.
Ref<Object> CreateStaticObjectFromClass(LODShape* shape, int32_t fileId, int64_t objectId);
// Installing null goes back to plain static objects.
void InstallStaticObjectFactory(StaticObjectFactory factory);
