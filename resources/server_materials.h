#pragma once
// The materials of a server that draws nothing: a material is found when
// its file is in the engine's file system, and holds its name and creation
// flags only (no texture or shader is loaded). A name whose file is missing
// is a fault of the data and still gets its logged placeholder.

#include <string>
#include <string_view>

namespace zrn {

class MaterialLink;
class ParticleMaterialSource;

// Both look their files up in the engine's file system of the moment (none:
// nothing is found); they live for the process.
const MaterialLink& ServerMaterialLink();
ParticleMaterialSource& ServerParticleMaterials();

// The file a material name stands for: the name, with ".emat" added when
// its file part has no extension.
std::string MaterialFileName(std::string_view name);

}  // namespace zrn
