#pragma once
// What other layers ask a material: which surface and physics material a
// model face has, the colours a lit surface gets, the vertex components its
// shaders need, whether it is lit through, and whether its textures are
// ready. A face is asked by the two things its section holds: its material
// and its texture. The material queries live on TexMaterial; these are the
// face's.

#include "textures/surface_info.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace zrn {
class PhysicsMaterial;
}

// The surface the material names, else the texture's surface, else the
// default surface; never null. Asked for every face a model's physics and
// the roadways meet, so the ready material's answer is read in place.
inline const SurfaceInfo& FaceSurfaceInfo(TexMaterial* material, const Texture* texture) {
  if (material != nullptr) {
    if (!material->IsLoaded()) material->Load();
    if (const SurfaceInfo* const named = material->surfaceInfo.Get()) return *named;
  }
  if (texture != nullptr) {
    const SurfaceInfo* surface = texture->BankSurface();
    if (surface == nullptr) surface = texture->Surface();
    if (surface != nullptr) return *surface;
  }
  return DefaultSurface();
}
// The physics material of the material's surface when it has one; else,
// with a texture, its surface's (null when it has none); else the physics
// manager's default (null without a manager). Not owned: the manager keeps
// its materials.
zrn::PhysicsMaterial* FacePhysicsMaterial(TexMaterial* material, const Texture* texture);
