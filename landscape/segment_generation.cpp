// Terrain segment meshes: one level of a segment's terrain turned into a
// grid of vertices with skirts, one face section per land cell, the copies
// that carry merged terrain materials, the shore sections and the
// segment's texture list.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/diagnostics.h"
#include "core/memory/scratch_stack.h"
#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "landscape/terrain_materials.h"
#include "models/model_engine_link.h"
#include "models/vertex_encodings.h"

namespace segment_generation {

// Builds the mesh of one level of a terrain segment. GenerateSegment fills scratch arrays with
// positions, normals and per-vertex extras, appends the grid vertices in row order, then writes
// the faces, which refer to vertices by that order. Sections are sorted once and only appended to
// afterwards, because the level's ranges are plain indices into the section list. The height
// helpers at the top read either the scenery or a temporary patch of outside heights, and both
// routes use the same interpolation. Model-space materials, the texture list and the vertex buffer
// come last, since they depend on the finished sections.
constexpr uint32_t kVertexFlags = 63;
constexpr uint32_t kShoreSectionFlags = 0x2190;
constexpr float kSkirtDepth = 2.0f;
constexpr float kBorderPush = 0.0001f;
// A quad belongs to the shore when its height span reaches into the band between these two values,
// even if all its corners lie outside it.
constexpr float kShoreHigh = 2.75f;
constexpr float kShoreLow = -2.25f;

bool IsTerrainX(TexMaterial* material) {
  if (material == nullptr) return false;
  const PixelShaderID shader = material->GetPixelShaderID();
  return shader == PixelShaderID::TerrainX || shader == PixelShaderID::TerrainSNX;
}

const Texture* FirstStageTexture(TexMaterial* material) {
  if (material == nullptr) return nullptr;
  // The stages are read only after Load(), so callers may pass a material that has not been used
  // yet.
  material->Load();
  return material->stages[0].texture.Get();
}

Ref<TexMaterialType> SimpleTerrainAt(const Vector3& origin) {
  return new TexMaterialTypeSimpleTerrain(NormalMaterialType(), origin);
}

VertexRecord32 PackExtras(const SegmentVertexExtras& extras) {
  VertexRecord32 record;
  // The copy is byte for byte, so a change to either type's size has to be matched in the other;
  // this assertion stops the build otherwise.
  static_assert(sizeof extras.values == sizeof record.bytes);
  std::memcpy(record.bytes, extras.values.data(), sizeof record.bytes);
  return record;
}

// The two packed tangents of a vertex of the normal: the direction (1, 0, 1)
// made perpendicular to it, and its cross product, turned by 45 degrees.
VertexTangentPair TangentsOf(const Vector3& normal) {
  // For flat ground with normal (0, -1, 0), t is (0.707, 0, 0.707) and c is (0.707, 0, -0.707), so
  // the turned pair comes out as the x and z axes. The normal must not be parallel to (1, 0, 1),
  // or t has no length; terrain normals have a y part of minus the grid step, which keeps them off
  // that direction.
  const Vector3 d(1, 0, 1);
  const Vector3 t = (d - normal * d.Dot(normal)).Normalized();
  const Vector3 c = t.Cross(normal);
  return VertexTangentPair{PackNormal101010((t + c) * 0.70710677f), PackNormal101010((t - c) * 0.70710677f)};
}

// A triangle's three vertex indices.
void AddTriangle(FaceData& faces, int a, int b, int c) {
  // Indices are narrowed to 16 bits, so the vertex numbers passed in must stay below 65536.
  const uint16_t vertices[3] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)};
  faces.AddFace(vertices, 3);
}

}  // namespace segment_generation

void CollectSectionTextures(Shape& mesh) {
  // Lists each texture once, in the order of its first section. The search is linear over the list
  // so far, and sections without a texture add nothing.
  mesh.textures.Clear();
  for (const ShapeSection& section : mesh.Sections()) {
    Texture* texture = section.texture.Get();
    if (texture == nullptr) continue;
    bool known = false;
    for (const Ref<Texture>& listed : mesh.textures) known |= listed.Get() == texture;
    if (!known) mesh.textures.Add(Ref<Texture>(texture));
  }
}

// --- heights at coarser levels ---

void OutsideHeightPatch::Fill(const Scenery& scenery, const GridRect& terrainRect) {
  // The rectangle is widened before it is aligned because the normals along the border read one
  // sample beyond it on each side.
  x0 = AlignToGrid(terrainRect.xBeg - 1, 16, 0);
  z0 = AlignToGrid(terrainRect.zBeg - 1, 16, 0);
  width = AlignToGrid(terrainRect.xEnd + 17, 16, 0) - x0;
  height = AlignToGrid(terrainRect.zEnd + 17, 16, 0) - z0;
  heights.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
  // Synthesized terrain comes in tiles, which share the noise's lattice
  // between their points.
  const TerrainOutsideData* const outside = scenery._outsideData.get();
  // A true result means the whole patch has been filled. Otherwise the loop below overwrites each
  // zero with a sample taken point by point.
  if (outside != nullptr && outside->FillHeights(heights.data(), x0, z0, width, height)) return;
  for (int z = 0; z < height; ++z) {
    for (int x = 0; x < width; ++x) heights[static_cast<size_t>(z * width + x)] = scenery.GridSample(x0 + x, z0 + z);
  }
}

float OutsideHeightPatch::At(int x, int z) const {
  // Coordinates beyond the patch read its nearest edge sample. Coarse cells need this: their
  // corners lie on multiples of up to 64, which can fall outside a patch aligned to 16. The patch
  // must not be empty, so Fill has to run first.
  const int px = std::clamp(x - x0, 0, width - 1);
  const int pz = std::clamp(z - z0, 0, height - 1);
  return heights[static_cast<size_t>(pz * width + px)];
}

namespace segment_generation {

// The point's height inside the coarse cell of step s whose corners are
// given, split along the diagonal from (1, 0) to (0, 1).
inline float CoarseCellHeight(int x, int z, int cx, int cz, int s, float h00, float h01, float h10, float h11) {
  // In the corner names the first digit is x and the second z. With h00 = 0, h01 = 4, h10 = 8, h11
  // = 16, fx = 0.75 and fz = 0.5, the sum 1.25 picks the far triangle: 4 + 8 - 16 + 12 * 0.75 + 8
  // * 0.5 = 9. On the diagonal both formulas agree, so the surface has no step there.
  const float fx = static_cast<float>(x - cx) / static_cast<float>(s);
  const float fz = static_cast<float>(z - cz) / static_cast<float>(s);
  return fx + fz > 1 ? h01 + h10 - h11 + (h11 - h01) * fx + (h11 - h10) * fz
                     : h00 + (h01 - h00) * fz + (h10 - h00) * fx;
}

// The height of (x, z) at levels L..6 from the corners of the coarse cells
// around it; the corner reader fills h00, h01, h10, h11 of the cell at
// (cx, cz) of step s.
template <typename Corners>
void LevelHeightsOf(float values[8], int x, int z, int level, float own, const Corners& corners) {
  values[0] = own;
  // Level 0 has no coarse cell to interpolate in, as its value is the sample itself, so the loop
  // starts at 1 at the earliest. Entry 7 is left untouched for the caller.
  for (int i = std::max(level, 1); i <= 6; ++i) {
    const int s = 1 << i;
    // Masking with -s rounds down to a multiple of s for negative coordinates too: with s = 4, 13
    // gives 12 and -5 gives -8. Division would round -5 towards zero and pick the wrong cell.
    const int cx = x & -s;
    const int cz = z & -s;
    float h00 = 0, h01 = 0, h10 = 0, h11 = 0;
    corners(cx, cz, s, h00, h01, h10, h11);
    values[i] = CoarseCellHeight(x, z, cx, cz, s, h00, h01, h10, h11);
  }
  // Levels finer than the mesh repeat the mesh's own level. At level 3, entries 3 to 6 are
  // interpolated and 0 to 2 copy entry 3, replacing the sample stored first.
  for (int j = 0; j < level && j < 7; ++j) values[j] = values[level];
}

}  // namespace segment_generation

// Reads the corners straight from the scenery; LevelHeightsFromPatch gives the same layout from a
// patch, so a caller can switch between the two.
void Landscape::LevelHeights(float values[8], int x, int z, int level) const {
  const Scenery& scenery = *_scenery;
  segment_generation::LevelHeightsOf(
      values, x, z, level, scenery.GridSample(x, z),
      [&scenery](int cx, int cz, int s, float& h00, float& h01, float& h10, float& h11) {
        scenery.CellCornerHeightsStep(cx, cz, s, s, h00, h01, h10, h11);
      });
}

void Landscape::LevelHeightsFromPatch(float values[8], const OutsideHeightPatch& patch, int x, int z, int level) {
  segment_generation::LevelHeightsOf(
      values, x, z, level, patch.At(x, z),
      [&patch](int cx, int cz, int s, float& h00, float& h01, float& h10, float& h11) {
        h00 = patch.At(cx, cz);
        // h01 is the corner one step along z and h10 the one along x. Swapping them would mirror
        // the slope inside each cell.
        h01 = patch.At(cx, cz + s);
        h10 = patch.At(cx + s, cz);
        h11 = patch.At(cx + s, cz + s);
      });
}

Vector3 Landscape::TerrainNormalAt(int x, int z) const {
  const Scenery& scenery = *_scenery;
  // Differences between the neighbours on both sides give the slope, and the negative y makes the
  // normal point downwards. GenerateSegment repeats this formula on its patch; both must stay
  // alike or lighting would break where segments meet.
  return Vector3(scenery.GridSample(x + 1, z) - scenery.GridSample(x - 1, z), -scenery._terrainGrid,
                 scenery.GridSample(x, z + 1) - scenery.GridSample(x, z - 1))
      .Normalized();
}

float Landscape::ClutterValueAt(float x, float z) const {
  const Scenery& scenery = *_scenery;
  const float k = scenery._invTerrainGrid;
  // Rounding x * k - 0.5 finds the cell below the point. An exact half rounds to the even number,
  // so a point on a grid line may land in either neighbour: x * k = 3 gives cell 2 with fx = 1,
  // while 4 gives cell 4 with fx = 0. Both interpolate to the same value. The clamp keeps the
  // conversion to int in range.
  const int cx = static_cast<int>(std::nearbyint(std::clamp(x * k - 0.5f, -1e9f, 1e9f)));
  const int cz = static_cast<int>(std::nearbyint(std::clamp(z * k - 0.5f, -1e9f, 1e9f)));
  // The mask stores hundredths, so 50 reads as 0.5. Points outside it count as 0, and the value
  // therefore fades out across the last cell.
  const auto byte = [&](int px, int pz) {
    return _clutterMask.Inside(px, pz) ? static_cast<float>(_clutterMask(px, pz)) * 0.01f : 0.0f;
  };
  const float fx = x * k - static_cast<float>(cx);
  const float fz = z * k - static_cast<float>(cz);
  const float v00 = byte(cx, cz);
  const float v01 = byte(cx, cz + 1);
  const float v10 = byte(cx + 1, cz);
  const float v11 = byte(cx + 1, cz + 1);
  return fx + fz > 1 ? v01 + v10 - v11 + (v11 - v01) * fx + (v11 - v10) * fz
                     : v00 + (v10 - v00) * fx + (v01 - v00) * fz;
}

float Landscape::LevelHeightAt(float x, float z, int level) const {
  const Scenery& scenery = *_scenery;
  // The level is limited to 0 to 6 and the inverse grid is scaled to the coarse cell. With a
  // terrain grid of 10 m and level 2, cells are 40 m wide: x = 90 gives 2.25, so cx is 2, fx is
  // 0.25 and the corner read is terrain column 8.
  const int s = 1 << std::clamp(level, 0, 6);
  const float k = scenery._invTerrainGrid / static_cast<float>(s);
  const int cx = static_cast<int>(std::nearbyint(std::clamp(x * k - 0.5f, -1e9f, 1e9f)));
  const int cz = static_cast<int>(std::nearbyint(std::clamp(z * k - 0.5f, -1e9f, 1e9f)));
  float h00 = 0;
  float h01 = 0;
  float h10 = 0;
  float h11 = 0;
  scenery.CellCornerHeightsStep(cx * s, cz * s, s, s, h00, h01, h10, h11);
  const float fx = x * k - static_cast<float>(cx);
  const float fz = z * k - static_cast<float>(cz);
  return fx + fz > 1 ? h01 + h10 - h11 + (h11 - h01) * fx + (h11 - h10) * fz
                     : h00 + (h10 - h00) * fx + (h01 - h00) * fz;
}

// --- the generator ---

Ref<LandSegment> Landscape::GenerateSegment(const GridRect& rect, LandSegment* existing, int requestedLevel) {
  using namespace segment_generation;
  const ProfilerScope scope("lGenS", "Landscape::GenerateSegment");
  const Scenery& scenery = *_scenery;
  const float landGrid = scenery._landGrid;
  // An existing segment keeps the rectangle and centre it was created with, while the geometry
  // below follows the rect argument. Callers adding a level must therefore pass the same rectangle
  // again.
  Ref<LandSegment> segment = existing;
  if (segment == nullptr) {
    segment = new LandSegment();
    segment->_new = true;
    segment->_rect = rect;
    segment->_center = Vector3(static_cast<float>(rect.xBeg + rect.xEnd) * landGrid / 2, 0,
                               static_cast<float>(rect.zBeg + rect.zEnd) * landGrid / 2);
  }
  const int clampedLevel = std::clamp(requestedLevel, 0, LandSegment::kLevels - 1);
  // The mesh is filed under the requested level, even when the code below has to build it with a
  // finer step.
  SegmentLevel& target = segment->_levels[static_cast<size_t>(clampedLevel)];
  target.mesh = new Shape();
  // A range of -1, -1 marks a group of sections this level does not have. Resetting all of them
  // matters when a level is generated again, because old indices would point into the new mesh.
  target.ranges.fill({-1, -1});

  const LandCache& cache = *_segCache;
  const int segSize = cache.SegmentSize();
  const int mask = scenery._landRangeMask;
  // One test covers all four bounds: a negative number has its high bits set, and one past the
  // range sets a bit above the mask. With mask 255, both -1 and 256 fail. The ends are exclusive,
  // hence the minus one.
  const bool inside = ((rect.xBeg | rect.zBeg | (rect.xEnd - 1) | (rect.zEnd - 1)) & ~mask) == 0;
  Ref<TexMaterial> segmentMaterial;
  if (cache.SegmentMaterialsOn()) {
    if (inside) {
      segmentMaterial = cache.SegmentMaterial(rect.xBeg, rect.zBeg);
    } else if (TexMaterial* source = scenery._defaultTexture.material.Get()) {
      segmentMaterial = GetMaterialBank().NewDerived(*source, SimpleTerrainAt(segment->_center));
    }
  }

  // The level: a vertex step longer than a land cell only where the
  // per-segment material covers the coarse quads.
  const int shift = std::max(scenery._terrainRangeLog - scenery._landRangeLog, 0);
  int level = clampedLevel;
  if (level > shift) {
    // Quads spanning several land cells must divide the segment evenly. With shift 2 and level 4 a
    // quad covers 4 cells: a segment of 8 cells gets 2 quads per side, while one of 6 falls back
    // to level 2, one quad per cell.
    const int cellsPerQuad = 1 << (level - shift);
    if (!cache.SegmentMaterialsOn() || segSize % cellsPerQuad != 0) level = shift;
  }
  const bool coarse = level > shift;
  const GridRect terrain{rect.xBeg << shift, rect.zBeg << shift, rect.xEnd << shift, rect.zEnd << shift};
  // Both borders carry vertices, hence the extra one. Eight land cells at shift 2 are 32 terrain
  // steps, which at level 1 gives 17 vertices per side.
  const int nx = ((terrain.xEnd - terrain.xBeg) >> level) + 1;
  const int nz = ((terrain.zEnd - terrain.zBeg) >> level) + 1;
  // On this early return the level holds an empty mesh whose ranges are all -1, so a caller still
  // gets a segment but nothing to draw in it.
  if (nx < 2 || nz < 2 || nx * nz > kMaxSegmentVertices) {
    ErrF("Terrain segment %d,%d of %d by %d vertices not meshed", rect.xBeg, rect.zBeg, nx, nz);
    return segment;
  }
  const int n = nx * nz;
  // q is the number of quads along a land cell and k the number of land cells along a quad; at
  // least one of them is 1. At shift 2, level 1 gives q = 2 and level 4 gives k = 4.
  const int q = coarse ? 1 : 1 << (shift - level);
  const int k = coarse ? 1 << (level - shift) : 1;
  const int step = 1 << level;

  // Positions, normals and extras in scratch memory; an outside patch only
  // where the rectangle leaves the grid and outside data exists.
  ScratchStack& scratch = ScratchStack::Program();
  // These arrays are filled in stages: positions, normals and extras 0 to 6 in the height loop,
  // extra 7 by the shadow step. No vertex may be packed before both have run.
  const ScratchStack::Block positionBlock = scratch.Take(sizeof(Vector3) * static_cast<size_t>(n), alignof(Vector3));
  const ScratchStack::Block normalBlock = scratch.Take(sizeof(Vector3) * static_cast<size_t>(n), alignof(Vector3));
  const ScratchStack::Block extrasBlock =
      scratch.Take(sizeof(SegmentVertexExtras) * static_cast<size_t>(n), alignof(SegmentVertexExtras));
  Vector3* const positions = static_cast<Vector3*>(positionBlock.Data());
  Vector3* const normals = static_cast<Vector3*>(normalBlock.Data());
  SegmentVertexExtras* const extras = static_cast<SegmentVertexExtras*>(extrasBlock.Data());

  const int terrainMask = scenery._terrainRangeMask;
  // Unlike the land test above, this uses the ends themselves, because vertices sit on the far
  // border. A segment touching the grid's far edge is inside for materials yet outside here, and
  // so takes the patch when outside data exists.
  const bool terrainOutside = ((terrain.xBeg | terrain.zBeg | terrain.xEnd | terrain.zEnd) & ~terrainMask) != 0;
  const bool usePatch = terrainOutside && scenery._outsideData != nullptr;
  OutsideHeightPatch patch;
  if (usePatch) {
    const ProfilerScope patchScope("otPat", "Landscape::GenerateSegment outside patch");
    patch.Fill(scenery, terrain);
  }
  // Horizontal positions are relative to the segment's centre, which keeps them small however far
  // away the segment lies; heights stay absolute.
  const int centreColumn = (terrain.xBeg + terrain.xEnd) / 2;
  const int centreRow = (terrain.zBeg + terrain.zEnd) / 2;
  const float terrainGrid = scenery._terrainGrid;
  const float perLand = static_cast<float>(1 << shift);
  // Texture coordinates count land cells from the middle of the segment, so a segment of 8 cells
  // runs from -4 to 4.
  const float uOrigin = static_cast<float>(rect.xBeg + segSize / 2);
  const float vOrigin = static_cast<float>(rect.zBeg + segSize / 2);
  {
    const ProfilerScope heightsScope(usePatch ? "lGenO" : "lGenI", "Landscape::GenerateSegment heights");
    for (int row = 0; row < nz; ++row) {
      const int tz = terrain.zBeg + row * step;
      for (int column = 0; column < nx; ++column) {
        const int tx = terrain.xBeg + column * step;
        const int index = column + nx * row;
        float levels[8] = {};
        if (usePatch) {
          LevelHeightsFromPatch(levels, patch, tx, tz, level);
          normals[index] = Vector3(patch.At(tx + 1, tz) - patch.At(tx - 1, tz), -terrainGrid,
                                   patch.At(tx, tz + 1) - patch.At(tx, tz - 1))
                               .Normalized();
        } else {
          LevelHeights(levels, tx, tz, level);
          normals[index] = TerrainNormalAt(tx, tz);
        }
        // The vertex uses the exact sample, and the heights at the other levels travel beside it
        // in the extras.
        const float y = usePatch ? patch.At(tx, tz) : scenery.GridSample(tx, tz);
        Vector3 position(static_cast<float>(tx - centreColumn) * terrainGrid, y,
                         static_cast<float>(tz - centreRow) * terrainGrid);
        // Border vertices move outwards by a hair, so neighbouring segments overlap slightly
        // rather than meet on exactly the same line.
        if (column == 0) position.x -= kBorderPush;
        if (column == nx - 1) position.x += kBorderPush;
        if (row == 0) position.z -= kBorderPush;
        if (row == nz - 1) position.z += kBorderPush;
        positions[index] = position;
        SegmentVertexExtras& extra = extras[index];
        const bool inGrid = ((tx | tz) & ~terrainMask) == 0 && _clutterMask.Inside(tx, tz);
        const float clutter = inGrid ? static_cast<float>(_clutterMask(tx, tz)) * 0.01f * 1.0f : 0.0f;
        // Slot 0 carries clutter, not a height: a mask value of 30 becomes 0.3, and none becomes
        // -0.1, clearly below zero. The loop after it starts at 1 for that reason.
        extra.values[0] = clutter > 0 ? clutter : -0.1f;
        for (int i = 1; i <= 6; ++i) extra.values[static_cast<size_t>(i)] = levels[i];
      }
    }
  }
  // The terrain's shadow on itself, as far as the scene has worked it out
  // (lit where it has not, and always on the server).
  {
    // The shadow query takes the finished positions, so it has to follow the height loop.
    std::vector<float> depths(static_cast<size_t>(n));
    WorldOrStandIn().TerrainShadowDepths(terrain.xBeg, terrain.zBeg, terrain.xEnd, terrain.zEnd,
                                         positions, depths.data(), n);
    for (int i = 0; i < n; ++i) extras[i].values[7] = depths[static_cast<size_t>(i)];
  }

  Shape& mesh = *target.mesh;
  const int cellsX = rect.xEnd - rect.xBeg;
  const int cellsZ = rect.zEnd - rect.zBeg;
  const int cx = nx - 1;
  const int cz = nz - 1;
  mesh.EnsureData();
  mesh.Reserve(n + 4 * (cellsX + cellsZ));
  mesh.ReserveTangents(n + 4 * (cellsX + cellsZ));
  mesh.ReserveExtraRecords(n + 4 * (cellsX + cellsZ));
  FaceData& faces = mesh.polygons.EnsureFaces();
  // Two triangles per grid quad, plus two for each border edge. A grid of 16 by 16 quads needs 512
  // + 64 + 64 = 640. Shore triangles are appended later and are not counted here.
  const int triangles = 2 * cx * cz + 4 * cx + 4 * cz;
  faces.bytes.Reserve(triangles * FaceData::FaceBytes(3), triangles * FaceData::FaceBytes(3));
  // The range must be set before the first vertex, because the scale it returns goes into each
  // append. It spans the coordinates of the whole rectangle, and skirts reuse those of the border.
  const UVPair uvScale = mesh.Data()->uv0.InitRange(
      UVPair{static_cast<float>(rect.xBeg) - uOrigin, static_cast<float>(rect.zBeg) - vOrigin},
      UVPair{static_cast<float>(rect.xEnd) - uOrigin, static_cast<float>(rect.zEnd) - vOrigin});
  const auto uvOf = [&](int index) {
    // Works only for grid indices; skirt vertices are numbered after the grid and must pass the
    // index of the vertex above them.
    const int column = index % nx;
    const int row = index / nx;
    const float u = static_cast<float>(terrain.xBeg + column * step) / perLand - uOrigin;
    const float v = static_cast<float>(terrain.zBeg + row * step) / perLand - vOrigin;
    return UVPair{u, v};
  };

  // The tangents are kept because the skirt vertices use them again.
  std::vector<VertexTangentPair> tangents(static_cast<size_t>(n));
  {
    const ProfilerScope vertexScope("lGenV", "Landscape::GenerateSegment vertices");
    for (int index = 0; index < n; ++index) {
      tangents[static_cast<size_t>(index)] = TangentsOf(normals[index]);
      const UVPair uv = uvOf(index);
      const VertexRecord32 record = PackExtras(extras[index]);
      // Vertices are appended in grid order to an empty mesh, so a vertex's number equals its
      // index. The face loop relies on this when it computes a + nx.
      mesh.AppendVertexWithExtra(positions[index], normals[index], kVertexFlags, uvScale, uv.u, uv.v, &record,
                                 tangents[static_cast<size_t>(index)]);
    }
  }

  // A skirt vertex below a grid vertex, and the two triangles hanging from
  // the edge from a to b.
  const auto skirtVertex = [&](int index) {
    // The skirt lowers the heights of the other levels along with the position, so it hangs
    // equally deep at each of them. Slot 0 drops too: clutter of 0.3 becomes -1.7.
    SegmentVertexExtras lowered = extras[index];
    for (int i = 0; i <= 6; ++i) lowered.values[static_cast<size_t>(i)] -= kSkirtDepth;
    lowered.values[7] = 0;
    const VertexRecord32 record = PackExtras(lowered);
    const UVPair uv = uvOf(index);
    const Vector3 position = positions[index] - Vector3(0, kSkirtDepth, 0);
    return mesh.AppendVertexWithExtra(position, normals[index], kVertexFlags, uvScale, uv.u, uv.v, &record,
                                      tangents[static_cast<size_t>(index)]);
  };
  const auto addSkirt = [&](int a, int b) {
    // Each border edge gets two vertices of its own, so adjoining skirts share none. The direction
    // from a to b sets which way the triangles face.
    const int skirtA = skirtVertex(a);
    const int skirtB = skirtVertex(b);
    AddTriangle(faces, a, b, skirtB);
    AddTriangle(faces, a, skirtB, skirtA);
  };

  // Shore triangles are gathered here and written after the terrain, because a section covers one
  // unbroken run of face bytes and the terrain sections are still being closed cell by cell.
  std::vector<std::array<uint16_t, 3>> shore;
  {
    const ProfilerScope faceScope("lGenF", "Landscape::GenerateSegment faces");
    for (int z = rect.zBeg; z < rect.zEnd; z += k) {
      for (int x = rect.xBeg; x < rect.xEnd; x += k) {
        PolyProperties properties;
        properties.areaOverTex[0] = landGrid * landGrid;
        if (coarse) {
          properties.material = segmentMaterial;
        } else if (inside) {
          // The lookup takes the row first, so z comes before x.
          const TerrainTextureEntry* entry = GetCellTexture(z, x);
          properties.material = entry != nullptr ? entry->material : Ref<TexMaterial>();
        } else {
          properties.material = scenery._defaultTexture.material;
        }
        const int firstColumn = coarse ? (x - rect.xBeg) / k : (x - rect.xBeg) * q;
        const int firstRow = coarse ? (z - rect.zBeg) / k : (z - rect.zBeg) * q;
        for (int j = firstRow; j < firstRow + q; ++j) {
          for (int i = firstColumn; i < firstColumn + q; ++i) {
            const int a = i + nx * j;
            const int b = a + 1;
            const int c = a + nx;
            const int d = c + 1;
            // Both triangles share the edge from b to c, the same diagonal the height functions
            // split their cells along. Turning it would make interpolated heights disagree with
            // the drawn surface.
            AddTriangle(faces, b, a, c);
            AddTriangle(faces, b, c, d);
            const float lowest = std::min({positions[a].y, positions[b].y, positions[c].y, positions[d].y});
            const float highest = std::max({positions[a].y, positions[b].y, positions[c].y, positions[d].y});
            // A quad with corners from -3 to 4 passes because it crosses the band; one entirely at
            // 3 or entirely at -2.5 does not.
            if (lowest < kShoreHigh && highest > kShoreLow) {
              shore.push_back({static_cast<uint16_t>(b), static_cast<uint16_t>(a), static_cast<uint16_t>(c)});
              shore.push_back({static_cast<uint16_t>(b), static_cast<uint16_t>(c), static_cast<uint16_t>(d)});
            }
            // Skirts around the segment's border, in one turn: along -z at
            // the first column, +x at the first row, +z at the last column,
            // -x at the last row.
            if (i == 0) addSkirt(c, a);
            // The four tests are independent, so a corner quad gets two skirts. They are added
            // before the section closes and so take the material of their cell.
            if (j == 0) addSkirt(a, b);
            if (i == cx - 1) addSkirt(b, d);
            if (j == cz - 1) addSkirt(d, c);
          }
        }
        // Closes one section over everything added since the last one: the cell's q by q quads, or
        // one coarse quad, with any skirts.
        mesh.polygons.CloseSection(properties, true);
      }
    }
    // Sorting moves sections, so it must happen before any range is recorded. Later passes only
    // append, which keeps this range valid.
    mesh.SortSections(SectionOrderDraw);
    target.Range(SegmentRange::kTerrain) = {0, mesh.Sections().Size()};
  }

  // Material pass: copies of the terrain sections carrying the merged or
  // per-segment material.
  const int terrainSections = mesh.Sections().Size();
  // A coarse mesh already draws with the segment material directly, so it needs no copies and its
  // material range stays at -1.
  if (!coarse) {
    const ProfilerScope materialScope("lGenI", "Landscape::GenerateSegment materials");
    const int first = mesh.Sections().Size();
    if (cache.SegmentMaterialsOn()) {
      for (int s = 0; s < terrainSections; ++s) {
        if (!IsTerrainX(mesh.Sections()[s].material.Get())) continue;
        // The section is copied by value before Add, since adding can move the list's storage. The
        // copy keeps the same face bytes, so no triangles are duplicated.
        ShapeSection copy = mesh.Sections()[s];
        copy.material = segmentMaterial;
        mesh.Sections().Add(copy);
      }
    } else {
      const Ref<TexMaterialType> type = SimpleTerrainAt(segment->_center);
      for (int s = 0; s < terrainSections; ++s) {
        TexMaterial* material = mesh.Sections()[s].material.Get();
        // This accepts each shader numbered from TerrainX upwards, a wider set than IsTerrainX,
        // and depends on the order of the enumeration.
        if (material == nullptr || material->GetPixelShaderID() < PixelShaderID::TerrainX) continue;
        ShapeSection copy = mesh.Sections()[s];
        const Texture* texture = FirstStageTexture(material);
        Ref<TexMaterial> shared;
        // Only copies made in this pass are searched, so terrain sections with the same first
        // texture share one material. For textures A, B, A the third section merges into the first
        // one's copy. Two materials without a first texture match as well.
        for (int c = first; c < mesh.Sections().Size(); ++c) {
          TexMaterial* made = mesh.Sections()[c].material.Get();
          if (made != nullptr && FirstStageTexture(made) == texture) {
            shared = made;
            break;
          }
        }
        if (shared != nullptr) {
          if (shared.Get() != material) MergeTerrainMaterial(*shared, *material);
          copy.material = shared;
        } else {
          copy.material = GetMaterialBank().NewDerived(*material, type);
        }
        mesh.Sections().Add(copy);
      }
    }
    // The range may be empty when no section qualified, which differs from the -1 of a coarse
    // level.
    target.Range(SegmentRange::kTerrainMaterials) = {first, mesh.Sections().Size()};
  }

  {
    const ProfilerScope shoreScope("lGenW", "Landscape::GenerateSegment shore");
    if (!shore.empty()) {
      // The triangles are written once and three sections refer to the same bytes, each with its
      // own material.
      const int32_t begin = faces.ByteLength();
      for (const std::array<uint16_t, 3>& triangle : shore) faces.AddFace(triangle.data(), 3);
      ShapeSection section;
      section.texture = _seaTexture;
      section.material = _shoreMaterial;
      section.special = kShoreSectionFlags;
      section.begin = begin;
      section.end = faces.ByteLength();
      // The three sections follow each other in the order of their ranges. If the first is 70,
      // foam is 71 and wet is 72; changing the order of the Add calls means changing the ranges
      // too.
      const int shoreIndex = mesh.Sections().Size();
      mesh.Sections().Add(section);
      target.Range(SegmentRange::kShore) = {shoreIndex, shoreIndex + 1};
      section.material = _shoreFoamMaterial;
      mesh.Sections().Add(section);
      target.Range(SegmentRange::kShoreFoam) = {shoreIndex + 1, shoreIndex + 2};
      section.material = _shoreWetMaterial;
      mesh.Sections().Add(section);
      target.Range(SegmentRange::kShoreWet) = {shoreIndex + 2, shoreIndex + 3};
    }
    // Runs after the last vertex, so the bounds include the skirts.
    mesh.RecalculateBounds();
    mesh.Compact();
  }

  // Comes after the copies have been made, because they derive from the original cell materials
  // that this call replaces in the terrain range.
  if (!coarse) {
    const ProfilerScope modelSpaceScope("lGenB", "Landscape::GenerateSegment model space");
    ApplyModelSpaceMaterials(*segment, mesh, level);
  }
  // The list belongs to the segment and not to a level, so only the first generated level builds
  // it. It must be sized first, as the builder skips cells outside its dimensions.
  if (segment->_texUsage.CellsWide() == 0) {
    const ProfilerScope textureScope("lGenT", "Landscape::GenerateSegment textures");
    segment->_texUsage.Reset(cellsX, cellsZ);
    BuildSegmentTextureList(*segment);
  }
  // Waits until no section or material changes any more.
  CollectSectionTextures(mesh);
  {
    // The drawing engine of a server makes no vertex buffer.
    const ProfilerScope finishScope("lGenC", "Landscape::GenerateSegment finish");
    if (const Ref<EngineVertexBuffer> buffer = GetModelEngineLink().MakeVertexBuffer(mesh, 0)) {
      mesh.SetVertexBuffer(buffer.Get());
    }
  }
  return segment;
}

void Landscape::ApplyModelSpaceMaterials(LandSegment& segment, Shape& mesh, int level) {
  (void)level;
  SegmentLevel* owner = nullptr;
  // Finds the level by the mesh's address to learn which sections are plain terrain. For a mesh
  // that belongs to no level, all sections are handled.
  for (SegmentLevel& candidate : segment._levels) {
    if (candidate.mesh.Get() == &mesh) owner = &candidate;
  }
  const std::pair<int32_t, int32_t> range =
      owner != nullptr ? owner->Range(SegmentRange::kTerrain) : std::pair<int32_t, int32_t>{0, mesh.Sections().Size()};
  const Ref<TexMaterialType> type =
      new TexMaterialTypeModelSpace(NormalMaterialType(), segment._center);
  // A range of -1, -1 makes this loop run zero times, since the start is raised to 0 and the end
  // stays below it.
  for (int s = std::max(range.first, 0); s < range.second && s < mesh.Sections().Size(); ++s) {
    ShapeSection& section = mesh.Sections()[s];
    TexMaterial* material = section.material.Get();
    if (material == nullptr) continue;
    material->Load();
    if (material->GetVertexShaderID() == VertexShaderID::Terrain) {
      // Only materials with the terrain vertex shader are replaced; others are logged and kept.
      section.material = GetMaterialBank().NewDerived(*material, type);
    } else {
      LstF("%s", "Unknown terrain material");
    }
  }
}

void Landscape::BuildSegmentTextureList(LandSegment& segment) {
  const Scenery& scenery = *_scenery;
  const float landGrid = scenery._landGrid;
  const GridRect& rect = segment._rect;
  SegmentTextureList& list = segment._texUsage;
  const bool hasDefault = scenery._defaultTexture.material != nullptr;
  for (int z = rect.zBeg; z < rect.zEnd; ++z) {
    for (int x = rect.xBeg; x < rect.xEnd; ++x) {
      const TerrainTextureEntry* entry = GetCellTexture(z, x);
      TexMaterial* material = entry != nullptr ? entry->material.Get() : nullptr;
      if (material == nullptr) {
        if (hasDefault) LstF("Strange - no material used on terrain %d,%d?", x, z);
        continue;
      }
      const int cellX = x - rect.xBeg;
      const int cellZ = z - rect.zBeg;
      if (cellX >= list.CellsWide() || cellZ >= list.CellsHigh()) continue;
      SegmentTextureList::CellIndices& cell = list.Cell(cellX, cellZ);
      // Bounded by the size of the stage array as well as by the material's last stage.
      const int stages = std::min(material->GetLastStage(), TexMaterial::kStageCount - 1);
      for (int stage = 0; stage <= stages; ++stage) {
        Texture* texture = material->stages[static_cast<size_t>(stage)].texture.Get();
        if (texture == nullptr) continue;
        float density = 0;
        switch (material->StageUVSource(stage)) {
          case UVSource::None:
            density = FLT_MAX;
            break;
          case UVSource::Tex:
          case UVSource::Tex1: {
            // The determinant tells how much texture area one unit of the mapping covers, so
            // dividing the cell's area by it gives the density. With a 50 m cell and a determinant
            // of 0.01, 2500 / 0.01 = 250000. A zero determinant gives the largest value instead of
            // a division by zero.
            const float det = std::fabs(material->StageUVDeterminant2(stage));
            density = det > 0 ? landGrid * landGrid / det : FLT_MAX;
            break;
          }
          case UVSource::Pos:
          case UVSource::WorldPos: {
            const float det = std::fabs(material->StageUVDeterminant3(stage));
            // A determinant in three dimensions scales with the cube of length, and the power 2/3
            // turns it back into an area: 1e-9 becomes 1e-6, a density of 1e6.
            density = det > 0 ? 1.0f / std::pow(det, 2.0f / 3.0f) : FLT_MAX;
            break;
          }
          default:
            LstF("%s", "UVSource not implemented");
            density = 0;
            break;
        }
        // The index is stored in 8 bits. Densities below 100000 are raised to it, including the 0
        // of an unhandled source.
        cell.Add(static_cast<uint8_t>(list.Add(texture, std::max(density, 100000.0f))));
      }
      cell.Shrink();
    }
  }
}
