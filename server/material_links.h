#pragma once
// What the script natives and the base world need of the material system,
// which lies above or beside them: materials loaded by name with their
// creation flags, released, and told apart from addresses that are no live
// material; and the world's materials held in use while it keeps them.

namespace zrn {
class MaterialManager;
class WorldMaterialLoader;
}  // namespace zrn

// The natives' material manager over the current material system.
zrn::MaterialManager& ServerMaterialManager();
// The world's loader: a material with creation flags 0, one reference and
// one use held by the answer and given back with it.
zrn::WorldMaterialLoader& ServerWorldMaterials();
// Installs both: the natives' manager and the world's loader.
void InstallServerMaterialLinks();
