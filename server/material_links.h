#pragma once
// What the script natives, the base world, decals, meshes and the World
// need of the material system, which lies above or beside them: materials
// loaded by name with their creation flags, released, and told apart from
// addresses that are no live material; and materials held in use while
// their holders keep them.

class WorldMaterials;
struct PostProcessSlot;

namespace zrn {
class DecalMaterials;
class MaterialLink;
class MaterialManager;
class ParticleMaterialSource;
class ParticleRenderer;
class WorldMaterialLoader;
}  // namespace zrn

// The natives' material manager over the current material system.
zrn::MaterialManager& ServerMaterialManager();
// The world's loader: a material with creation flags 0, one reference and
// one use held by the answer and given back with it.
zrn::WorldMaterialLoader& ServerWorldMaterials();
// Decals: a use held per decal, the fade by the material's draw distance.
zrn::DecalMaterials& ServerDecalMaterials();
// The World's lookup of a material resource by name.
WorldMaterials& ServerWorldMaterialResources();
// Meshes' materials found in the material system for their creation flags.
const zrn::MaterialLink& ServerMaterialSystemLink();
// Particle effects' materials: the material system's clone for the
// sprite or streak flags, its tiling from its class.
zrn::ParticleMaterialSource& ServerSystemParticleMaterials();
// The particle system's renderer: no buffers, the material system's frame
// stamp.
zrn::ParticleRenderer& ServerParticleRenderer();
// A post-process fade's material from its file into the fade's slot: what
// the slot held is given back; the file's material and, when it has a
// class, its blend and scope materials ("<file>_blend ", "<file>_scope ")
// are held in use; the slot is then loaded, with or without a material.
void LoadServerFadeMaterial(PostProcessSlot& slot, const char* file);
// Installs them all.
void InstallServerMaterialLinks();
