// The Landscape's static targets: the record of a static AI entity by its
// object id, and the minimal target made for it once and kept in the
// record.

#include <cstdint>

#include "core/diagnostics.h"
#include "core/object_id.h"
#include "entities/entity.h"
#include "entities/target_minimal.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"

StaticEntityRecord* Landscape::FindStaticTarget(int64_t objectId) {
  for (StaticEntityRecord& record : _staticEntityRecords) {
    if (record.objectId == objectId) return &record;
  }
  return nullptr;
}

TargetMinimal* GetStaticTargetMinimal(StaticEntityRecord& record) {
  if (record.targetMinimal != nullptr) return record.targetMinimal.Get();
  // A new link holds a lock, which keeps the object's cell in use while it
  // is looked at and lets it go with the link.
  const ObjectLink link = record.Link();
  Object* const object = link.Get();
  const auto* const entity = dynamic_cast<const Entity*>(object);
  if (entity != nullptr && entity->IsEntityAI()) {
    record.targetMinimal = Ref<TargetMinimal>(new TargetMinimal(*object));
    return record.targetMinimal.Get();
  }
  const ObjectId id(static_cast<uint64_t>(record.objectId));
  const LODShape* const shape = object != nullptr ? object->GetShape() : nullptr;
  const RString modelName = shape != nullptr ? shape->name : RString();
  const RString propertyClass = shape != nullptr ? shape->GeometryProperty("class") : RString();
  LstF("No AI type for object %s: %d,%d, property class='%s'", modelName.CStr(), static_cast<int>(id.GridX()),
       static_cast<int>(id.GridZ()), propertyClass.CStr());
  return nullptr;
}
