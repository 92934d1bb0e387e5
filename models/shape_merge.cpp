// Merging one level into another under a transform (combined meshes such
// as wheel tracks and sky objects), and the texture usage of a level.

#include <algorithm>

#include "models/shape.h"
#include "models/vertex_encodings.h"

namespace {

// Passed to AddVertexMerged as the limits within which a transformed vertex counts as equal to one
// already in the table.
constexpr float kMergePositionTolerance = 0.0001f;
constexpr float kMergeNormalTolerance = 0.01f;
constexpr uint16_t kNoPoint = 0xFFFF;

}  // namespace

// The steps depend on their order: the coordinate range is settled before vertices are added with
// its scale, and faces come after the vertices because they need the finished remap.
void Shape::AppendTransformed(const Shape& source, const Matrix4& transform) {
  EnsureData();
  VertexTableData& into = *Data();
  const VertexTableData* const from = source.Data();
  // The smaller of the two counts keeps positions[i] inside the array; a source without vertex
  // data gives zero, so the vertex loop does not run.
  const int32_t sourceVertices = from != nullptr ? std::min(source.VertexCount(), from->positions.Size()) : 0;
  // 1. The first set's range covers both levels' coordinates.
  UVPair scale = into.uv0.Scale();
  if (from != nullptr) {
    const UVPair minimum{std::min(into.uv0.Minimum().u, from->uv0.Minimum().u),
                         std::min(into.uv0.Minimum().v, from->uv0.Minimum().v)};
    const UVPair maximum{std::max(into.uv0.Maximum().u, from->uv0.Maximum().u),
                         std::max(into.uv0.Maximum().v, from->uv0.Maximum().v)};
    into.uv0.SetRange(scale, minimum, maximum);
  }
  // 2. The vertices, merged with equal ones already there.
  Reserve(VertexCount() + sourceVertices);
  AutoArray<uint16_t> remap;
  remap.Realloc(sourceVertices);
  // Entry i of remap is where source vertex i ended up. If vertices 0, 1, 2 land on 10, 4, 11,
  // because 1 matched an existing vertex, the face 0 1 2 is written as 10 4 11.
  for (int32_t i = 0; i < sourceVertices; ++i) {
    const Vector3 position = transform.TransformPoint(from->positions[i]);
    const Vector3 normal = transform.orientation * UnpackNormal101010(from->normals[i]);
    const int32_t index =
        AddVertexMerged(position, normal, from->clipFlags[i], scale, from->uv0.GetU(i), from->uv0.GetV(i), nullptr,
                        -1, kMergePositionTolerance, kMergeNormalTolerance, nullptr, UVPair());
    const int32_t mapSize = vertexToPoint.Size();
    // Only entries past the old end are marked as having no point. With 5 entries and index 7 the
    // table grows to 8 and entries 5 to 7 get 0xFFFF; a merge into an existing entry leaves it
    // alone.
    if (mapSize <= index) {
      vertexToPoint.Resize(index + 1);
      for (int32_t k = mapSize; k <= index; ++k) vertexToPoint[k] = kNoPoint;
    }
    remap.Add(static_cast<uint16_t>(index));
  }
  // 3. and 4. The faces section by section, their indices remapped.
  FaceData& faces = polygons.EnsureFaces();
  const FaceData* const sourceFaces = source.Faces();
  const bool keepSections = !namedSelections.Empty() || !source.namedSelections.Empty();
  if (sourceFaces != nullptr) {
    faces.bytes.Realloc(faces.bytes.Size() + sourceFaces->ByteLength());
    AutoArray<uint16_t> vertices;
    for (const ShapeSection& section : source.Sections()) {
      const int32_t begin = faces.ByteLength();
      for (int32_t at = std::max(section.begin, 0); at < section.end && sourceFaces->HasFaceAt(at);
           at = sourceFaces->NextFace(at)) {
        const int16_t n = sourceFaces->VertexCountAt(at);
        vertices.Resize(std::max<int16_t>(n, 0));
        for (int16_t k = 0; k < n; ++k) {
          const uint16_t vertex = sourceFaces->VertexAt(at, k);
          vertices[k] = vertex < remap.Size() ? remap[vertex] : vertex;
        }
        faces.AddFace(vertices.Data(), n);
      }
      if (keepSections) {
        // With named selections on either side each source section stays a section of its own,
        // even an empty one, with its byte range moved to where its faces now lie in this level.
        ShapeSection appended = section;
        appended.begin = begin;
        appended.end = faces.ByteLength();
        polygons.AddSection(appended);
      } else {
        polygons.CloseSection(section);
      }
    }
  }
  // 5. and 6.
  into.clipFlags.CondenseIfUniform();
  into.normals.CondenseIfUniform();
  into.uv0.Values().CondenseIfUniform();
  vertexDeclarationChosen = false;
  for (const Ref<Texture>& texture : source.textures) {
    if (std::find(textures.begin(), textures.end(), texture) == textures.end()) textures.Add(texture);
  }
  special |= source.special;
}

void Shape::SetTextureUsage() {
  for (const ShapeSection& section : Sections()) {
    if (section.texture) section.texture->SetUsageClass(2);
  }
}
