#pragma once
// Which levels a binarized model reads with itself, and which keep their
// point maps, by resolution.

// Special levels that must always be present: geometry, memory, land
// contact, roadway, paths, hit points, the view, fire, cargo, pilot and
// gunner geometries, 1.7e16 and the wreck.
bool IsPermanentResolution(float resolution);
// The geometry levels whose vertex-to-point maps stay after a read.
bool KeepsVertexPointMaps(float resolution);
