#include "textures/surface_info.h"

const SurfaceInfo& DefaultSurface() {
  static const SurfaceInfo surface = [] {
    SurfaceInfo info;
    info.name = RString("#default");
    return info;
  }();
  return surface;
}
