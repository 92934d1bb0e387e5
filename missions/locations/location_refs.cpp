/*
 * Turns a saved location reference back into a pointer, the sign of its id choosing between the
 * World's list and the cell index.
 */
#include "missions/locations/location_refs.h"

#include "config/param_archive.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location.h"
#include "missions/records/location_quad_tree.h"

LSError SaveLocationRef(ParamArchive& archive, Location& location) {
  return location.SerializeRef(archive);
}

Location* LoadLocationRef(ParamArchive& archive, const WorldLocations& list, const LocationQuadTree* index) {
  int32_t id = 0;
  if (archive.SerializeInt("id", id, 1) != LSOK) return nullptr;
  // Id -1 gives index 0 and -3 gives index 2; no position is read for these.
  if (id < 0) return list.At(-1 - int64_t{id});
  float x = 0;
  float y = 0;
  if (archive.SerializeFloat("x", x, 1) != LSOK || archive.SerializeFloat("y", y, 1) != LSOK) return nullptr;
  return index != nullptr ? index->FindByCell(x, y, id) : nullptr;
}
