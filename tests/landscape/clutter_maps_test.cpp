// Clutter position maps (their generation, dropped data made again, the
// density texture) and the clutter cache (its hash, window, invalidation
// and trimming), and the maps the Landscape makes for its layered terrain
// materials.

#include "landscape/clutter_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/random/integer_hash.h"
#include "landscape/clutter_cache.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"

namespace clutter_maps_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The probabilities are running thresholds, not shares: with 0.3 and 0.5, the second entry takes
// only the draws between them. Each entry gets the same name "t", so the index given here is what
// identifies a type in the map.
std::vector<SurfaceClutter> Entries(std::initializer_list<std::pair<float, int32_t>> entries) {
  std::vector<SurfaceClutter> list;
  for (const auto& [probability, index] : entries) list.push_back(SurfaceClutter{probability, InternedString("t"), index});
  return list;
}

TEST(ClutterPosMapTest, ACellWhoseDrawExceedsEveryProbabilityHasNoClutter) {
  GroundClutterPosMap map(45, 45, 1234, Entries({{0.3f, 2}, {0.5f, 5}}));
  map.Generate();
  int none = 0;
  for (int z = 0; z < 45; ++z) {
    for (int x = 0; x < 45; ++x) {
      // The expected values are worked out again from the cell and the seed, so this pins the
      // exact sequence: the hash itself draws the type and the hash plus one draws u. Changing
      // either would move the clutter of existing worlds.
      const int32_t h = HashMix3(x, z, 1234);
      const float r = RandomFromSeed(h);
      // Thresholds are inclusive and tried in order: a draw of 0.3 gives type 2, 0.4 gives type 5
      // and 0.6 gives -1, the value for no clutter.
      const int expected = r <= 0.3f ? 2 : r <= 0.5f ? 5 : -1;
      ASSERT_EQ(map.TypeAt(x, z), expected) << x << "," << z;
      none += expected < 0;
      EXPECT_FLOAT_EQ(map.PositionAt(x, z).u, RandomFromSeed(h + 1));
    }
  }
  // About half the cells draw above 0.5.
  EXPECT_GT(none, 45 * 45 / 3);
  // Of 2025 cells about 1012 should be bare. The bounds of 675 and 1350 leave room for chance but
  // catch a draw that is stuck or badly skewed.
  EXPECT_LT(none, 45 * 45 * 2 / 3);
}

// The types and positions of every cell, in one list.
std::vector<int> Contents(const GroundClutterPosMap& map) {
  // Each cell adds three whole numbers, row by row. Positions are cut to millionths, so two lists
  // can be compared with plain equality.
  std::vector<int> contents;
  for (int z = 0; z < map.Height(); ++z) {
    for (int x = 0; x < map.Width(); ++x) {
      contents.push_back(map.TypeAt(x, z));
      contents.push_back(static_cast<int>(map.PositionAt(x, z).u * 1e6f));
      contents.push_back(static_cast<int>(map.PositionAt(x, z).v * 1e6f));
    }
  }
  return contents;
}

TEST(ClutterPosMapTest, DataDroppedUnderMemoryPressureComesBackIdentical) {
  PosMapCache cache;
  Ref<GroundClutterPosMap> map(new GroundClutterPosMap(20, 20, 77, Entries({{0.6f, 1}, {1.0f, 3}})));
  cache.Use(*map);
  ASSERT_TRUE(map->IsGenerated());
  EXPECT_EQ(cache.Count(), 1);
  // One byte and eight position bytes (u and v) for each of the 400 cells, and eight more for the
  // map: 3608 bytes in all.
  constexpr size_t kSize = 400u + 8u * 400u + 8u;
  EXPECT_EQ(cache.MemoryControlled(), kSize);
  // A copy is needed here, since the map's own data is gone after the next step.
  const std::vector<int> before = Contents(*map);
  // The return value is the number of bytes given back. The map object lives on through its
  // reference and loses only its cell data.
  EXPECT_EQ(cache.FreeOneItem(), kSize);
  EXPECT_FALSE(map->IsGenerated());
  EXPECT_EQ(cache.Count(), 0);
  // With nothing left to free the answer is 0, which lets a caller that frees in a loop stop.
  EXPECT_EQ(cache.FreeOneItem(), 0u);
  // Using a dropped map generates it again. The result can be identical because it depends only on
  // the cell, the seed and the entries, all of which the map keeps.
  cache.Use(*map);
  EXPECT_EQ(Contents(*map), before);
}

// A landscape with clutter types of the heights (metres).
class ClutterLandscapeTest : public vorn::test::LandscapeFixture {
 protected:
  // Types are pushed straight into the table, without a world being read, and are named "type0",
  // "type1" and so on in the order of the heights. A height's place in the list is thus its
  // clutter index.
  Landscape& WithTypes(std::initializer_list<float> heights) {
    Landscape& landscape = NewLandscape();
    int k = 0;
    for (const float height : heights) {
      const std::string h = std::to_string(height);
      std::string error;
      Ref<LODShape> model = model_builder::BuildModel(
          R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-0.2, 0, 0], [0.2, 0, 0], [0.2, )" + h +
              ", 0], [-0.2, " + h + R"(, 0]], "texture": "grass_ca.paa"}]}]})",
          "clutter.p3d", error);
      EXPECT_TRUE(model) << error;
      GroundClutterType type;
      type.name = InternedString(("type" + std::to_string(k++)).c_str());
      type.shape = model;
      landscape._clutterTypes.push_back(type);
    }
    // This fixes the size of the maps: a 50 m land cell over 1.1 m gives 45.45, which is cut to 45
    // cells a side.
    landscape._clutterGrid = 1.1f;
    return landscape;
  }
};

TEST_F(ClutterLandscapeTest, TheDensityTextureIsFullAtACandidateOfTallClutterAndEmptyForSmallClutter) {
  Landscape& landscape = WithTypes({0.6f, 0.05f});
  PosMapCache cache;
  // Every cell holds the tall type.
  Ref<GroundClutterPosMap> tall(new GroundClutterPosMap(45, 45, 5, Entries({{1.0f, 0}})));
  // The map has not been generated yet. Reading texels has to do that through the cache, which is
  // why the cache counts one map afterwards.
  const GroundClutterTextureSource source(tall, landscape, cache);
  int32_t width = 0;
  int32_t height = 0;
  source.MipSize(0, width, height);
  // 45 cells times three is 135, and the next power of two is 256.
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
  // Halving from 256 down to 1 would take nine levels; eight end at a side of 2.
  EXPECT_EQ(source.GetMipmapCount(), 8);
  EXPECT_EQ(source.GetFormat(), PacFormat::ARGB8888);
  // The recorder must exist before the texels are read, or the reported line would be missed.
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  std::vector<uint8_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  ASSERT_TRUE(source.GetMipmapData(width, height, 5, texels));
  EXPECT_TRUE(
      log.Contains(Slot::LstF, "GroundClutterTextureSource::GetMipmapData not thread safe - fix before using again"));
  EXPECT_EQ(cache.Count(), 1);
  // The texel nearest the candidate of cell (10, 10) is nearly full, in
  // all four bytes.
  const GroundClutterPosMap::Position p = tall->PositionAt(10, 10);
  // The position is a fraction of a cell. With u = 0.5 the candidate lies at 10.5 / 45 * 256 =
  // 59.7, so it falls in texel 59.
  const int k = static_cast<int>((10.0f + p.u) / 45.0f * 256.0f);
  const int i = static_cast<int>((10.0f + p.v) / 45.0f * 256.0f);
  // Texels are stored row by row at four bytes each: column 59 of row 59 starts at byte (59 * 256
  // + 59) * 4 = 60652.
  const size_t at = (static_cast<size_t>(i) * 256 + static_cast<size_t>(k)) * 4;
  // The candidate seldom lies at the very centre of its texel, so the test asks for 200 and not
  // for 255.
  EXPECT_GE(texels[at], 200);
  EXPECT_EQ(texels[at], texels[at + 3]);

  // Small clutter gives no density at all.
  Ref<GroundClutterPosMap> small(new GroundClutterPosMap(45, 45, 5, Entries({{1.0f, 1}})));
  const GroundClutterTextureSource smallSource(small, landscape, cache);
  // Filling with 0xAB proves that the zeros were written by the call. A buffer of zeros would pass
  // even if nothing were done. This format takes two bytes a texel, where the one above took four.
  std::vector<uint8_t> none(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 0xAB);
  ASSERT_TRUE(smallSource.GetMipmapData(width, height, 1, none));
  EXPECT_EQ(std::count(none.begin(), none.end(), uint8_t{0}), static_cast<long>(none.size()));
  // A buffer too small or a format without texels of its size is refused.
  EXPECT_FALSE(smallSource.GetMipmapData(width, height, 5, std::span<uint8_t>(none.data(), 16)));
  EXPECT_FALSE(smallSource.GetMipmapData(width, height, 3, none));
}

// A layer texture whose surface grows the clutter.
class SurfacedTexture final : public Texture {
 public:
  SurfacedTexture(const char* name, std::vector<SurfaceClutter> clutter) : Texture(RString(name)) {
    surface_.clutter = std::move(clutter);
  }
  // The pointer leads into the texture itself, so it is good only while the texture lives.
  const SurfaceInfo* Surface() const override { return &surface_; }

 private:
  SurfaceInfo surface_;
};

// The index starts at -1, unresolved, so making the maps has to find the type by its name.
SurfaceClutter Named(const char* name, float probability) {
  return SurfaceClutter{probability, InternedString(name), -1};
}

TEST_F(ClutterLandscapeTest, EachLayerOfALayeredTerrainMaterialGetsAMapAndTallClutterATexture) {
  Landscape& landscape = WithTypes({0.6f, 0.05f});
  const Ref<TexMaterial> material = GetMaterialBank().Request("data\\clutter_maps_test.qwmat");
  material->Load();
  material->pixelShaderID = PixelShaderID::TerrainX;
  material->lastStage = 14;
  // Layers sit two stages apart, starting at stage 3: stages 3, 5, 7 and 9 fill slots 0, 1, 2 and
  // 3.
  material->stages[3].texture = new SurfacedTexture("tall", {Named("type0", 0.5f), Named("type1", 1.0f)});
  material->stages[5].texture = new SurfacedTexture("small", {Named("type1", 1.0f)});
  material->stages[7].texture = new SurfacedTexture("unknown", {Named("nothing", 1.0f)});
  material->stages[9].texture = new SurfacedTexture("bare", {});
  TerrainTextureEntry entry("data\\clutter_maps_test.qwmat");
  entry.material = material;
  landscape.GetScenery()._textures.push_back(entry);

  landscape.CreateClutterPosMaps();
  // The cast gives null both when no maps were made and when the data is of another type, so the
  // assertion below covers both.
  const auto* const maps = dynamic_cast<const GroundClutterPosMaps*>(material->customData.Get());
  ASSERT_NE(maps, nullptr);
  const GroundClutterPosMapWithTex* const tall = maps->slots[0].Get();
  ASSERT_NE(tall, nullptr);
  // 50 m land cells over a 1.1 m clutter grid.
  EXPECT_EQ(tall->Width(), 45);
  EXPECT_EQ(tall->Height(), 45);
  EXPECT_EQ(tall->Seed(), 33 * 0 + 1);
  // Making the maps only sets them up. Their cells are generated on first use.
  EXPECT_FALSE(tall->IsGenerated());
  ASSERT_NE(landscape.GetLayerClutterTexture(*material, 0), nullptr);
  EXPECT_EQ(landscape.GetLayerClutterTexture(*material, 0)->Width(), 256);
  // Slot 1 grows only the 5 cm type: it still needs a map to place the clutter, but gets no
  // density texture.
  ASSERT_NE(maps->slots[1].Get(), nullptr);
  EXPECT_EQ(landscape.GetLayerClutterTexture(*material, 1), nullptr);
  // Slot 2 names a type that the table lacks and slot 3 has a surface without clutter. Neither
  // leaves anything to place, so neither gets a map.
  EXPECT_EQ(maps->slots[2].Get(), nullptr);
  EXPECT_EQ(maps->slots[3].Get(), nullptr);
  EXPECT_EQ(landscape.GetLayerClutterTexture(*material, 6), nullptr);

  // A material that has its maps keeps them; the next world drops them.
  landscape.CreateClutterPosMaps();
  // Comparing addresses shows that the second call kept the same object and did not build an equal
  // one.
  EXPECT_EQ(material->customData.Get(), maps);
  landscape.ResetClutterResolution();
  // The bare pointer in maps may dangle from here on and must not be followed.
  EXPECT_EQ(material->customData.Get(), nullptr);
}

TEST_F(ClutterLandscapeTest, AClutterGridTooFineForTheMapsMakesNoneAndSaysSo) {
  // A grid of 0 has no cell count at all, 0.04 would need 50 / 0.04 = 1250 cells a side, and a
  // negative grid gives a negative count.
  for (const float grid : {0.0f, 0.04f, -1.0f}) {
    Landscape& landscape = WithTypes({0.6f});
    landscape._clutterGrid = grid;
    const Ref<TexMaterial> material = GetMaterialBank().Request("data\\clutter_grid_test.qwmat");
    material->Load();
    material->pixelShaderID = PixelShaderID::TerrainX;
    material->lastStage = 14;
    material->stages[3].texture = new SurfacedTexture("tall", {Named("type0", 1.0f)});
    TerrainTextureEntry entry("data\\clutter_grid_test.qwmat");
    entry.material = material;
    landscape.GetScenery()._textures.push_back(entry);
    // A new recorder in each round makes every grid earn its own report; a line from an earlier
    // round cannot satisfy the check.
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    landscape.CreateClutterPosMaps();
    EXPECT_EQ(material->customData.Get(), nullptr) << grid;
    EXPECT_TRUE(log.Contains(Slot::LstF, "no clutter maps")) << grid;
  }
}

TEST(ClutterTextureSide, ThreeTimesTheCellsRoundedUpToAPowerOfTwo) {
  // The numbers passed in are already three times a map's cells: 135 comes from 45. The function
  // itself only rounds up, keeps exact powers such as 256, and gives 1 for zero and below.
  const struct {
    int cells;
    int side;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 4}, {135, 256}, {256, 256}, {257, 512}};
  for (const auto& c : cases) EXPECT_EQ(ClutterTextureSide(c.cells), c.side) << c.cells;
}

Ref<GroundClutterCacheItem> Item(int x, int z) {
  Ref<GroundClutterCacheItem> item(new GroundClutterCacheItem(x, z));
  // Memory is counted by reserved room, not by entries: this empty item counts as 144 + 24 * 2 =
  // 192 bytes.
  item->types.reserve(2);
  return item;
}

TEST(GroundClutterCacheTest, ListedItemsAreFoundByCellAndTheHashGrows) {
  const Ref<GroundClutterCache> cache(new GroundClutterCache);
  EXPECT_EQ(cache->BucketCount(), 15);
  // 61 items are one more than four for each of the 15 buckets. By then the table has grown to 2 *
  // 15 + 1 = 31, and the lookups below show that no item was lost in the move.
  for (int i = 0; i < 61; ++i) cache->Insert(Item(i % 8, i / 8));
  EXPECT_EQ(cache->BucketCount(), 31);
  EXPECT_EQ(cache->ListedCount(), 61);
  for (int i = 0; i < 61; ++i) {
    const GroundClutterCacheItem* const found = cache->Find(i % 8, i / 8);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->x, i % 8);
    EXPECT_EQ(found->z, i / 8);
  }
  EXPECT_EQ(cache->Find(100, 100), nullptr);
  EXPECT_EQ(cache->MemoryControlled(), 61u * (144u + 24u * 2u));
}

TEST(GroundClutterCacheTest, TheWindowTakesItsCellsOutOfTheListAndInvalidationEmptiesIt) {
  const Ref<GroundClutterCache> cache(new GroundClutterCache);
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) cache->Insert(Item(x, z));
  }
  int made = 0;
  // The counter tells reuse from creation: the window should call this only for cells that the
  // list does not hold.
  const auto make = [&made](int x, int z) {
    ++made;
    return Item(x, z);
  };
  // Land cells (1, 1) to (2, 2) at two terrain cells each: terrain cells 2 to 5.
  cache->MoveWindow(GridRect{1, 1, 3, 3}, 2, make);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(cache->ListedCount(), 64 - 16);
  // An item is either in the list or in the window, never in both here, and Find searches only the
  // list.
  EXPECT_EQ(cache->Find(3, 3), nullptr);
  ASSERT_NE(cache->WindowItem(3, 3), nullptr);
  EXPECT_EQ(cache->WindowItem(3, 3)->x, 3);
  EXPECT_EQ(cache->WindowItem(1, 3), nullptr);

  // A cell outside the window: only its item goes.
  cache->InvalidateCell(7, 7);
  EXPECT_EQ(cache->ListedCount(), 64 - 16 - 1);
  EXPECT_EQ(cache->Find(7, 7), nullptr);
  EXPECT_NE(cache->WindowItem(3, 3), nullptr);
  // A cell inside: the window's items go back to the list, and that one goes.
  cache->InvalidateCell(4, 5);
  EXPECT_TRUE(cache->WindowRect().Empty());
  EXPECT_EQ(cache->WindowItem(3, 3), nullptr);
  // The count was 47; the window hands back 16 and the invalidated cell is dropped, which leaves
  // 62.
  EXPECT_EQ(cache->ListedCount(), 64 - 1 - 1);
  EXPECT_NE(cache->Find(3, 3), nullptr);
  EXPECT_EQ(cache->Find(4, 5), nullptr);

  // A window over cells never listed makes them.
  cache->MoveWindow(GridRect{10, 10, 11, 11}, 2, make);
  // Land cell (10, 10) covers terrain cells 20 and 21 each way, four items in all.
  EXPECT_EQ(made, 4);
  cache->Flush();
  EXPECT_EQ(cache->ListedCount(), 0);
  EXPECT_EQ(cache->Find(3, 3), nullptr);
  EXPECT_TRUE(cache->WindowRect().Empty());
  EXPECT_FALSE(cache->valid);
}

TEST(GroundClutterCacheTest, TrimmingKeepsSixteenTimesTheRoundedSquaredRadiusOldestOutFirst) {
  // For 2.0 the sum is 4.5, a tie that goes to 4, so 64 stay. For 2.9 it is 8.91, which gives 9
  // and 144. Radius 0 ties at 0.5 and goes to 0, and 100 allows far more than the 200 items there
  // are.
  const struct {
    float radius;
    int kept;
  } cases[] = {{0.0f, 0}, {2.0f, 16 * 4}, {2.9f, 16 * 9}, {100.0f, 200}};
  for (const auto& c : cases) {
    const Ref<GroundClutterCache> cache(new GroundClutterCache);
    for (int i = 0; i < 200; ++i) cache->Insert(Item(i, 0));
    // Over 1 m terrain cells: n = rint(r^2 + 0.5), ties to even.
    cache->TrimListed(c.radius, 1.0f);
    EXPECT_EQ(cache->ListedCount(), c.kept) << c.radius;
    // Item 0 went in first, so it survives only if nothing is trimmed; item 199 is the newest and
    // stays as long as anything does.
    EXPECT_EQ(cache->Find(0, 0) != nullptr, c.kept == 200) << c.radius;
    EXPECT_EQ(cache->Find(199, 0) != nullptr, c.kept > 0) << c.radius;
  }
}

}  // namespace
}  // namespace clutter_maps_test
