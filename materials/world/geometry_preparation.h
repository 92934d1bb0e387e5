#pragma once
// The step that binds a geometry's streams and a material's textures before
// a world class draws it, and answers what to draw.
//
// It belongs to the renderer that owns the geometry; until one is installed
// every answer is 0, so the world classes draw nothing (the server draws
// nothing).

#include <cstdint>

namespace zrn {

class Material;
class MaterialClass;
class MaterialDrawObject;
struct MaterialGeometry;

// 0 nothing to draw, 1 an indexed draw, 2 a non-indexed one.
enum class WorldDrawKind : uint32_t { kNothing, kIndexed, kNonIndexed };

// Item mode 0 for a single draw, 2 for a prepared item of instances.
using GeometryPreparation = WorldDrawKind (*)(MaterialClass& materialClass, int32_t context,
                                              int32_t pass, const MaterialGeometry& geometry,
                                              const MaterialDrawObject* object, int32_t itemMode,
                                              const Material* material);

// Null puts back the step that draws nothing.
void InstallGeometryPreparation(GeometryPreparation step);
WorldDrawKind PrepareGeometry(MaterialClass& materialClass, int32_t context, int32_t pass,
                              const MaterialGeometry& geometry, const MaterialDrawObject* object,
                              int32_t itemMode, const Material* material);

}  // namespace zrn
