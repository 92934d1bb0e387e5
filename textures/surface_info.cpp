#include "textures/surface_info.h"

#include <algorithm>

const SurfaceInfo& DefaultSurface() {
  static const SurfaceInfo surface = [] {
    SurfaceInfo info;
    info.name = RString("#default");
    return info;
  }();
  return surface;
}

void SurfaceInfo::ResetClutterIndices() {
  for (SurfaceClutter& entry : clutter) entry.index = -1;
}

void SurfaceList::Add(SurfaceInfo& surface) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (std::find(surfaces_.begin(), surfaces_.end(), &surface) == surfaces_.end()) surfaces_.push_back(&surface);
}

void SurfaceList::Remove(const SurfaceInfo& surface) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::erase(surfaces_, &surface);
}

void SurfaceList::ForEach(const std::function<void(SurfaceInfo&)>& visit) {
  std::vector<SurfaceInfo*> listed;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    listed = surfaces_;
  }
  for (SurfaceInfo* surface : listed) visit(*surface);
}

SurfaceList& TextureBankSurfaces() {
  static SurfaceList surfaces;
  return surfaces;
}
