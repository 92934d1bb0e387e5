/*
 * Reads a lamp type's reach and light colours from its config class and finds the bulb's hit point
 * after the base has set up the shape.
 */
#include "static_objects/street_lamp_type.h"

#include "config/param_class.h"
#include "config/readers/color_readers.h"

void StreetLampType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityType::Load(entry, shapeNameOverride);
  if (!entry) return;
  // A missing key leaves the member as it was.
  if (const ParamEntryPtr radius = entry->FindEntry("radius")) radius_ = radius->GetFloat();
  if (const ParamEntryPtr diffuse = entry->FindEntry("colorDiffuse")) ColorFromConfig(*diffuse, diffuse_);
  if (const ParamEntryPtr ambient = entry->FindEntry("colorAmbient")) ColorFromConfig(*ambient, ambient_);
}

void StreetLampType::InitShape() {
  EntityType::InitShape();
  bulbHitPoint_ = FindHitPoint("HitBulb");
}
