#pragma once
// The physics material of a model section or component: that of its
// texture's surface, else that of its own surface. The texture bank lies
// above the physics and installs its answer; until then every surface
// takes the manager's default material.

class Texture;
class TexMaterial;

namespace zrn {

class PhysicsMaterial;

// A material with one reference for the caller, or null.
// The global classes by name: a zrn::Texture exists too.
using SurfacePhysicsMaterialSource = PhysicsMaterial* (*)(const ::Texture* texture,
                                                          const ::TexMaterial* surface);

// Null restores the empty answer.
void InstallSurfacePhysicsMaterialSource(SurfacePhysicsMaterialSource source);
// Null when no source is installed or it knows no material for these.
PhysicsMaterial* SurfacePhysicsMaterial(const ::Texture* texture, const ::TexMaterial* surface);

}  // namespace zrn
