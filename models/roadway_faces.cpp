/*
 * Files the faces of the roadway level by their x and z boxes in a new RoadwayFaces store, which
 * the shape holds in roadwayFaces. The store is first set to a square around the level's box, then
 * the faces are walked section by section and those with a usable box go in. Without a roadway
 * level the store stays empty.
 */
#include "models/roadway_faces.h"

#include <algorithm>

#include "core/profiler/profiler.h"
#include "models/lod_shape.h"

void LODShape::DoBuildRoadwayFaces() {
  ProfilerScope scope("rcBRF", "LODShape::DoBuildRoadwayFaces");
  Ref<RoadwayFaces> faces = new RoadwayFaces;
  roadwayFaces = faces;
  const Shape* const level = roadwayLevel >= 0 ? LevelShape(roadwayLevel) : nullptr;
  if (level == nullptr) {
    faces->Reset(0.0f, 0.0f, 0.0f);
    return;
  }
  const Vector3& minimum = level->BoxMinimum();
  const Vector3& maximum = level->BoxMaximum();
  const float side = std::max(maximum.x - minimum.x, maximum.z - minimum.z);
  // Widens the square by a thousandth on each side: a side of 50 starts 0.05 lower and spans 50.1.
  const float margin = side * 0.001f;
  faces->Reset(minimum.x - margin, minimum.z - margin, side + 2.0f * margin);

  const FaceData* const data = level->Faces();
  if (data == nullptr || !level->HasData()) return;
  const AutoArray<Vector3>& positions = level->Data()->positions;
  const PolygonStore::Sections& sections = level->Sections();
  // Counts skipped faces too, so the index stays in step with the face order.
  int32_t faceIndex = 0;
  for (int32_t s = 0; s < sections.Size(); ++s) {
    for (int32_t offset = std::max(sections[s].begin, 0); offset < sections[s].end && data->HasFaceAt(offset);
         offset = data->NextFace(offset), ++faceIndex) {
      const int16_t n = data->VertexCountAt(offset);
      RoadwayFace face;
      face.minX = face.minZ = 3.4028235e38f;
      face.maxX = face.maxZ = -3.4028235e38f;
      bool inTable = n > 0;
      for (int32_t i = 0; i < n && inTable; ++i) {
        const int32_t vertex = data->VertexAt(offset, i);
        inTable = vertex < positions.Size();
        if (!inTable) break;
        const Vector3& p = positions[vertex];
        face.minX = std::min(face.minX, p.x);
        face.maxX = std::max(face.maxX, p.x);
        face.minZ = std::min(face.minZ, p.z);
        face.maxZ = std::max(face.maxZ, p.z);
      }
      // An upright face along an axis has no width from above and is left out.
      if (!inTable || !(face.minX < face.maxX) || !(face.minZ < face.maxZ)) continue;
      face.offset = offset;
      face.faceIndex = faceIndex;
      face.section = s;
      faces->Insert(face);
    }
  }
}
