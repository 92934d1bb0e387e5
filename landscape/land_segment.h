#pragma once
// One terrain segment: a square of land cells meshed at up to seven levels
// of detail, each level with its terrain mesh, the section ranges the
// drawing reads and its road mesh, and the textures the segment's terrain
// and roads use per land cell. Segments are counted and sit in one of the
// segment cache's recency lists.

#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/links/tlink_bidir.h"
#include "core/math/grid_rect.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "landscape/array_2d.h"
#include "models/shape.h"
#include "textures/texture.h"

class Landscape;
class LODShape;
class RoadPieceTree;
struct Matrix4;
struct RoadPart;
class Scenery;

// The eight extra values of a segment vertex: the clutter value, the
// heights of the point at levels 1 to 6 and the shadow value.
struct SegmentVertexExtras {
  std::array<float, 8> values{};
};
static_assert(sizeof(SegmentVertexExtras) == 32);

// The mesh's own list of the textures its sections draw with, each once.
void CollectSectionTextures(Shape& mesh);

// The most vertices one level of a segment holds (97 by 97).
inline constexpr int kMaxSegmentVertices = 97 * 97;

// The heights of a rectangle of terrain points beyond the grid, widened to
// whole blocks of 16 points with one point of margin.
struct OutsideHeightPatch {
  void Fill(const Scenery& scenery, const GridRect& terrainRect);
  // The height of terrain point (x, z), clamped into the patch.
  float At(int x, int z) const;

  int x0 = 0;
  int z0 = 0;
  int width = 0;
  int height = 0;
  std::vector<float> heights;
};

class LandSegmentBase : public RefCount, public TLinkBidir {
 public:
  LandSegmentBase() = default;
  LandSegmentBase(const LandSegmentBase&) = delete;
  LandSegmentBase& operator=(const LandSegmentBase&) = delete;
  ~LandSegmentBase() override = default;
};

// The textures a segment's faces use, each with the largest value seen
// for it, and per land cell of the segment the indices of those it uses.
class SegmentTextureList {
 public:
  struct Entry {
    Ref<Texture> texture;
    float value = 0;
  };
  // A cell's indices; most cells use a handful, so a few are kept inline.
  class CellIndices {
   public:
    static constexpr int kInline = 16;
    void Add(uint8_t index);
    int Size() const { return static_cast<int>(inlineCount_ + heap_.size()); }
    uint8_t operator[](int i) const { return i < inlineCount_ ? inline_[i] : heap_[i - inlineCount_]; }
    void Shrink() { heap_.shrink_to_fit(); }

   private:
    std::array<uint8_t, kInline> inline_{};
    int inlineCount_ = 0;
    std::vector<uint8_t> heap_;
  };

  // Empties the list and sizes the cell grid (0 by 0: not built).
  void Reset(int width, int height);
  // The texture's index (one entry per texture, which keeps the larger
  // value); the list holds at most 256 textures, beyond that the last
  // index is answered.
  int Add(Texture* texture, float value);
  int CellsWide() const { return cells_.Width(); }
  int CellsHigh() const { return cells_.Height(); }
  CellIndices& Cell(int x, int z) { return cells_(x, z); }
  const CellIndices& Cell(int x, int z) const { return cells_(x, z); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  Array2D<CellIndices> cells_;
};

// Face-section ranges {first, end} of a level's terrain mesh.
enum class SegmentRange : int {
  kTerrain = 0,
  kTerrainMaterials = 1,
  kShore = 2,
  kShoreFoam = 3,
  kShoreWet = 4,
  kUnused = 5,
};

struct SegmentLevel {
  SegmentLevel();
  std::pair<int32_t, int32_t>& Range(SegmentRange range) { return ranges[static_cast<int>(range)]; }
  const std::pair<int32_t, int32_t>& Range(SegmentRange range) const { return ranges[static_cast<int>(range)]; }
  // Whether the terrain mesh has vertices and their data.
  bool Generated() const { return mesh->VertexCount() > 0 && mesh->HasData(); }

  Ref<Shape> mesh;
  std::array<std::pair<int32_t, int32_t>, 6> ranges;
  Ref<Shape> roadMesh;
  bool roadDone = false;
};

class LandSegment final : public LandSegmentBase {
 public:
  static constexpr int kLevels = 7;

  LandSegment() = default;

  // A road-network piece added to the mesh, placed relative to the
  // segment's centre; whether it added geometry.
  bool AddRoadPiece(Landscape& landscape, Shape& mesh, const RoadPart& piece, RoadPieceTree& tree) const;
  // A road object whose transform is already relative to the segment.
  bool AddRoadObject(Landscape& landscape, Shape& mesh, LODShape* model, const Matrix4& transform,
                     RoadPieceTree& tree) const;
  // The textures of the level's sections into the list's cell (clamped to
  // the segment), with values like areas.
  void AddRoadTextures(SegmentTextureList& list, int cx, int cz, const Shape& level) const;

  GridRect _rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  bool _new = false;
  Vector3 _center;
  std::array<SegmentLevel, kLevels> _levels;
  SegmentTextureList _texUsage;
  SegmentTextureList _roadTexUsage;
};

// A water vertex's record: the terrain height under it, its two wave
// coordinates and 1.
using WaterVertex = std::array<float, 4>;

// How the drawing engine maps the polar wave coordinates for the water
// segment size, when it supplies a mapping.
struct WaterCoordinates {
  bool supplied = false;
  float scale = 1;
  float offset = 0;
};

// A water segment: the water drawing's unit, cached beside the land
// segments; the server builds none. Its (S + 1) x (S + 1) vertex records
// run along x first.
class WaterSegment final : public LandSegmentBase {
 public:
  GridRect _rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int _flag = 0;
  Vector3 _center;
  std::vector<WaterVertex> _vertices;
};
