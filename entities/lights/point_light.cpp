/*
 * Builds the glow sprite's object under the caller's object id.
 */
#include "entities/lights/point_light.h"

PointLight::PointLight(LODShape* shape, int64_t objectId) : Object(shape, CreationRecord{-1, objectId}, true) {}
