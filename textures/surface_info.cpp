#include "textures/surface_info.h"

const SurfaceInfo& DefaultSurface() {
  static const SurfaceInfo surface{RString("#default"), 0.0f, false};
  return surface;
}
