#pragma once
// Saved references to locations: a static one by the cell of its stored
// position and its id there, a dynamic one by its id (-1 - its index in the
// World's list).

#include "banks/streams/load_save_error.h"

class Location;
class LocationQuadTree;
class ParamArchive;
class WorldLocations;

// Writes the reference into the archive's current class.
LSError SaveLocationRef(ParamArchive& archive, Location& location);
// Resolves the reference in the archive's current class; null when a member
// cannot be read or nothing has that id (an id outside the World's list or
// the cell's, a cell outside the index). A null index holds nothing.
Location* LoadLocationRef(ParamArchive& archive, const WorldLocations& list, const LocationQuadTree* index);
