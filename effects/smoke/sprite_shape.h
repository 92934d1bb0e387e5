#pragma once
// Loads the model of a sprite (a cloudlet's, a billboard particle's): a
// model used as a sprite must be a single quad, one level of one section
// with four vertices; any other is refused with a report line naming it.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"

class LODShape;

// The shape bank's flag of models loaded as sprites.
inline constexpr int32_t kSpriteShapeFlag = 0x40;

// True with the model in shape; false, shape left as it was, for a refused
// sprite or (unless loadNow) a model the bank is still fetching.
bool LoadSpriteShape(const char* name, int32_t flags, Ref<LODShape>& shape, bool asSprite, bool loadNow);


// The model file of a cloudlet shape name: the text of the name's member of
// "CfgCloudletShapes" when there is one, else the name, as a model file
// name with ".p3d" by default.
RString ResolveCloudletShapeName(const char* name);
