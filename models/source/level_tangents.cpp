// Shape::ComputeTangentFrames: the directions in which the first texture
// coordinates grow at each vertex, for normal-mapped materials. The corner
// computation itself is the drawing engine's.

#include <vector>

#include "models/model_engine_link.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"
#include "textures/tex_material.h"

namespace level_tangents {

struct BitDepths {
  int32_t first = 8;
  int32_t second = 8;
};

// The normal map's quantisation, by the pixel format of its texture.
BitDepths DepthsOfFormat(int32_t format) {
  // Formats without a case here get 8 and 8, the same depths SectionDepths gives a section with no
  // material or no normal map.
  switch (format) {
    case 2:
    case 6:
    case 7:
    case 8:
      return {5, 6};
    case 3:
      return {5, 5};
    case 4:
      return {4, 4};
    case 9:
    case 10:
      return {8, 6};
    default:
      return {8, 8};
  }
}

BitDepths SectionDepths(const ShapeSection& section) {
  TexMaterial* const material = section.material.Get();
  if (material == nullptr) return {};
  const Texture* const normalMap = GetModelEngineLink().NormalMapTexture(*material);
  return normalMap != nullptr ? DepthsOfFormat(normalMap->PixelFormat()) : BitDepths{};
}

// True for a face with fewer than three vertices or with equal neighbours around its outline, the
// last and first counting as neighbours. Vertices 4 7 7 9 and 4 7 9 4 are skipped; 4 7 4 9 is not,
// since its equal vertices are not adjacent.
bool Skipped(const FaceData& faces, int32_t offset) {
  const int32_t n = faces.VertexCountAt(offset);
  if (n < 3 || faces.VertexAt(offset, n - 1) == faces.VertexAt(offset, 0)) return true;
  for (int32_t k = 1; k < n; ++k) {
    if (faces.VertexAt(offset, k) == faces.VertexAt(offset, k - 1)) return true;
  }
  return false;
}

}  // namespace level_tangents

void Shape::ComputeTangentFrames() {
  VertexTableData* const data = Data();
  if (data == nullptr) return;
  const int32_t n = VertexCount();
  // Vertices that no processed face reaches keep this pair, built from the Z and X axes, and the
  // packed zero normal below.
  const VertexTangentPair defaultPair{PackNormal101010({0.0f, 0.0f, 1.0f}), PackNormal101010({1.0f, 0.0f, 0.0f})};
  data->tangentPairs.Resize(n);
  for (VertexTangentPair& pair : data->tangentPairs) pair = defaultPair;
  const uint32_t zero = PackNormal101010({0.0f, 0.0f, 0.0f});
  std::vector<uint32_t> normals(static_cast<size_t>(n), zero);
  const FaceData* const faces = Faces();
  ModelEngineLink& engine = GetModelEngineLink();
  if (faces != nullptr) {
    for (const ShapeSection& section : Sections()) {
      if (section.special & face_flags::kNoArea) continue;
      const level_tangents::BitDepths depths = level_tangents::SectionDepths(section);
      for (int32_t offset = section.begin; offset < section.end && faces->HasFaceAt(offset);
           offset = faces->NextFace(offset)) {
        // Both tests run before the face's indices are used to address the vertex tables.
        if (level_tangents::Skipped(*faces, offset) || !FaceInTable(*faces, offset, n)) continue;
        const int32_t count = faces->VertexCountAt(offset);
        // The face is cut as a fan around its first vertex: a quad 0 1 2 3 gives the triangles 0 1
        // 2 and 0 2 3.
        for (int32_t k = 2; k < count; ++k) {
          const uint16_t triangle[3] = {faces->VertexAt(offset, 0), faces->VertexAt(offset, k - 1),
                                        faces->VertexAt(offset, k)};
          for (int32_t corner = 0; corner < 3; ++corner) {
            uint16_t order[3];
            Vector3 positions[3];
            UVPair uvs[3];
            for (int32_t j = 0; j < 3; ++j) {
              // Rotating keeps the winding while each corner in turn comes first: corner 1 of 0 1
              // 2 gives 1 2 0.
              order[j] = triangle[(corner + j) % 3];
              positions[j] = data->positions[order[j]];
              uvs[j] = data->uv0.GetUV(order[j]);
            }
            const uint32_t normal = data->normals[order[0]];
            normals[order[0]] = normal;
            engine.ComputeTangentCorner(normal, positions, uvs, data->tangentPairs[order[0]], depths.first,
                                        depths.second);
          }
        }
      }
    }
  }
  // The loops above read the old normals, so the table is rewritten only now. It is expanded and
  // sized before the element writes, and condensed again if the result is uniform.
  data->normals.Expand();
  data->normals.Resize(n);
  for (int32_t i = 0; i < n; ++i) data->normals.Plain(i) = normals[static_cast<size_t>(i)];
  data->normals.CondenseIfUniform();
}
