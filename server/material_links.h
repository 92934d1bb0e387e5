#pragma once
// What the script natives need of the material system, which lies beside
// them: materials loaded by name with their creation flags, released, and
// told apart from addresses that are no live material.

namespace zrn {
class MaterialManager;
}

// The natives' material manager over the current material system.
zrn::MaterialManager& ServerMaterialManager();
void InstallServerMaterialLinks();
