#pragma once
// The one operation that turns a loaded model and an object id of the map
// into the right object: a house entity for the house classes, a typed
// object for a model with a "Static_" class, else a plain static object.
// It also keeps the per-model answer of the "Static_" class lookup.
// Main thread only.

#include <cstdint>

#include "core/ref_count.h"
#include "objects/object.h"

class EntityType;
class LODShape;

Ref<Object> CreateStaticObjectOfClass(LODShape* shape, int32_t fileId, int64_t objectId);

// The type of a "CfgNonAIVehicles" class for the model, or null.
EntityType* FindStaticObjectClass(const char* className, const char* modelName);

// Empties the per-model answers; the next object of each model looks again.
void ClearStaticObjectClassCaches();
// Forgets every answer naming the type.
void ForgetStaticObjectType(const EntityType& type);

// Registers the house, street lamp and approach light types and makes this
// the landscape's factory.
void InstallStaticObjectCreation();
