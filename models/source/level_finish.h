#pragma once
// The steps of LODShape::FinishSourceLevel that tests reach on their own.

class LODShape;
class Shape;

namespace level_finish {

// The proxies of the level's "proxy:" selections of one triangle, appended
// to its proxies.
void CreateProxies(LODShape& model, Shape& level, float resolution);

}  // namespace level_finish
