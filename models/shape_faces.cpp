// The operations of a level that walk its faces: texture wrap flags, texel
// densities, the level's colours, the polygon export and the vertex
// neighbour table.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/diagnostics.h"
#include "models/animation_context.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"

namespace {

// Calls visit(offset, faceIndex) for every whole face record of the store.
template <class Visit>
void ForEachFace(const FaceData& faces, Visit visit) {
  // Face records vary in length, so the offset comes from NextFace while the face index counts
  // alongside. HasFaceAt ends the walk at the first record that does not fit, so fewer than
  // faceCount faces may be visited.
  int32_t offset = 0;
  for (int32_t face = 0; face < faces.faceCount && faces.HasFaceAt(offset); ++face) {
    visit(offset, face);
    offset = faces.NextFace(offset);
  }
}

// Calls visit(offset) for every face starting within the section.
template <class Visit>
void ForEachSectionFace(const FaceData& faces, const ShapeSection& section, Visit visit) {
  for (int32_t offset = std::max(section.begin, 0); offset < section.end && faces.HasFaceAt(offset);
       offset = faces.NextFace(offset)) {
    visit(offset);
  }
}

}  // namespace

// Callers run this before they read positions or UVs by vertex index. A face without vertices
// passes, so code that needs a triangle tests the count itself.
bool FaceInTable(const FaceData& faces, int32_t offset, int32_t vertexCount) {
  const int16_t n = faces.VertexCountAt(offset);
  for (int32_t i = 0; i < n; ++i) {
    if (faces.VertexAt(offset, i) >= vertexCount) return false;
  }
  return true;
}

namespace {

struct FaceAreas {
  float total = 0.0f;
  // The part facing up, projected on the horizontal plane.
  float upward = 0.0f;
};

FaceAreas FanAreas(const FaceData& faces, int32_t offset, const AutoArray<Vector3>& positions) {
  return {FaceArea(faces, offset, positions), FaceProjectedArea(faces, offset, positions)};
}

uint32_t PackChannel(float value) {
  const float scaled = std::nearbyint(value * 255.0f);
  if (!(scaled > 0.0f)) return 0;
  if (scaled > 255.0f) return 255;
  return static_cast<uint32_t>(scaled);
}

// Packs alpha in the top byte, then red, green and blue: rgb {1, 0.5, 0} with alpha 1 gives
// 0xFFFF8000, since 127.5 rounds to 128 in the default rounding mode.
uint32_t PackColor(const float rgb[3], float alpha) {
  return PackChannel(alpha) << 24 | PackChannel(rgb[0]) << 16 | PackChannel(rgb[1]) << 8 | PackChannel(rgb[2]);
}

constexpr float kWrapMargin = 1.0f / 128.0f;

}  // namespace

// Works in two passes because clamping is decided per texture, not per face: the first pass marks
// the axes on which a collected face reaches outside, the second gives the collected faces of that
// texture the same bits. One face with u up to 2 and v within 0 to 1 leaves just kClampV for the
// texture's faces.
void Shape::UpdateTextureWrap() {
  const FaceData* const faces = Faces();
  const VertexTableData* const data = Data();
  if (faces == nullptr || data == nullptr) return;
  const int32_t vertexCount = data->uv0.Size();
  struct WrapMarks {
    bool u = false;
    bool v = false;
  };
  AutoArray<WrapMarks> marks;
  marks.Resize(textures.Size());
  // Per face: the index of its texture, -1 for none, -2 for a face that
  // keeps its flags (also every face past a broken record).
  AutoArray<int32_t> faceTexture;
  faceTexture.Resize(faces->faceCount);
  for (int32_t& index : faceTexture) index = -2;

  ForEachFace(*faces, [&](int32_t offset, int32_t face) {
    if (face >= faceProperties.Size()) return;
    const PolyProperties& properties = faceProperties[face];
    // Faces that already carry a wrap bit keep it, and their UVs do not count towards the
    // texture's marks.
    if (properties.special & face_flags::kWrapMask) return;
    // Stays -1 when the face has no texture, which leads to kWrapBoth in the second pass.
    faceTexture[face] = -1;
    if (!properties.texture) return;
    int32_t index = -1;
    for (int32_t i = 0; i < textures.Size(); ++i) {
      if (textures[i] == properties.texture) {
        index = i;
        break;
      }
    }
    if (index < 0) {
      LstF("Texture?");
      faceTexture[face] = -2;
      return;
    }
    if (!FaceInTable(*faces, offset, vertexCount)) {
      faceTexture[face] = -2;
      return;
    }
    faceTexture[face] = index;
    const int16_t n = faces->VertexCountAt(offset);
    for (int32_t i = 0; i < n; ++i) {
      const UVPair uv = data->uv0.GetUV(faces->VertexAt(offset, i));
      if (uv.u < -kWrapMargin || uv.u > 1.0f + kWrapMargin) marks[index].u = true;
      if (uv.v < -kWrapMargin || uv.v > 1.0f + kWrapMargin) marks[index].v = true;
    }
  });

  for (int32_t face = 0; face < faceTexture.Size(); ++face) {
    const int32_t index = faceTexture[face];
    if (index == -2) continue;
    uint32_t bits = 0;
    if (index >= 0) {
      if (!marks[index].u) bits |= face_flags::kClampU;
      if (!marks[index].v) bits |= face_flags::kClampV;
    }
    faceProperties[face].special |= bits != 0 ? bits : face_flags::kWrapBoth;
  }
}

// Brings the sections of one texture to the wrap bits they share, or to kWrapBoth when they share
// none. Of two sections, one clamped in U and V and one in U alone, both end with U. Sections
// without a texture compare equal too and are treated as one group.
void Shape::UnifyTextureWrap() {
  PolygonStore::Sections& sections = Sections();
  for (int32_t i = 0; i < sections.Size(); ++i) {
    for (int32_t j = i + 1; j < sections.Size(); ++j) {
      if (sections[i].texture != sections[j].texture) continue;
      uint32_t common = sections[i].special & sections[j].special & face_flags::kWrapMask;
      if (common == 0) common = face_flags::kWrapBoth;
      sections[i].special = (sections[i].special & ~face_flags::kWrapMask) | common;
      sections[j].special = (sections[j].special & ~face_flags::kWrapMask) | common;
    }
  }
}

// Records densities for the textures of the sections and of their material stages, using the
// areaOverTex ratios that ComputeTexelDensity writes. The computed flag makes this run once:
// ratios changed later are not picked up while it is set.
void Shape::UpdateTexelDensities() {
  if (texelDensities.computed) return;
  for (const ShapeSection& section : Sections()) {
    if (section.texture) texelDensities.Record(section.texture.Get(), section.areaOverTex[0], false);
  }
  // Notes how many entries the sections' own textures gave before the material stages add theirs,
  // so the first loop must finish before the second starts.
  texelDensities.sectionTextureEntries = texelDensities.entries.Size();
  for (const ShapeSection& section : Sections()) {
    TexMaterial* const material = section.material.Get();
    if (material == nullptr) continue;
    material->Load();
    for (int32_t stage = 0; stage < TexMaterial::kStageCount; ++stage) {
      Texture* const texture = material->stages[stage].texture.Get();
      if (texture == nullptr) continue;
      // The space-to-texture ratio is divided by the size of the stage's UV determinant: a ratio
      // of 8 and a determinant of -4 give 2.
      const float d = std::fabs(material->StageUVDeterminant2(stage));
      float density = 0.0f;
      switch (material->StageUVSource(stage)) {
        case UVSource::None:
          density = FLT_MAX;
          break;
        case UVSource::Tex:
        case UVSource::TexWaterAnim:
        case UVSource::TexShoreAnim:
          density = section.areaOverTex[0] / d;
          break;
        case UVSource::Tex1:
          density = section.areaOverTex[1] / d;
          break;
        case UVSource::Pos:
        case UVSource::WorldPos:
          // The power 2/3 turns a volume scale into an area scale. A determinant of 8 gives
          // 8^(2/3) = 4 and a density of 0.25.
          density = 1.0f / std::pow(std::fabs(material->StageUVDeterminant3(stage)), 2.0f / 3.0f);
          break;
        default:
          LstF("UVSource not implemented");
          density = 0.0f;
          break;
      }
      texelDensities.Record(texture, density, stage > 0 && !texture->SourceFlag());
    }
  }
  texelDensities.entries.Realloc(texelDensities.entries.Size());
  texelDensities.computed = true;
}

namespace {

// The area of a face in space and in the UV set, summed over its fan
// triangles; false when a vertex lies outside the tables.
bool SpaceAndTextureAreas(const FaceData& faces, int32_t offset, const VertexTableData& data, const UVSet& uv, float& space,
               float& texture) {
  const int32_t n = faces.VertexCountAt(offset);
  space = texture = 0.0f;
  const int32_t vertexCount = data.positions.Size();
  for (int32_t k = 0; k < n; ++k) {
    const int32_t vertex = faces.VertexAt(offset, k);
    if (vertex >= vertexCount || vertex >= uv.Size()) return false;
  }
  const int32_t first = faces.VertexAt(offset, 0);
  const Vector3& p0 = data.positions[first];
  const UVPair t0 = uv.GetUV(first);
  for (int32_t k = 2; k < n; ++k) {
    const int32_t b = faces.VertexAt(offset, k - 1);
    const int32_t c = faces.VertexAt(offset, k);
    space += 0.5f * (data.positions[b] - p0).Cross(data.positions[c] - p0).Size();
    const UVPair tb = uv.GetUV(b);
    const UVPair tc = uv.GetUV(c);
    // The absolute value is taken per triangle, so a mirrored mapping adds to the area instead of
    // cancelling it.
    texture += 0.5f * std::fabs((tb.u - t0.u) * (tc.v - t0.v) - (tb.v - t0.v) * (tc.u - t0.u));
  }
  return true;
}

}  // namespace

// For each section and UV set, finds a ratio of space area to texture area that is met or exceeded
// by at least 30 percent of the section's area. Also rewrites faceArea as the sum of the accepted
// faces, which stays 0 when face or vertex data is missing.
void Shape::ComputeTexelDensity() {
  faceArea = 0.0f;
  const FaceData* const faces = Faces();
  const VertexTableData* const data = Data();
  if (faces == nullptr || data == nullptr) return;
  // The second set is used only when it has one entry per vertex; otherwise areaOverTex[1] keeps
  // its value.
  const int32_t setCount = VertexCount() > 0 && data->uv1.Size() == VertexCount() ? 2 : 1;
  struct RatioArea {
    float ratio;
    float area;
  };
  std::vector<RatioArea> entries;
  for (ShapeSection& section : Sections()) {
    for (int32_t set = 0; set < setCount; ++set) {
      const UVSet& uv = set == 0 ? data->uv0 : data->uv1;
      entries.clear();
      float sectionArea = 0.0f;
      for (int32_t offset = section.begin; offset < section.end && faces->HasFaceAt(offset);
           offset = faces->NextFace(offset)) {
        const int32_t n = faces->VertexCountAt(offset);
        if (n < 3) {
          ErrF("Degenerate face - %d vertices", n);
          continue;
        }
        float space = 0.0f, texture = 0.0f;
        if (!SpaceAndTextureAreas(*faces, offset, *data, uv, space, texture)) continue;
        // A face with no texture area gets ratio 1, which avoids a division by zero and still
        // counts its area.
        const float ratio = texture > 0.0f ? space / texture : 1.0f;
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const RatioArea& e) { return e.ratio == ratio; });
        if (same != entries.end()) {
          same->area += space;
        } else {
          entries.push_back({ratio, space});
        }
        sectionArea += space;
      }
      // Counted in the first set only, or a level with two UV sets would have its area doubled.
      if (set == 0 && (section.special & face_flags::kNoArea) == 0) faceArea += sectionArea;
      if (entries.empty()) continue;
      std::sort(entries.begin(), entries.end(), [](const RatioArea& a, const RatioArea& b) { return a.ratio > b.ratio; });
      float density = entries.front().ratio;
      float running = 0.0f;
      // Walks from the largest ratio down until 30 percent of the area is covered. Areas 1, 3 and
      // 6 at ratios 8, 4 and 2 need 3 of 10: the sum is 1, then 4, so the density is 4.
      for (const RatioArea& entry : entries) {
        running += entry.area;
        if (running >= 0.3f * sectionArea) {
          density = entry.ratio;
          break;
        }
      }
      section.areaOverTex[set] = density;
    }
  }
}

// Averages texture colour times material colour over the faces, weighted by area, into color, and
// by upward projected area into colorTop. Alpha is the weighted area divided by the plain area. A
// level without usable faces gets 0xFF000000 for both.
void Shape::ComputeColors() {
  double sumT = 0.0, sumU = 0.0, sumB = 0.0, sumD = 0.0;
  double colorB[3] = {0.0, 0.0, 0.0};
  double colorD[3] = {0.0, 0.0, 0.0};
  const FaceData* const faces = Faces();
  const VertexTableData* const data = Data();
  if (faces != nullptr && data != nullptr) {
    const AutoArray<Vector3>& positions = data->positions;
    for (const ShapeSection& section : Sections()) {
      const Color c = section.texture ? section.texture->AverageColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
      float m[3] = {1.0f, 1.0f, 1.0f};
      if (TexMaterial* const material = section.material.Get()) {
        const Color& e = material->emmisive;
        const Color& a = material->ambient;
        const Color& d = material->diffuse;
        const Color& f = material->forcedDiffuse;
        m[0] = e.r + 0.75f * a.r + 0.25f * (d.r + f.r);
        m[1] = e.g + 0.75f * a.g + 0.25f * (d.g + f.g);
        m[2] = e.b + 0.75f * a.b + 0.25f * (d.b + f.b);
      }
      const float cm[3] = {c.r * m[0], c.g * m[1], c.b * m[2]};
      const bool opaqueTexture = section.texture && !section.texture->IsTransparent();
      ForEachSectionFace(*faces, section, [&](int32_t offset) {
        if (!FaceInTable(*faces, offset, positions.Size())) return;
        FaceAreas areas = FanAreas(*faces, offset, positions);
        float weight = c.a;
        // For an opaque texture the average alpha shrinks the area itself and the weight is 1, so
        // the face's alpha comes out as 1. With area 10 and alpha 0.5, the opaque sums are 5 and
        // 5, the transparent ones 10 and 5, which yields 0.5.
        if (opaqueTexture) {
          areas.total *= c.a;
          areas.upward *= c.a;
          weight = 1.0f;
        }
        const double b = weight * areas.total;
        const double d = weight * areas.upward;
        sumT += areas.total;
        sumU += areas.upward;
        sumB += b;
        sumD += d;
        for (int channel = 0; channel < 3; ++channel) {
          colorB[channel] += cm[channel] * b;
          colorD[channel] += cm[channel] * d;
        }
      });
    }
  }
  float rgbB[3], rgbD[3];
  for (int channel = 0; channel < 3; ++channel) {
    rgbB[channel] = sumB != 0.0 ? static_cast<float>(colorB[channel] / sumB) : 0.0f;
    rgbD[channel] = sumD != 0.0 ? static_cast<float>(colorD[channel] / sumD) : 0.0f;
  }
  color = PackColor(rgbB, sumT != 0.0 ? static_cast<float>(sumB / sumT) : 1.0f);
  colorTop = PackColor(rgbD, sumU != 0.0 ? static_cast<float>(sumD / sumU) : 1.0f);
}

void Shape::ExportPolygons(AutoArray<ExportedPolygon>& out, bool withSecondUV) {
  out.Resize(0);
  const FaceData* const faces = Faces();
  if (faces == nullptr) return;
  const VertexTableData* const data = Data();
  const int32_t vertexCount = data != nullptr ? data->positions.Size() : 0;
  const bool secondUV = withSecondUV && data != nullptr && data->uv1.Size() >= vertexCount;
  out.Realloc(faces->faceCount);
  ForEachFace(*faces, [&](int32_t offset, int32_t face) {
    ExportedPolygon& polygon = out[out.Emplace()];
    if (face < faceProperties.Size()) polygon.properties = faceProperties[face];
    int32_t n = faces->VertexCountAt(offset);
    if (n > ExportedPolygon::kMaxVertices) {
      // The record holds 32 vertices; the rest of the face is dropped.
      n = ExportedPolygon::kMaxVertices;
      hasLoadWarnings = true;
    }
    polygon.vertexCount = std::max(n, 0);
    for (int32_t i = 0; i < polygon.vertexCount; ++i) {
      ExportedPolygon::Vertex& vertex = polygon.vertices[i];
      const uint16_t index = faces->VertexAt(offset, i);
      vertex.vertex = static_cast<int16_t>(index);
      vertex.point = index < vertexToPoint.Size() ? static_cast<int16_t>(vertexToPoint[index])
                                                  : static_cast<int16_t>(index);
      // A vertex outside the tables stays in the polygon with its indexes, but its position,
      // normal and UVs are not filled in.
      if (index >= vertexCount) continue;
      vertex.position = data->positions[index];
      vertex.normal = UnpackNormal101010(data->normals[index]);
      if (index < data->uv0.Size()) vertex.uv0 = data->uv0.GetUV(index);
      if (secondUV) vertex.uv1 = data->uv1.GetUV(index);
      if (index < data->clipFlags.Size()) vertex.clipFlags = data->clipFlags[index];
    }
  });
}

// Stores for a vertex the next and previous vertex around a face that uses it, with their bones.
// Where several faces share a vertex, the last usable one visited wins. With kNoArea in the
// level's special flags no face is walked and the vertices all take the fallback at the end.
void Shape::BuildVertexNeighbours(const AutoArray<VertexBoneList>& boneLists, AutoArray<VertexNeighbours>& out,
                                  const char* modelName, const char* resolutionName) const {
  const VertexTableData* const data = Data();
  const int32_t vertexCount = data != nullptr ? data->positions.Size() : 0;
  out.Resize(0);
  out.Resize(VertexCount() > 0 ? VertexCount() : 0);
  const FaceData* const faces = Faces();
  const auto bonesOf = [&](int32_t vertex) {
    return vertex < boneLists.Size() ? boneLists[vertex] : VertexBoneList{};
  };
  if (faces != nullptr && data != nullptr && !(special & face_flags::kNoArea)) {
    const AutoArray<Vector3>& positions = data->positions;
    for (const ShapeSection& section : Sections()) {
      ForEachSectionFace(*faces, section, [&](int32_t offset) {
        if (!FaceInTable(*faces, offset, std::min(vertexCount, out.Size()))) return;
        const int16_t n = faces->VertexCountAt(offset);
        for (int32_t i = 0; i < n; ++i) {
          const uint16_t v = faces->VertexAt(offset, i);
          const uint16_t w = faces->VertexAt(offset, (i + 1) % n);
          // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: for
          // corner 0 of a quad the next is corner 1 and the previous is corner 3.
          const uint16_t p = faces->VertexAt(offset, (i + n - 1) % n);
          if (positions[v] == positions[w] || positions[v] == positions[p] || positions[w] == positions[p]) {
            continue;
          }
          VertexNeighbours& entry = out[v];
          entry.next = static_cast<int16_t>(w);
          entry.previous = static_cast<int16_t>(p);
          entry.nextBones = bonesOf(w);
          entry.previousBones = bonesOf(p);
        }
      });
    }
  }
  bool degenerate = false;
  for (VertexNeighbours& entry : out) {
    // An entry still without both neighbours points at vertex 0 so that its indexes are not
    // negative; one warning covers the whole level.
    if (entry.next >= 0 && entry.previous >= 0) continue;
    entry.next = 0;
    entry.previous = 0;
    degenerate = true;
  }
  if (degenerate) {
    LstF("Warning: Degenerated faces found in model %s:%s ", modelName != nullptr ? modelName : "",
         resolutionName != nullptr ? resolutionName : "");
  }
}

int32_t VertexBoneList::Add(uint8_t bone, uint8_t weight) {
  if (count >= kMaxBones) return -1;
  bones[count] = bone;
  weights[count] = weight;
  return count++;
}

bool BoneSet::Contains(int32_t bone) const {
  return std::find(bones.begin(), bones.end(), bone) != bones.end();
}

bool BoneSet::AddOnce(int32_t bone) {
  if (Contains(bone)) return false;
  bones.Add(bone);
  return true;
}

// Adds the vertex's bones, and the other members of the groups they belong to, to allBones, and to
// newBones those missing from itemBones. With group {3, 4, 5}, a vertex on bone 4 brings in 4, 3
// and 5. Members brought in this way are not expanded through further groups.
void CollectBones(const VertexBoneList& vertexBones, const BoneSet& itemBones, BoneSet& newBones, BoneSet& allBones,
                  const AutoArray<AutoArray<int32_t>>& boneGroups) {
  const auto collect = [&](int32_t bone) {
    if (!itemBones.Contains(bone)) newBones.AddOnce(bone);
    allBones.AddOnce(bone);
  };
  for (int32_t i = 0; i < vertexBones.count && i < VertexBoneList::kMaxBones; ++i) {
    // Value 255 marks a slot without a bone.
    const int32_t bone = vertexBones.bones[i] == 255 ? -1 : vertexBones.bones[i];
    if (bone < 0) continue;
    collect(bone);
    for (const AutoArray<int32_t>& group : boneGroups) {
      if (std::find(group.begin(), group.end(), bone) == group.end()) continue;
      for (const int32_t other : group) {
        if (other != bone) collect(other);
      }
    }
  }
}

// A full run computes the planes anew; otherwise the existing ones are passed to SetFacePlaneD
// with the current positions, which needs an earlier full run. On an empty array the partial form
// returns at once and leaves facePlanesValid untouched.
void Shape::RecalculateFacePlanes(bool full) {
  if (!full && facePlanes.Empty()) return;
  const FaceData* const faces = Faces();
  const int32_t faceCount = faces != nullptr ? faces->faceCount : 0;
  if (facePlanes.Size() != faceCount) facePlanes.Resize(faceCount);
  const VertexTableData* const data = Data();
  if (faces != nullptr) {
    const int32_t vertexCount = data != nullptr ? data->positions.Size() : 0;
    ForEachFace(*faces, [&](int32_t offset, int32_t face) {
      FacePlane& plane = facePlanes[face];
      if (!FaceInTable(*faces, offset, vertexCount)) {
        plane = {};
        return;
      }
      if (full) {
        plane = CalculateFacePlane(*faces, offset, data->positions);
      } else if (faces->VertexCountAt(offset) < 3) {
        plane = {};
      } else {
        SetFacePlaneD(*faces, offset, data->positions, plane);
      }
    });
  }
  facePlanesValid = true;
}

// Tests just for an empty array, so planes already present are not refreshed after vertices moved.
void Shape::EnsureFacePlanes() {
  if (facePlanes.Empty()) RecalculateFacePlanes(true);
}

// Sums triangle fans over the sections, twice for double-sided ones. Writes the same field as
// ComputeTexelDensity, which counts those once, so the later call decides the value.
void Shape::ComputeFaceArea() {
  double area = 0.0;
  const FaceData* const faces = Faces();
  const VertexTableData* const data = Data();
  if (faces != nullptr && data != nullptr) {
    const AutoArray<Vector3>& positions = data->positions;
    for (const ShapeSection& section : Sections()) {
      if (section.special & face_flags::kNoArea) continue;
      const double sides = (section.special & face_flags::kDoubleSided) ? 2.0 : 1.0;
      ForEachSectionFace(*faces, section, [&](int32_t offset) {
        if (!FaceInTable(*faces, offset, positions.Size())) return;
        const int16_t n = faces->VertexCountAt(offset);
        if (n < 3) return;
        const Vector3& first = positions[faces->VertexAt(offset, 0)];
        double twice = 0.0;
        for (int32_t k = 2; k < n; ++k) {
          const Vector3 cross = (positions[faces->VertexAt(offset, k - 1)] - first)
                                    .Cross(positions[faces->VertexAt(offset, k)] - first);
          const float squared = cross.SquaredSize();
          if (squared > FLT_MIN) twice += std::sqrt(squared);
        }
        // A unit square has two cross products of length 1, so it adds 0.5 * 2 = 1, or 2 when
        // double-sided.
        area += sides * 0.5 * twice;
      });
    }
  }
  faceArea = static_cast<float>(area);
}
