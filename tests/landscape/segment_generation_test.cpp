/*
 * Generates terrain segments on small synthetic landscapes and checks the meshes, sections and
 * materials that come back. A height function fills the landscape, cells may be handed materials,
 * and GenerateSegment then builds one level for a rectangle of land cells; the tests read it
 * through its section ranges and raw vertex arrays. Heights, masks and materials are set before
 * generation, because the mesh takes its data from them at that moment. Passing an existing
 * segment back in adds another level to it. The expected counts follow from 8 terrain cells per
 * land cell and a vertex step that doubles with each level.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/terrain_materials.h"
#include "core/memory/scratch_stack.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace segment_generation_test {

// The faces of a section as vertex index triples.
std::vector<std::array<int, 3>> SectionTriangles(const Shape& mesh, int section) {
  std::vector<std::array<int, 3>> triangles;
  const FaceData& faces = *mesh.Faces();
  const ShapeSection& s = mesh.Sections()[section];
  // Sections address their faces by offset, not by index, so the walk steps with NextFace from
  // begin up to the exclusive end. Equal offsets give an empty list.
  for (int32_t offset = s.begin; offset < s.end; offset = faces.NextFace(offset)) {
    // Only three corners are copied below, so a face with more would lose the rest without this
    // check.
    EXPECT_EQ(faces.VertexCountAt(offset), 3);
    triangles.push_back({faces.VertexAt(offset, 0), faces.VertexAt(offset, 1), faces.VertexAt(offset, 2)});
  }
  return triangles;
}

// The extras are kept as raw bytes per vertex, so they are copied into the typed struct rather
// than read through a cast pointer, which could break alignment or aliasing rules. The vertex
// index must be valid, as nothing checks it here.
SegmentVertexExtras ExtrasOf(const Shape& mesh, int vertex) {
  SegmentVertexExtras extras;
  std::memcpy(extras.values.data(), mesh.Data()->extraRecords[vertex].bytes, sizeof extras.values);
  return extras;
}

class SegmentGenerationTest : public vorn::test::LandscapeFixture {
 protected:
  // 16 land cells of 50 m with 8 terrain cells each (6.25 m), heights
  // from the function of the terrain point; no texture tile, so no
  // per-segment materials.
  Landscape& Terrain(const std::function<float(int, int)>& heights) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(16, 16, 128, 128, 50.0f));
    for (int z = 0; z < 128; ++z) {
      for (int x = 0; x < 128; ++x) landscape.GetScenery().SetHeight(x, z, heights(x, z));
    }
    landscape.ConfigureSegmentCache(true);
    // The tests that expect one section per material or a clamped coarse level rely on per-segment
    // materials being off.
    EXPECT_FALSE(landscape.SegmentCache()->SegmentMaterialsOn());
    return landscape;
  }
  Landscape& Flat(float height) {
    return Terrain([height](int, int) { return height; });
  }
  // Every land cell gets texture entry 1 + (x + z) % count, each with a
  // material of its own named after the test.
  static void GiveCellsMaterials(Landscape& landscape, int count, PixelShaderID pixelShader,
                                 const std::string& prefix) {
    Scenery& scenery = landscape.GetScenery();
    // Entry 0 stays and the new entries follow it, so material i ends up at index i + 1, the
    // numbering that the cell indices below use.
    scenery._textures.resize(1);
    for (int i = 0; i < count; ++i) {
      TerrainTextureEntry entry(prefix + std::to_string(i));
      entry.material = new TexMaterial(MaterialRequest((prefix + std::to_string(i)).c_str()), true);
      entry.material->pixelShaderID = pixelShader;
      entry.material->vertexShaderID = VertexShaderID::Terrain;
      scenery._textures.push_back(entry);
    }
    for (int z = 0; z < 16; ++z) {
      // The sum x + z gives diagonal stripes. With a count of 2 that is a checkerboard: (0, 0)
      // gets entry 1, (1, 0) and (0, 1) get entry 2, and (1, 1) gets entry 1 again.
      for (int x = 0; x < 16; ++x) scenery._texIndex.Set(x, z, static_cast<uint16_t>(1 + (x + z) % count));
    }
  }
};

TEST_F(SegmentGenerationTest, AFineLevelPutsQByQSubQuadsOfALandCellIntoItsOneSection) {
  Landscape& landscape = Terrain([](int x, int z) { return static_cast<float>(x % 5 + z % 3); });
  // Two by two cells with four materials: no two cells share a section.
  Scenery& scenery = landscape.GetScenery();
  GiveCellsMaterials(landscape, 4, PixelShaderID::Normal, "fine");
  // The diagonal pattern would give (1, 0) and (0, 1) the same entry 2 and so a common section,
  // hence the four cells are set by hand.
  scenery._texIndex.Set(0, 0, 1);
  scenery._texIndex.Set(1, 0, 2);
  scenery._texIndex.Set(0, 1, 3);
  scenery._texIndex.Set(1, 1, 4);
  // The upper bounds of the rectangle are exclusive: 0 to 2 is two land cells, or 16 terrain
  // cells, and a step of 2 at level 1 leaves 8 quads per side.
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 2, 2}, nullptr, 1);
  EXPECT_TRUE(segment->_new);
  // Vertex positions are relative to this centre, which is why the corner checked below lies near
  // -50 and not at 0.
  EXPECT_EQ(segment->_center, Vector3(50, 0, 50));
  const SegmentLevel& level = segment->_levels[1];
  ASSERT_TRUE(level.Generated());
  const Shape& mesh = *level.mesh;
  // A vertex every second terrain point: 9 by 9 grid vertices, q = 4.
  constexpr int kSide = 9;
  constexpr int kGrid = kSide * kSide;
  const std::pair<int32_t, int32_t> terrain = level.Range(SegmentRange::kTerrain);
  ASSERT_EQ(terrain.second - terrain.first, 4);
  std::set<const TexMaterial*> materials;
  for (int s = terrain.first; s < terrain.second; ++s) {
    materials.insert(mesh.Sections()[s].material.Get());
    int gridTriangles = 0;
    int minColumn = kSide, maxColumn = -1, minRow = kSide, maxRow = -1;
    for (const std::array<int, 3>& triangle : SectionTriangles(mesh, s)) {
      // Indices from 81 up belong to skirt vertices. A triangle that uses one is not part of the
      // grid and must not enter the count or the extents.
      if (triangle[0] >= kGrid || triangle[1] >= kGrid || triangle[2] >= kGrid) continue;
      ++gridTriangles;
      for (const int v : triangle) {
        // Grid vertices are numbered row by row: index 40 is column 40 % 9 = 4 and row 40 / 9 = 4.
        minColumn = std::min(minColumn, v % kSide);
        maxColumn = std::max(maxColumn, v % kSide);
        minRow = std::min(minRow, v / kSide);
        maxRow = std::max(maxRow, v / kSide);
      }
    }
    EXPECT_EQ(gridTriangles, 2 * 4 * 4) << "section " << s;
    // The triangles of one cell span exactly its 4 by 4 sub-quads.
    EXPECT_EQ(maxColumn - minColumn, 4);
    EXPECT_EQ(maxRow - minRow, 4);
    EXPECT_EQ(minColumn % 4, 0);
    EXPECT_EQ(minRow % 4, 0);
  }
  EXPECT_EQ(materials.size(), 4u);
  // The first vertex sits at the segment's corner, pushed out by a hair,
  // its height the terrain's, its UV in land cells from the lattice centre.
  const Vector3& corner = mesh.Data()->positions[0];
  EXPECT_FLOAT_EQ(corner.x, -50.0001f);
  EXPECT_FLOAT_EQ(corner.z, -50.0001f);
  EXPECT_EQ(corner.y, 0.0f);
  // Vertex 10 is column 1 of row 1, which the step of 2 puts at terrain point (2, 2), with height
  // 2 + 2 = 4.
  EXPECT_EQ(mesh.Data()->positions[kSide + 1].y, scenery.Height(2, 2));
  const int half = landscape.GetSegmentSize() / 2;
  // Vertex 8 ends the first row, two land cells from the corner, hence 2 minus half the segment
  // size.
  EXPECT_NEAR(mesh.Data()->uv0.GetU(kSide - 1), 2.0f - static_cast<float>(half), 1e-3f);
  EXPECT_NEAR(mesh.Data()->uv0.GetV(0), -static_cast<float>(half), 1e-3f);
}

TEST_F(SegmentGenerationTest, ACoarseLevelWithoutSegmentMaterialsIsClampedToTheLandCell) {
  Landscape& landscape = Flat(10);
  // Level 5 by itself would step 32 terrain points, more than the 16 across this segment. The step
  // is held at 8 points, so no quad spans two land cells.
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{2, 2, 4, 4}, nullptr, 5);
  const Shape& mesh = *segment->_levels[5].mesh;
  // One quad per land cell: 3 by 3 grid vertices, two skirt vertices on
  // each of the 8 border edges.
  EXPECT_EQ(mesh.VertexCount(), 9 + 16);
  // The 4 quads give 8 triangles and each border edge adds a skirt quad of 2, which makes 24.
  EXPECT_EQ(mesh.FaceCount(), 2 * 4 + 2 * 8);
  // The middle column sits exactly on the centre; only the outer columns are pushed out.
  EXPECT_FLOAT_EQ(mesh.Data()->positions[1].x, 0.0f);
  EXPECT_FLOAT_EQ(mesh.Data()->positions[2].x, 50.0001f);
}

TEST_F(SegmentGenerationTest, OnlyQuadsReachingTheBandFromMinus225To275AreShore) {
  struct Case {
    const char* name;
    std::function<float(int, int)> heights;
    int shoreTriangles;
  };
  // A quad counts by the height range its corners span, not by whether a corner lies inside the
  // band. One land cell at level 0 has 8 by 8 quads, so full cover is 2 * 8 * 8 = 128 triangles,
  // with no skirt triangles among them.
  const Case cases[] = {
      {"all corners inside the band", [](int, int) { return 2.7f; }, 2 * 8 * 8},
      {"wholly above", [](int, int) { return 2.76f; }, 0},
      {"wholly below", [](int, int) { return -2.3f; }, 0},
      // Corners below and above the band: the quads reach across it.
      {"across the band", [](int x, int) { return x % 2 == 0 ? -5.0f : 5.0f; }, 2 * 8 * 8},
      // Only the first column of quads touches -2.0.
      {"one column", [](int x, int) { return x == 0 ? -2.0f : -3.0f; }, 2 * 8},
  };
  for (const Case& c : cases) {
    Landscape& landscape = Terrain(c.heights);
    // The shore sections take over this material and texture, so both are set before the segment
    // is generated.
    landscape._shoreMaterial = new TexMaterial(MaterialRequest("shore"), true);
    landscape._seaTexture = new Texture("sea.paa");
    const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 1, 1}, nullptr, 0);
    const SegmentLevel& level = segment->_levels[0];
    const std::pair<int32_t, int32_t> shore = level.Range(SegmentRange::kShore);
    if (c.shoreTriangles == 0) {
      // A missing range is (-1, -1) rather than an empty pair of valid indices, so it must not be
      // used to index the sections.
      EXPECT_EQ(shore, std::make_pair(-1, -1)) << c.name;
      continue;
    }
    ASSERT_EQ(shore.second - shore.first, 1) << c.name;
    const ShapeSection& section = level.mesh->Sections()[shore.first];
    EXPECT_EQ(section.material, landscape._shoreMaterial) << c.name;
    EXPECT_EQ(section.texture, landscape._seaTexture) << c.name;
    EXPECT_EQ(section.special, 0x2190u) << c.name;
    EXPECT_EQ(static_cast<int>(SectionTriangles(*level.mesh, shore.first).size()), c.shoreTriangles) << c.name;
    // The foam and wet copies cover the same faces.
    const std::pair<int32_t, int32_t> foam = level.Range(SegmentRange::kShoreFoam);
    const std::pair<int32_t, int32_t> wet = level.Range(SegmentRange::kShoreWet);
    ASSERT_EQ(foam.second - foam.first, 1) << c.name;
    ASSERT_EQ(wet.second - wet.first, 1) << c.name;
    EXPECT_EQ(level.mesh->Sections()[foam.first].begin, section.begin) << c.name;
    EXPECT_EQ(level.mesh->Sections()[wet.first].end, section.end) << c.name;
    // Three ranges draw the shore, yet its texture is listed once.
    ASSERT_EQ(level.mesh->textures.Size(), 1) << c.name;
    EXPECT_EQ(level.mesh->textures[0], landscape._seaTexture) << c.name;
  }
}

TEST_F(SegmentGenerationTest, SkirtVerticesHangExactly2MetresBelowTheirEdgeVertexWithItsUV) {
  // The slope runs in both directions, so neighbouring edge vertices differ in height and a skirt
  // vertex hung from the wrong one would show. Whole-number heights keep the subtraction of 2
  // exact.
  Landscape& landscape = Terrain([](int x, int z) { return static_cast<float>(x * 3 - z); });
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{1, 1, 3, 3}, nullptr, 1);
  const Shape& mesh = *segment->_levels[1].mesh;
  constexpr int kGrid = 9 * 9;
  // 32 border edges, two skirt vertices each.
  ASSERT_EQ(mesh.VertexCount(), kGrid + 64);
  const VertexTableData& data = *mesh.Data();
  for (int v = kGrid; v < mesh.VertexCount(); ++v) {
    int edge = -1;
    for (int g = 0; g < kGrid; ++g) {
      // Exact comparison works because a skirt vertex keeps the x and z of its edge vertex
      // unchanged. No two grid vertices share both, so at most one matches.
      if (data.positions[g].x == data.positions[v].x && data.positions[g].z == data.positions[v].z) edge = g;
    }
    ASSERT_GE(edge, 0) << v;
    EXPECT_EQ(data.positions[v].y, data.positions[edge].y - 2.0f) << v;
    EXPECT_EQ(data.uv0.GetUV(v), data.uv0.GetUV(edge)) << v;
    EXPECT_EQ(data.normals[v], data.normals[edge]) << v;
    EXPECT_EQ(data.tangentPairs[v], data.tangentPairs[edge]) << v;
    const SegmentVertexExtras lowered = ExtrasOf(mesh, v);
    const SegmentVertexExtras original = ExtrasOf(mesh, edge);
    // The first seven extras drop by the same 2 as the position, including value 0, which comes
    // from the clutter mask.
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(lowered.values[i], original.values[i] - 2.0f) << v << " extra " << i;
    // The last extra does not follow the offset: it is 0 on a skirt vertex and -10 on a grid
    // vertex, which tells the two apart.
    EXPECT_EQ(lowered.values[7], 0.0f);
    EXPECT_EQ(original.values[7], -10.0f);
  }
}

TEST_F(SegmentGenerationTest, TheClutterByteBecomesTheFirstExtraValue) {
  Landscape& landscape = Flat(1);
  // At level 0 the vertices 0 to 2 are the terrain points (0, 0) to (2, 0). The byte counts
  // hundredths, so 37 becomes 0.37 and 100 becomes 1, but a byte of 0 becomes -0.1 instead of 0.
  landscape._clutterMask(0, 0) = 0;
  landscape._clutterMask(1, 0) = 100;
  landscape._clutterMask(2, 0) = 37;
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 1, 1}, nullptr, 0);
  const Shape& mesh = *segment->_levels[0].mesh;
  EXPECT_FLOAT_EQ(ExtrasOf(mesh, 0).values[0], -0.1f);
  EXPECT_FLOAT_EQ(ExtrasOf(mesh, 1).values[0], 1.0f);
  EXPECT_FLOAT_EQ(ExtrasOf(mesh, 2).values[0], 0.37f);
  // A segment beyond the grid reads no clutter.
  const Ref<LandSegment> outside = landscape.GenerateSegment(GridRect{-1, 0, 0, 1}, nullptr, 0);
  // Vertex 0 lies 8 terrain points left of the grid and gets the same value as a mask byte of 0.
  EXPECT_FLOAT_EQ(ExtrasOf(*outside->_levels[0].mesh, 0).values[0], -0.1f);
}

TEST_F(SegmentGenerationTest, LevelHeightsFollowTheCoarseCellsTriangles) {
  // A bowl, so that coarser cells differ from the points between them.
  Landscape& landscape = Terrain([](int x, int z) { return static_cast<float>((x - 20) * (x - 20) + z * z); });
  // Entry i receives the height as level i shows it.
  float values[8] = {};
  landscape.LevelHeights(values, 8, 8, 0);
  const Scenery& scenery = landscape.GetScenery();
  EXPECT_EQ(values[0], scenery.Height(8, 8));
  // On every coarser lattice (8, 8) is a corner up to level 3.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(values[i], scenery.Height(8, 8)) << i;
  // Level 4 (cells of 16): halfway along the lower triangle's diagonal
  // edges, the mean of (0, 0) and (16, 16)'s neighbours along the split.
  const float h00 = scenery.Height(0, 0);
  const float h01 = scenery.Height(0, 16);
  const float h10 = scenery.Height(16, 0);
  // With h00 = 400, h01 = 656 and h10 = 16 this is 400 + 128 - 192 = 336, while the terrain itself
  // has 144 + 64 = 208 at (8, 8).
  EXPECT_FLOAT_EQ(values[4], h00 + (h01 - h00) * 0.5f + (h10 - h00) * 0.5f);
  // Entries finer than the level repeat its own value.
  landscape.LevelHeights(values, 5, 3, 2);
  // Worked out for level 0, the first entry would be the terrain's own 15 * 15 + 3 * 3 = 234.
  // Level 2 interpolates across the cell from (4, 0) to (8, 4) and gets 240.
  EXPECT_EQ(values[0], values[2]);
  EXPECT_EQ(values[1], values[2]);
}

TEST_F(SegmentGenerationTest, LayeredTerrainMaterialsOfOneTextureShareOneDerivedCopy) {
  Landscape& landscape = Flat(5);
  // Two "TerrainX" materials over one satellite texture, in alternate cells.
  GiveCellsMaterials(landscape, 2, PixelShaderID::TerrainX, "layered");
  const Ref<Texture> satellite = new Texture("satellite.paa");
  std::vector<TexMaterial*> sources;
  for (int i = 1; i <= 2; ++i) {
    TexMaterial& material = *landscape.GetScenery()._textures[static_cast<size_t>(i)].material;
    material.stages[0].texture = satellite;
    // Raw pointers are enough, as the scenery's entries hold the materials throughout the test.
    sources.push_back(&material);
  }
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 3, 3}, nullptr, 0);
  const SegmentLevel& level = segment->_levels[0];
  const Shape& mesh = *level.mesh;
  const std::pair<int32_t, int32_t> terrain = level.Range(SegmentRange::kTerrain);
  const std::pair<int32_t, int32_t> copies = level.Range(SegmentRange::kTerrainMaterials);
  ASSERT_GE(terrain.second - terrain.first, 2);
  // The copies run parallel to the terrain sections: the copy at copies.first + k covers the faces
  // of the section at terrain.first + k.
  ASSERT_EQ(copies.second - copies.first, terrain.second - terrain.first);
  const TexMaterial* shared = mesh.Sections()[copies.first].material.Get();
  ASSERT_NE(shared, nullptr);
  for (int s = copies.first; s < copies.second; ++s) {
    EXPECT_EQ(mesh.Sections()[s].material.Get(), shared) << s;
    const int source = terrain.first + (s - copies.first);
    EXPECT_EQ(mesh.Sections()[s].begin, mesh.Sections()[source].begin) << s;
  }
  // The shared material is a new object, so neither source stands in for the other.
  for (const TexMaterial* source : sources) EXPECT_NE(shared, source);
  // The terrain sections themselves take their model-space variants.
  for (int s = terrain.first; s < terrain.second; ++s) {
    const TexMaterial* material = mesh.Sections()[s].material.Get();
    EXPECT_NE(material, sources[0]);
    EXPECT_NE(material, sources[1]);
  }
}

TEST_F(SegmentGenerationTest, ThePerSegmentTextureListHoldsEachCellsStageTexturesOnce) {
  Landscape& landscape = Flat(5);
  GiveCellsMaterials(landscape, 2, PixelShaderID::Normal, "listed");
  const Ref<Texture> shared = new Texture("shared.paa");
  for (int i = 1; i <= 2; ++i) {
    TexMaterial& material = *landscape.GetScenery()._textures[static_cast<size_t>(i)].material;
    material.stages[0].texture = shared;
    // Stage 1 counts as used only once lastStage reaches it.
    material.lastStage = 1;
    material.stages[1].texture = new Texture(("own" + std::to_string(i) + ".paa").c_str());
  }
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 2, 2}, nullptr, 0);
  const SegmentTextureList& list = segment->_texUsage;
  ASSERT_EQ(list.CellsWide(), 2);
  // Each cell lists two textures, but stage 0 is common to both materials: one shared and two own
  // textures make 3 entries.
  EXPECT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(list.Cell(0, 0).Size(), 2);
  EXPECT_EQ(list.Cell(0, 0)[0], list.Cell(1, 0)[0]);
  EXPECT_NE(list.Cell(0, 0)[1], list.Cell(1, 0)[1]);
  for (const SegmentTextureList::Entry& entry : list.Entries()) EXPECT_GE(entry.value, 100000.0f);
  // Made with the first level only.
  landscape.GetScenery()._textures[1].material->stages[1].texture = new Texture("later.paa");
  // The level is added to the segment passed in, so the result can be dropped. A list that grew
  // with it would hold "later.paa" as a fourth entry.
  landscape.GenerateSegment(segment->_rect, segment.Get(), 1);
  EXPECT_EQ(segment->_texUsage.Entries().size(), 3u);
}

TEST_F(SegmentGenerationTest, ALevelOfMoreThan97By97VerticesIsRefusedBeforeAnyWork) {
  Landscape& landscape = Flat(0);
  // Compared with the count afterwards, this shows that the refusal leaves no scratch block
  // behind.
  const int before = ScratchStack::Program().OutstandingBlocks();
  // The recorder has to exist before the call, or the error text would not be caught.
  RecordingFrameFunctions recorder;
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 13, 13}, nullptr, 0);
  // The caller still gets a segment and a mesh object, so Generated() is what tells a refused
  // level from a usable one. Here 13 cells need 13 * 8 + 1 = 105 vertices per side.
  EXPECT_EQ(segment->_levels[0].mesh->VertexCount(), 0);
  EXPECT_FALSE(segment->_levels[0].Generated());
  EXPECT_EQ(recorder.Texts(Slot::ErrF), (std::vector<std::string>{"Terrain segment 0,0 of 105 by 105 vertices not meshed"}));
  EXPECT_EQ(ScratchStack::Program().OutstandingBlocks(), before);
  // 12 cells of 8 points is the largest: 97 by 97.
  const Ref<LandSegment> largest = landscape.GenerateSegment(GridRect{0, 0, 12, 12}, nullptr, 0);
  // The border has 4 * 96 edges with two skirt vertices each: 9409 + 768 = 10177.
  EXPECT_EQ(largest->_levels[0].mesh->VertexCount(), 97 * 97 + 4 * 2 * 96);
}

TEST_F(SegmentGenerationTest, ATextureTileGivesTheLatticeItsSizeAndEachSegmentOneMergedMaterial) {
  // Terrain() is not used here, because it configures the cache while the landscape has no texture
  // tile yet.
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(32, 32, 256, 256, 50.0f));
  Scenery& scenery = landscape.GetScenery();
  // Two layered materials over their own satellite textures, in bands of
  // 8 land cells along z: a tile of 8.
  scenery._textures.resize(1);
  std::vector<TexMaterial*> sources;
  for (int i = 0; i < 2; ++i) {
    const std::string name = "tiled" + std::to_string(i);
    TerrainTextureEntry entry(name);
    entry.material = new TexMaterial(MaterialRequest(name.c_str()), true);
    entry.material->pixelShaderID = PixelShaderID::TerrainX;
    entry.material->vertexShaderID = VertexShaderID::Terrain;
    entry.material->stages[0].texture = new Texture((name + ".paa").c_str());
    sources.push_back(entry.material.Get());
    scenery._textures.push_back(entry);
  }
  for (int z = 0; z < 32; ++z) {
    // Rows 0 to 7 get entry 1, rows 8 to 15 entry 2, rows 16 to 23 entry 1 again, so an 8 by 8
    // segment meets a single source material.
    for (int x = 0; x < 32; ++x) scenery._texIndex.Set(x, z, static_cast<uint16_t>(1 + (z / 8) % 2));
  }
  EXPECT_EQ(landscape.TextureTileSize(), std::make_pair(8, 0));
  // Configuring comes after the materials and cell indices, as the segment size is taken from the
  // tile they form.
  landscape.ConfigureSegmentCache(true);
  const LandCache& cache = *landscape.SegmentCache();
  EXPECT_EQ(cache.SegmentSize(), 8);
  EXPECT_EQ(cache.LodCount(), 4);
  ASSERT_TRUE(cache.SegmentMaterialsOn());
  // The arguments are land cells: (0, 0) lies in the first band and (0, 8) in the second.
  TexMaterial* first = cache.SegmentMaterial(0, 0);
  TexMaterial* second = cache.SegmentMaterial(0, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first, sources[0]);
  EXPECT_EQ(first->stages[0].texture, sources[0]->stages[0].texture);

  // A coarse level (a quad of 2 by 2 land cells) stays coarse under the
  // segment's material: 5 by 5 grid vertices, every section its material.
  const Ref<LandSegment> segment = landscape.GenerateSegment(GridRect{0, 0, 8, 8}, nullptr, 4);
  const SegmentLevel& coarse = segment->_levels[4];
  // Level 4 steps 16 points, or two land cells, so 8 cells make 4 quads per side and 16 border
  // edges. No clamping to the land cell is needed, as one material covers the whole segment.
  EXPECT_EQ(coarse.mesh->VertexCount(), 25 + 2 * 16);
  const std::pair<int32_t, int32_t> terrain = coarse.Range(SegmentRange::kTerrain);
  ASSERT_GE(terrain.second - terrain.first, 1);
  for (int s = terrain.first; s < terrain.second; ++s) EXPECT_EQ(coarse.mesh->Sections()[s].material.Get(), first);
  // The terrain sections already carry the segment's material, so no copies are made for it.
  EXPECT_EQ(coarse.Range(SegmentRange::kTerrainMaterials), std::make_pair(-1, -1));
  // At the finest level the layered sections get copies with it.
  landscape.GenerateSegment(segment->_rect, segment.Get(), 0);
  const SegmentLevel& fine = segment->_levels[0];
  const std::pair<int32_t, int32_t> copies = fine.Range(SegmentRange::kTerrainMaterials);
  ASSERT_GE(copies.second - copies.first, 1);
  for (int s = copies.first; s < copies.second; ++s) EXPECT_EQ(fine.mesh->Sections()[s].material.Get(), first);
}

}  // namespace segment_generation_test
