// Rebuilding a level from its polygons: back-to-back foliage faces folded
// into double-sided ones, the vertex declaration its materials need, and
// the edits that set every section's material, texture or flags.

#include <algorithm>
#include <cmath>
#include <vector>

#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape.h"
#include "core/strings/c_string.h"

namespace level_rebuild {

// The vertex shaders of foliage ("NormalMapThrough", "Tree" and their
// variants), whose back-to-back copies are folded into double-sided faces.
constexpr int32_t kFoliageVertexShaders[] = {11, 18, 19, 20, 25, 26, 27, 28, 31, 32};

// The vertex declarations, by the bits each provides.
constexpr uint32_t kVertexDeclarations[] = {0x4,  0x105, 0x7,  0x27, 0xF,  0x2F,  0x827, 0x17,
                                            0x37, 0x1F,  0x3F, 0x40, 0x80, 0x200, 0x400};
// An index into kVertexDeclarations, not a mask: entry 2 provides 0x7, the same bits a section
// without a material asks for.
constexpr uint32_t kDefaultDeclaration = 2;
constexpr uint32_t kNeedsWithoutMaterial = 0x7;

bool IsFoliage(const PolyProperties& properties) {
  TexMaterial* const material = properties.material.Get();
  if (material == nullptr) return false;
  const int32_t shader = static_cast<int32_t>(material->GetVertexShaderID());
  return std::find(std::begin(kFoliageVertexShaders), std::end(kFoliageVertexShaders), shader) !=
         std::end(kFoliageVertexShaders);
}

bool Close(const Vector3& a, const Vector3& b) { return (a - b).SquaredSize() < 1e-4f; }

bool SameCoordinates(const ExportedPolygon::Vertex& a, const ExportedPolygon::Vertex& b) {
  return a.uv0 == b.uv0 && a.uv1 == b.uv1;
}

// A later polygon sharing one vertex place with k, facing the other way,
// with the same coordinates and surface.
bool SharesOppositeVertex(const ExportedPolygon& k, const ExportedPolygon& h) {
  // The surface is compared first because it rules out the whole polygon. After that one matching
  // pair of corners is enough, and the two polygons may have different vertex counts.
  if (!k.properties.SameSurface(h.properties)) return false;
  for (int32_t a = 0; a < k.vertexCount; ++a) {
    for (int32_t b = 0; b < h.vertexCount; ++b) {
      const ExportedPolygon::Vertex& x = k.vertices[a];
      const ExportedPolygon::Vertex& y = h.vertices[b];
      // Opposite unit normals cancel, such as (0, 1, 0) and (0, -1, 0), so a sum near zero means
      // the faces look away from each other.
      if (Close(x.position, y.position) && (x.normal + y.normal).SquaredSize() < 1e-4f && SameCoordinates(x, y)) {
        return true;
      }
    }
  }
  return false;
}

// A later polygon running through k's vertices backwards from some start.
bool IsReversedCopy(const ExportedPolygon& k, const ExportedPolygon& h) {
  const int32_t n = k.vertexCount;
  // Equal counts keep the index into h within its vertices below. The surface and the normals play
  // no part in this test.
  if (n < 1 || h.vertexCount != n) return false;
  for (int32_t start = 0; start < n; ++start) {
    bool all = true;
    for (int32_t j = 0; j < n && all; ++j) {
      // h is read from its end while k is read forwards from start, wrapping round. With n = 3 and
      // start = 1 the pairs are h[2] with k[1], h[1] with k[2] and h[0] with k[0].
      const ExportedPolygon::Vertex& x = h.vertices[n - 1 - j];
      const ExportedPolygon::Vertex& y = k.vertices[(start + j) % n];
      all = (x.position - y.position).SquaredSize() <= 1e-4f && SameCoordinates(x, y);
    }
    if (all) return true;
  }
  return false;
}

}  // namespace level_rebuild

// Swapping neighbours reverses the cyclic order: a, b, c becomes b, a, c, and a, b, c, d becomes
// b, a, d, c. Longer faces are reversed whole, a count of zero or less changes nothing, and a
// second call restores the first order.
void ReverseFaceWinding(int32_t count, uint16_t* vertices) {
  if (count == 3) {
    std::swap(vertices[0], vertices[1]);
  } else if (count == 4) {
    std::swap(vertices[0], vertices[1]);
    std::swap(vertices[2], vertices[3]);
  } else if (count > 0) {
    std::reverse(vertices, vertices + count);
  }
}

void Shape::RemoveDuplicateFaces() {
  // The rebuild below is given no selection names, so a level with named selections is left alone.
  // Each face also needs its own entry in faceProperties before the polygons can be exported with
  // their surfaces.
  if (!namedSelections.Empty() || FaceCount() != faceProperties.Size()) return;
  bool anyFoliage = false;
  for (const PolyProperties& properties : faceProperties) anyFoliage = anyFoliage || level_rebuild::IsFoliage(properties);
  if (!anyFoliage) return;
  const VertexTableData* const data = Data();
  // The second coordinate set is carried through the rebuild only when it has one entry for each
  // vertex.
  const bool secondSet = data != nullptr && VertexCount() > 0 && data->uv1.Size() == VertexCount();

  AutoArray<ExportedPolygon> list;
  ExportPolygons(list, secondSet);
  std::vector<bool> duplicate(static_cast<size_t>(list.Size()), false);
  for (int32_t k = 0; k < list.Size(); ++k) {
    // The polygon with the lower index survives; one that is already marked no longer searches for
    // copies of its own.
    if (duplicate[static_cast<size_t>(k)] || !level_rebuild::IsFoliage(list[k].properties)) continue;
    bool found = false;
    for (int32_t h = k + 1; h < list.Size(); ++h) {
      // An h already folded into an earlier polygon still counts as a match, so this k becomes
      // double-sided as well.
      if (level_rebuild::SharesOppositeVertex(list[k], list[h]) || level_rebuild::IsReversedCopy(list[k], list[h])) {
        duplicate[static_cast<size_t>(h)] = true;
        found = true;
      }
    }
    // With its opposite copy gone, the remaining face must be visible from both sides.
    if (found) list[k].properties.special |= face_flags::kDoubleSided;
  }
  AutoArray<ExportedPolygon> kept;
  for (int32_t i = 0; i < list.Size(); ++i) {
    if (!duplicate[static_cast<size_t>(i)]) kept.Add(list[i]);
  }
  BuildFromPolygons(kept, nullptr, secondSet, false);
  // The rebuild numbered the vertices anew, so the old entries are void. A point that no vertex
  // uses keeps 0xFFFF, and where vertices 3 and 9 both come from point 5, the later one, 9, is
  // stored.
  for (uint16_t& entry : pointToVertex) entry = 0xFFFF;
  for (int32_t vertex = 0; vertex < vertexToPoint.Size(); ++vertex) {
    const uint16_t point = vertexToPoint[vertex];
    if (point < pointToVertex.Size()) pointToVertex[point] = static_cast<uint16_t>(vertex);
  }
}

// Throws away the level's faces, face properties and vertex table and fills them again from the
// list. The names run parallel to the list and may be null; neighbouring polygons with the same
// name form one selection.
void Shape::BuildFromPolygons(const AutoArray<ExportedPolygon>& list, const AutoArray<RString>* names,
                              bool secondSet, bool exact) {
  polygons.Reset(0, true);
  polygons.SetFaces(new FaceData);
  InvalidateFaceOffsets();
  faceProperties.Clear();
  ReleaseData();
  EnsureData();
  vertexToPoint.Clear();

  // The coordinate ranges need a pass of their own, because InitRange must supply the scales
  // before the first vertex is added. An empty list leaves a range of zero.
  UVPair minimum0{0.0f, 0.0f}, maximum0{0.0f, 0.0f}, minimum1{0.0f, 0.0f}, maximum1{0.0f, 0.0f};
  bool first = true;
  for (const ExportedPolygon& polygon : list) {
    for (int32_t i = 0; i < polygon.vertexCount; ++i) {
      const ExportedPolygon::Vertex& vertex = polygon.vertices[i];
      // Starting from the first vertex keeps zero out of the range: coordinates from 3 to 5 give 3
      // to 5, not 0 to 5.
      if (first) {
        minimum0 = maximum0 = vertex.uv0;
        minimum1 = maximum1 = vertex.uv1;
        first = false;
      }
      minimum0 = {std::min(minimum0.u, vertex.uv0.u), std::min(minimum0.v, vertex.uv0.v)};
      maximum0 = {std::max(maximum0.u, vertex.uv0.u), std::max(maximum0.v, vertex.uv0.v)};
      minimum1 = {std::min(minimum1.u, vertex.uv1.u), std::min(minimum1.v, vertex.uv1.v)};
      maximum1 = {std::max(maximum1.u, vertex.uv1.u), std::max(maximum1.v, vertex.uv1.v)};
    }
  }
  VertexTableData& data = *Data();
  const UVPair scale0 = data.uv0.InitRange(minimum0, maximum0);
  const UVPair scale1 = secondSet ? data.uv1.InitRange(minimum1, maximum1) : UVPair{};
  const float positionTolerance = exact ? -1.0f : 0.01f;
  const float normalTolerance = exact ? -1.0f : 1e-4f;

  RString currentName;
  std::vector<WeightedIndex> gatheredVertices;
  std::vector<int16_t> gatheredFaces;
  // Closes the current run of equally named polygons; an unnamed run adds no selection.
  const auto addSelection = [&]() {
    if (currentName.IsEmpty()) return;
    AddNamedSel(NamedSelection(currentName.CStr(), gatheredVertices.data(),
                               static_cast<int32_t>(gatheredVertices.size()), gatheredFaces.data(),
                               static_cast<int32_t>(gatheredFaces.size())));
  };
  for (int32_t p = 0; p < list.Size(); ++p) {
    const ExportedPolygon& polygon = list[p];
    const RString name = names != nullptr && p < names->Size() ? (*names)[p] : RString();
    // Only neighbouring polygons are joined, so the names A, A, B, A give three selections, two of
    // them called A. Polygons beyond the end of the names count as unnamed.
    if (StrCmp(name.CStr(), currentName.CStr()) != 0) {
      addSelection();
      gatheredVertices.clear();
      gatheredFaces.clear();
      currentName = name;
    }
    uint16_t indices[ExportedPolygon::kMaxVertices];
    for (int32_t i = 0; i < polygon.vertexCount; ++i) {
      const ExportedPolygon::Vertex& vertex = polygon.vertices[i];
      const int32_t index =
          AddVertexMerged(vertex.position, vertex.normal, vertex.clipFlags, scale0, vertex.uv0.u, vertex.uv0.v, nullptr,
                          -1, positionTolerance, normalTolerance, secondSet ? &vertex.uv1 : nullptr, scale1);
      indices[i] = static_cast<uint16_t>(index);
      // AddVertexMerged can return a vertex that already exists, so the table grows only when the
      // index is new. A merged vertex takes the point of the corner handled last.
      if (vertexToPoint.Size() <= index) vertexToPoint.Resize(index + 1);
      vertexToPoint[index] = static_cast<uint16_t>(vertex.point);
      gatheredVertices.push_back({static_cast<int16_t>(index), 255});
    }
    // The count before AddFace is the index the new face will have, so this must come first.
    // Adding the properties in the same pass keeps one entry for each face.
    gatheredFaces.push_back(static_cast<int16_t>(Faces()->faceCount));
    Faces()->AddFace(indices, static_cast<int16_t>(polygon.vertexCount));
    faceProperties.Add(polygon.properties);
  }
  // The last run has no change of name after it to close it.
  addSelection();
  Compact();
  data.normals.CondenseIfUniform();
  data.clipFlags.CondenseIfUniform();
  data.uv0.Values().CondenseIfUniform();
}

// Gathers the bits all sections need and takes the first table entry that provides every one of
// them, so the table's order decides. For needs of 0x24 the entries 0x4, 0x105 and 0x7 lack 0x20,
// and 0x27 is taken as index 3. If no entry fits, the default stays.
void Shape::ChooseVertexDeclaration() {
  vertexDeclarationChosen = true;
  uint32_t needs = 0;
  for (const ShapeSection& section : Sections()) {
    needs |= section.material ? GetModelEngineLink().VertexDeclarationNeeds(*section.material)
                              : level_rebuild::kNeedsWithoutMaterial;
  }
  vertexDeclaration = level_rebuild::kDefaultDeclaration;
  if (needs == 0) return;
  for (uint32_t i = 0; i < std::size(level_rebuild::kVertexDeclarations); ++i) {
    if ((level_rebuild::kVertexDeclarations[i] & needs) == needs) {
      vertexDeclaration = i;
      return;
    }
  }
}

void Shape::UpdateMaterialEngineFlags() {
  materialEngineFlags = 0;
  for (const ShapeSection& section : Sections()) {
    if (section.material) materialEngineFlags |= GetModelEngineLink().MaterialEngineFlags(section.material.Get());
  }
}

// A section without a material is checked as shader 0. One unsupported shader settles the answer,
// and a level without sections counts as supported.
void Shape::UpdateShadersSupported() {
  shadersSupported = true;
  for (const ShapeSection& section : Sections()) {
    const int32_t shader =
        section.material ? static_cast<int32_t>(section.material->GetVertexShaderID()) : 0;
    if (!GetModelEngineLink().IsVertexShaderSupported(shader)) {
      shadersSupported = false;
      return;
    }
  }
}

void Shape::SetSingleSection(const PolyProperties& properties) {
  Sections().Resize(0);
  ShapeSection section;
  // Only the PolyProperties part is assigned; the section's own range is set below.
  static_cast<PolyProperties&>(section) = properties;
  section.begin = 0;
  // The range is in bytes of face data, not in faces. Without face data it is empty, from 0 to 0.
  section.end = Faces() != nullptr ? Faces()->ByteLength() : 0;
  polygons.AddSection(section);
  // The new material may need other vertex bits, so the earlier choice no longer holds.
  vertexDeclarationChosen = false;
}

void Shape::SetSectionMaterial(const Ref<TexMaterial>& material) {
  for (ShapeSection& section : Sections()) section.material = material;
}

void Shape::SetSectionMaterialAndTexture(const Ref<TexMaterial>& material, const Ref<Texture>& texture) {
  for (ShapeSection& section : Sections()) {
    section.material = material;
    section.texture = texture;
  }
}

// The colour is written into the material object itself, so whatever else refers to that material
// sees the change too.
void Shape::SetMaterialColor(int32_t index, const Color& colour) {
  for (ShapeSection& section : Sections()) {
    TexMaterial* const material = section.material.Get();
    if (material == nullptr) continue;
    // The order gives the index its meaning, and only its low two bits count: 1 and 5 both set
    // ambient, and -1 sets forcedDiffuse.
    Color* const colours[4] = {&material->emmisive, &material->ambient, &material->diffuse,
                               &material->forcedDiffuse};
    *colours[index & 3] = colour;
  }
}

// The flags replace the old ones instead of being added, so a bit such as kDoubleSided is lost
// from the sections unless the caller passes it again.
void LODShape::SetSpecialFlags(uint32_t flags) {
  MakeLevelsPermanent();
  special = flags;
  for (int32_t i = 0; i < LevelCount(); ++i) {
    Shape* const level = LevelShape(i);
    if (level == nullptr) continue;
    level->special = flags;
    for (ShapeSection& section : level->Sections()) section.special = flags;
  }
}
