#pragma once
// The models of a crew position's optics views: found or loaded through
// the model bank and marked as optics models, which the drawing of the
// view tells apart.

#include "core/ref_count.h"
#include "core/strings/rstring.h"

class LODShape;

// The special flag an optics model carries.
inline constexpr unsigned kOpticsModelSpecial = 0x800000u;

// The model of the name (".p3d" when it has no extension); null for an
// empty name. A model with levels gets the optics flag, and so does each
// of its levels when asked.
Ref<LODShape> LoadOpticsModel(const RString& name, bool markLevels);
