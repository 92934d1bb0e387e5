#pragma once
// Merging a road piece's first level into the road mesh of a terrain
// segment: its vertices placed by the piece's frame and welded with the
// mesh's own where they coincide, then its faces by named selection (or by
// section) with their sections, textures and flags.

#include "core/math/matrix4.h"
#include "landscape/vertex_weld_index.h"

class LODShape;
class Shape;

// Squared distances and differences within which a new vertex is one of
// the target's: a near vertex lends its exact position, a same one is
// used in place of the new one.
inline constexpr float kWeldNearDistance2 = 0.1f;
inline constexpr float kWeldNormalDistance2 = 0.01f;
inline constexpr float kWeldUVDifference = 0.01f;
// The half side of the x-z box a vertex is filed and searched by.
inline constexpr float kWeldBoxHalf = 0.5f;

// Appends the source level placed by the frame to the target. With weld a
// vertex is looked up in the index (when one is given) and kept as one
// with its twin, and the per-vertex byte and tangent pair the target keeps
// are written for new vertices; without weld the vertex table merges equal
// vertices itself. Selections whose names start with ">" are copied after
// the others in the order of the number that follows. With compact the
// per-vertex arrays whose values are all equal are stored as one value.
void MergeRoadLevel(Shape& target, const Shape& source, const LODShape* sourceModel, const Matrix4& frame,
                    VertexWeldIndex* weldIndex, bool weld, bool compact);
