#include "landscape/layer_mask_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "landscape/world_file/world_file.h"
#include "tests/landscape/landscape_fixture.h"
#include "textures/pixel_format.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"

namespace layer_mask_cache_test {

constexpr uint32_t kLayer0 = 0xFF000000u;  // opaque, no channel: the base
constexpr uint32_t kLayer1 = 0xFFFF0000u;
constexpr uint32_t kLayer2 = 0xFF00FF00u;
constexpr uint32_t kLayer3 = 0xFF0000FFu;

// A 32-bit texture whose pixels a function gives, readable at once or only
// when loading is forced; a surface of its own for layer textures.
class PixelTexture final : public Texture {
 public:
  PixelTexture(const char* name, int width, int height, std::function<uint32_t(int, int)> texel)
      : Texture(name), width_(width), height_(height), texel_(std::move(texel)) {
    surface_.name = name;
  }

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int32_t PixelFormat() const override { return static_cast<int32_t>(PacFormat::ARGB8888); }
  bool FirstLevelReadable() const override { return readable; }
  bool ReadFirstLevel(std::vector<uint8_t>& pixels) const override {
    ++reads;
    if (!texel_) return false;
    pixels.clear();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const uint32_t v = texel_(x, y);
        for (int shift = 0; shift < 32; shift += 8) pixels.push_back(static_cast<uint8_t>(v >> shift));
      }
    }
    return true;
  }
  const SurfaceInfo* Surface() const override { return &surface_; }
  SurfaceInfo& OwnSurface() { return surface_; }

  bool readable = true;
  mutable int reads = 0;

 private:
  int width_;
  int height_;
  std::function<uint32_t(int, int)> texel_;
  SurfaceInfo surface_;
};

Ref<PixelTexture> Uniform(const char* name, uint32_t value, int side = 4) {
  return new PixelTexture(name, side, side, [value](int, int) { return value; });
}

// A six-layer terrain material whose mask maps world metres (x, z) to
// mask coordinates (x / worldSize + offset, z / worldSize + offset).
Ref<TexMaterial> TerrainMaterial(const char* name, Ref<Texture> mask, float worldSize = 80.0f, float offset = 0.0f) {
  Ref<TexMaterial> material = new TexMaterial(MaterialRequest(name), true);
  material->vertexShaderID = VertexShaderID::Terrain;
  material->pixelShaderID = PixelShaderID::TerrainX;
  material->lastStage = 14;
  material->stages[TexMaterial::kColorStage].texture = Uniform("colour", 0xFF336699u);
  material->stages[TexMaterial::kLayerMaskStage].texture = mask;
  material->stages[TexMaterial::kLayerMaskStage].texGen = 1;
  TexGenInfo& toMask = material->texGens[1];
  toMask.uvSource = UVSource::WorldPos;
  toMask.uvTransform.SetZero();
  toMask.uvTransform.orientation(0, 0) = 1.0f / worldSize;
  toMask.uvTransform.orientation(1, 2) = 1.0f / worldSize;
  toMask.uvTransform.position = Vector3(offset, offset, 0.0f);
  static const char* const kLayerNames[] = {"layer0", "layer1", "layer2", "layer3", "layer4", "layer5"};
  for (int k = 0; k < 6; ++k) material->stages[3 + 2 * k].texture = Uniform(kLayerNames[k], 0);
  material->Load();
  return material;
}

TEST(LayerWeightsTest, TheDominantLayerFollowsTheMaskChannelsAndThePresentLayers) {
  struct Case {
    uint32_t argb;
    uint32_t presence;
    int layer;
  };
  const Case cases[] = {
      {kLayer3, 0b111111, 3},      // blue alone: e4 = e5 = 0
      {0x000000FFu, 0b111111, 5},  // no alpha, blue: e5 = 1
      {0x800000FFu, 0b111111, 4},  // half alpha: e4 = 1, e5 = 0
      {kLayer0, 0b111111, 0},
      {0xFFFFFF00u, 0b111111, 2},  // green covers red
      // Layers 1 and 2 only: layer 1 is the base, green decides.
      {0xFF007F00u, 0b000110, 1},
      {0xFF008000u, 0b000110, 2},
      {0x00FF7FFFu, 0b000110, 1},
      {0x10FF80FFu, 0b000110, 2},
      // A channel of a missing layer counts for nothing.
      {kLayer3, 0b000111, 0},
      {kLayer3, 0b001110, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DominantMaskLayer(c.argb, c.presence), c.layer) << std::hex << c.argb << " presence " << c.presence;
  }
  const std::array<float, 6> w = LayerWeights(kLayer3, 0b111111);
  EXPECT_EQ(w, (std::array<float, 6>{0, 0, 0, 1, 0, 0}));
  // Equal weights: the lowest layer.
  const std::array<float, 6> half = LayerWeights(0xFF800000u | 0x80, 0b001011);
  EXPECT_FLOAT_EQ(half[0] + half[1] + half[3], 1.0f);
}

TEST(LayerMaskItemTest, SamplesTheTexelUnderTheCoordinatesClampedToTheMask) {
  // Column by column a different layer: 0, 1, 2, 3.
  const uint32_t columns[] = {kLayer0, kLayer1, kLayer2, kLayer3};
  Ref<PixelTexture> mask = new PixelTexture("mask", 4, 2, [&columns](int x, int) { return columns[x]; });
  Ref<TexMaterial> material = TerrainMaterial("m", mask);
  LayerMaskCacheItem item(mask, Uniform("colour", 0xFF102030u));
  EXPECT_EQ(item.GetLayer(*material, 0.5f, 0.5f), -1);  // no pixels yet
  EXPECT_EQ(item.GetColor(0.5f, 0.5f), 0xFFFFFFFFu);
  ASSERT_TRUE(item.LoadPixels(true));
  struct Case {
    float u;
    int layer;
  };
  const Case cases[] = {
      {0.1f, 0}, {0.3f, 1}, {0.6f, 2}, {0.9f, 3},
      {-5.0f, 0}, {7.0f, 3}, {1.0f, 3},
      // On a texel boundary the floor index rounds to the even texel.
      {0.25f, 0}, {0.5f, 2}, {0.75f, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(item.GetLayer(*material, c.u, 0.5f), c.layer) << c.u;
  EXPECT_EQ(item.GetColor(0.5f, 0.5f), 0xFF102030u);
  EXPECT_EQ(item.GetSurface(*material, 0.6f, 0.0f).name, "layer2");
  EXPECT_EQ(item.MemorySize(), LayerMaskCacheItem::kBaseSize + 4 * 2 * 4 + 4 * 4 * 4);
}

TEST(LayerMaskItemTest, ALayerBeyondTheMaterialsStagesIsOnePastItsLastLayer) {
  Ref<PixelTexture> mask = Uniform("mask", 0x000000FFu);  // layer 5
  Ref<TexMaterial> material = TerrainMaterial("m", mask);
  LayerMaskCacheItem item(mask, nullptr);
  ASSERT_TRUE(item.LoadPixels(false));
  EXPECT_EQ(item.GetLayer(*material, 0, 0), 5);
  // Stages for four layers (3 .. 10): layer 5 reads as slot 4, one past
  // them; without a texture there the surface is the default one.
  material->lastStage = 10;
  EXPECT_EQ(item.GetLayer(*material, 0, 0), 4);
  material->stages[11].texture = nullptr;
  EXPECT_EQ(&item.GetSurface(*material, 0, 0), &DefaultSurface());
  // Without a colour texture every colour is white.
  EXPECT_EQ(item.GetColor(0.2f, 0.2f), 0xFFFFFFFFu);
}

TEST(LayerMaskItemTest, ATextureThatCannotBeReadLeavesTheReaderEmpty) {
  Ref<PixelTexture> unreadable = new PixelTexture("mask", 4, 4, nullptr);
  Ref<TexMaterial> material = TerrainMaterial("m", unreadable);
  LayerMaskCacheItem item(unreadable, nullptr);
  EXPECT_TRUE(item.LoadPixels(true));
  EXPECT_EQ(item.GetLayer(*material, 0.5f, 0.5f), -1);
  EXPECT_EQ(&item.GetSurface(*material, 0.5f, 0.5f), &DefaultSurface());
  // It is not asked again.
  EXPECT_TRUE(item.LoadPixels(true));
  EXPECT_EQ(unreadable->reads, 1);
  // A size the level bytes do not match is refused the same way.
  Ref<PixelTexture> wide = new PixelTexture("wide", 70000, 1, [](int, int) { return kLayer3; });
  LayerMaskCacheItem tooWide(wide, nullptr);
  EXPECT_TRUE(tooWide.LoadPixels(true));
  EXPECT_FALSE(tooWide.Mask().HasPixels());
}

TEST(LayerMaskCacheTest, ItemsAreSharedPerMaskAndWaitForPixelsUnlessLoadedNow) {
  LayerMaskCache cache;
  RString name;
  cache.GetName(name);
  EXPECT_STREQ(name.CStr(), "LayerMask");
  EXPECT_FLOAT_EQ(cache.Priority(), 0.03f);

  bool ready = false;
  // Not layered, or without a mask: nothing to wait for.
  Ref<TexMaterial> plain = new TexMaterial(MaterialRequest("plain"), true);
  EXPECT_FALSE(cache.GetItem(*plain, true, &ready));
  EXPECT_TRUE(ready);
  Ref<TexMaterial> maskless = TerrainMaterial("maskless", nullptr);
  EXPECT_FALSE(cache.GetItem(*maskless, true, &ready));
  EXPECT_TRUE(ready);
  EXPECT_EQ(cache.Count(), 0);

  Ref<PixelTexture> mask = Uniform("mask", kLayer2);
  mask->readable = false;
  Ref<TexMaterial> a = TerrainMaterial("a", mask);
  Ref<TexMaterial> b = TerrainMaterial("b", mask);
  // A mask that cannot be read at once: null, not ready, the item kept.
  EXPECT_FALSE(cache.GetItem(*a, false, &ready));
  EXPECT_FALSE(ready);
  EXPECT_EQ(cache.Count(), 1);
  // The colour texture could be read: its pixels count already.
  EXPECT_EQ(cache.MemoryControlled(), LayerMaskCacheItem::kBaseSize + 4 * 4 * 4);
  // Loading now reads it; a second material of the same mask shares it.
  const Ref<LayerMaskCacheItem> item = cache.GetItem(*a, true, &ready);
  ASSERT_TRUE(item);
  EXPECT_TRUE(ready);
  EXPECT_EQ(cache.GetItem(*b, false, &ready).Get(), item.Get());
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(mask->reads, 1);
  // Its pixels count as soon as they are held, in the recent totals too.
  EXPECT_EQ(cache.MemoryControlled(), item->MemorySize());
  EXPECT_GT(item->MemorySize(), LayerMaskCacheItem::kBaseSize);
  cache.OnFrame();
  EXPECT_EQ(cache.MemoryControlledRecent(), item->MemorySize());
  cache.OnFrame();
  EXPECT_EQ(cache.MemoryControlledRecent(), 0u);
  EXPECT_EQ(cache.FreeAll(), item->MemorySize());
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.MemoryControlled(), 0u);

  // A material not loaded yet is not waited for.
  Ref<TexMaterial> unloaded = new TexMaterial(MaterialRequest("unloaded"), true);
  unloaded->loadState = TexMaterial::kNotRead;
  EXPECT_FALSE(cache.GetItem(*unloaded, false, &ready));
  EXPECT_FALSE(ready);
  EXPECT_FALSE(unloaded->IsLoaded());
}

TEST(LayerMaskCacheTest, AnEleventhMaskEvictsTheLeastRecentlyUsed) {
  LayerMaskCache cache;
  std::vector<Ref<TexMaterial>> materials;
  std::vector<Ref<LayerMaskCacheItem>> items;
  for (int i = 0; i < 11; ++i) {
    materials.push_back(TerrainMaterial("m", Uniform("mask", kLayer1)));
  }
  for (int i = 0; i < 10; ++i) items.push_back(cache.GetItem(*materials[i], true, nullptr));
  // Mask 0 is used again, so mask 1 is now the least recently used.
  EXPECT_EQ(cache.GetItem(*materials[0], true, nullptr).Get(), items[0].Get());
  items.push_back(cache.GetItem(*materials[10], true, nullptr));
  EXPECT_EQ(cache.Count(), 10);
  EXPECT_FALSE(items[1]->IsListed());
  for (int i = 0; i < 11; ++i) {
    if (i != 1) {
      EXPECT_TRUE(items[i]->IsListed()) << i;
    }
  }
  EXPECT_EQ(cache.GetItem(*materials[0], true, nullptr).Get(), items[0].Get());
  // Mask 1 comes back as a new item, evicting mask 2.
  EXPECT_NE(cache.GetItem(*materials[1], true, nullptr).Get(), items[1].Get());
  EXPECT_FALSE(items[2]->IsListed());
}

class CellLayersTest : public vorn::test::LandscapeFixture {
 protected:
  // Two by two land cells of 40 m, four terrain cells of 10 m per side.
  // Land cell (0, 0) has the layered material; the mask has 16 by 16
  // texels over the 80 m world, two by two under each terrain cell, read
  // half a texel in from each cell's corner.
  Landscape& LayeredWorld(const std::function<uint32_t(int, int)>& texel) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(2, 2, 8, 8, 40));
    mask_ = new PixelTexture("mask", 16, 16, texel);
    material_ = TerrainMaterial("field", mask_, 80.0f, 1.0f / 32.0f);
    Scenery& scenery = landscape.GetScenery();
    TerrainTextureEntry field("field");
    field.material = material_;
    scenery._textures.push_back(field);
    scenery._texIndex.Set(0, 0, 1);
    return landscape;
  }

  Ref<PixelTexture> mask_;
  Ref<TexMaterial> material_;
};

TEST_F(CellLayersTest, ACellTakesTheLayerMostOfItsMaskSamplesChoose) {
  Landscape& landscape = LayeredWorld([](int tx, int tz) {
    // Terrain cell (1, 0): three texels of layer 0, one of layer 2.
    if (tx == 3 && tz == 1) return kLayer2;
    // Terrain cell (2, 0): two of layer 2, two of layer 1: the lower wins.
    if (tx == 4 || tx == 5) return tz == 0 ? kLayer2 : kLayer1;
    // Terrain cell (0, 3) and the row below it: layer 3 along z only, so
    // a transform that mixed x and z would show.
    if (tz >= 6 && tx < 2) return kLayer3;
    return kLayer0;
  });
  struct Case {
    int x, z, layer;
  };
  const Case cases[] = {
      {0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 3, 3}, {0, 2, 0}, {3, 0, 0},
      // Land cell (1, 0) has no material.
      {4, 0, -1}, {7, 7, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(landscape.DominantLayer(c.x, c.z), c.layer) << c.x << "," << c.z;

  landscape.InitCellLayers(true);
  ASSERT_EQ(landscape._cellLayer.Width(), 8);
  for (const Case& c : cases) EXPECT_EQ(landscape._cellLayer(c.x, c.z), c.layer) << c.x << "," << c.z;
  EXPECT_EQ(landscape.GetCellSurface(0, 3), material_->LayerTexture(3));
  EXPECT_EQ(landscape.GetCellSurface(5, 0), nullptr);
  // One item for the whole world.
  EXPECT_EQ(landscape.LayerMasks().Count(), 1);
  EXPECT_EQ(mask_->reads, 1);

  landscape.InitCellLayers(false);
  EXPECT_EQ(landscape._cellLayer.Items(), std::vector<int8_t>(64, 0));
}

TEST_F(CellLayersTest, AMaterialWithoutMaskStageOrPixelsGivesNoLayer) {
  Landscape& landscape = LayeredWorld([](int, int) { return kLayer3; });
  EXPECT_EQ(landscape.DominantLayer(1, 1), 3);
  // The mask's coordinates come from texture coordinates, not the world.
  material_->texGens[1].uvSource = UVSource::Tex;
  EXPECT_EQ(landscape.DominantLayer(1, 1), -1);
  landscape.InitCellLayers(true);
  EXPECT_EQ(landscape._cellLayer(1, 1), -1);
  EXPECT_EQ(landscape.GetCellSurface(1, 1), nullptr);

  // The server's textures: a mask without pixels.
  Landscape& server = NewLandscape();
  ASSERT_TRUE(server.SetDimensions(2, 2, 8, 8, 40));
  TerrainTextureEntry field("field");
  field.material = TerrainMaterial("server", LoadTexture("data\\field_mask.paa"));
  server.GetScenery()._textures.push_back(field);
  server.GetScenery()._texIndex.Set(0, 0, 1);
  EXPECT_EQ(server.DominantLayer(0, 0), -1);
}

TEST_F(CellLayersTest, OlderWorldFilesComputeTheirCellLayersOnlyFromMaskPixels) {
  struct Case {
    int32_t version;
    bool pixels;
    int8_t layer;  // of every terrain cell of land cell (0, 0)
  };
  const Case cases[] = {
      {18, false, 0},  // the server: the file's zeros stay
      {18, true, 3},   // test pixels: the dominant layer
      {24, true, 2},   // the file's own layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Landscape& written = LayeredWorld([](int, int) { return kLayer3; });
    written._cellLayer.Fill(2);
    QOStrStream out;
    SerializeBinStream writing(out);
    WorldFileSerializer(written, "test.wrp").Serialize(writing, c.version);
    ASSERT_EQ(writing.GetError(), LSOK);

    Landscape& read = NewLandscape();
    QIStrStream in(out.GetData(), static_cast<int32_t>(out.Tell()));
    SerializeBinStream reading(in);
    WorldFileSerializer(read, "test.wrp").Serialize(reading);
    ASSERT_EQ(reading.GetError(), LSOK);
    // What world loading does next: the entries get their materials.
    ASSERT_EQ(read.GetScenery()._textures.size(), 2u);
    read.GetScenery()._textures[1].material =
        c.pixels ? material_ : TerrainMaterial("server", LoadTexture("data\\field_mask.paa"));
    read.CompleteCellLayers();
    EXPECT_EQ(read._cellLayer(0, 0), c.layer);
    EXPECT_EQ(read._cellLayer(3, 3), c.layer);
  }
}

// The clutter a point stands in: grass of layer 1, on land cell (0, 0).
class ClutterHeightTest : public CellLayersTest {
 protected:
  // Grass 0.5 m high that layer 1 grows everywhere, at scales 1 to 2, on a
  // 1 m clutter grid.
  Landscape& GrassWorld(uint32_t modelColor, int32_t typeIndex = 0) {
    Landscape& landscape = LayeredWorld([](int, int) { return kLayer1; });
    std::string error;
    Ref<LODShape> grass = model_builder::BuildModel(
        R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-0.2, 0, 0], [0.2, 0, 0], [0.2, 0.5, 0], [-0.2, 0.5, 0]], "texture": "grass_ca.paa"}]}]})",
        "grass.p3d", error);
    EXPECT_TRUE(grass) << error;
    grass->color = modelColor;
    GroundClutterType type;
    type.name = InternedString("Grass");
    type.shape = grass;
    type.scaleMin = 1.0f;
    type.scaleMax = 2.0f;
    landscape._clutterTypes.push_back(type);
    landscape._clutterGrid = 1.0f;
    SurfaceInfo& surface = static_cast<PixelTexture*>(material_->LayerTexture(1))->OwnSurface();
    surface.clutter = {SurfaceClutter{1.0f, InternedString("Grass"), typeIndex}};
    return landscape;
  }
};

TEST_F(ClutterHeightTest, TheModelsHeightCountsByTheAlphaOfItsColour) {
  struct Case {
    uint32_t color;
    float share;
  };
  const Case cases[] = {{0x00FFFFFFu, 0.6f}, {0x10FFFFFFu, 0.6f}, {0x80FFFFFFu, 0.6f + (128.0f / 255 - 0.1f) * 0.428571f},
                        {0xCCFFFFFFu, 0.9f}, {0xFFFFFFFFu, 0.9f}};
  for (const Case& c : cases) {
    Landscape& landscape = GrassWorld(c.color);
    landscape._clutterTypes[0].scaleMax = 1.0f;
    EXPECT_NEAR(landscape.ClutterHeightAt(12.3f, 7.6f, {}), c.share * 0.5f, 1e-4f) << std::hex << c.color;
  }
}

TEST_F(ClutterHeightTest, PointsSnappedToOneGridPointStandInOneInstance) {
  Landscape& landscape = GrassWorld(0xFFFFFFFFu);
  const float height = landscape.ClutterHeightAt(12.3f, 7.6f, {});
  EXPECT_GE(height, 0.45f);
  EXPECT_LE(height, 0.9f);
  EXPECT_FLOAT_EQ(landscape.ClutterHeightAt(11.8f, 8.4f, {}), height);
  // The next grid point's instance has a scale of its own.
  EXPECT_NE(landscape.ClutterHeightAt(13.0f, 7.6f, {}), height);
}

TEST_F(ClutterHeightTest, NothingGrowsWithoutAMaskedMaterialAResolvedTypeOrATable) {
  Landscape& grass = GrassWorld(0xFFFFFFFFu);
  EXPECT_GT(grass.ClutterHeightAt(20.0f, 20.0f, {}), 0.0f);
  // Land cell (1, 0) has no material.
  EXPECT_EQ(grass.ClutterHeightAt(60.0f, 20.0f, {}), 0.0f);

  EXPECT_EQ(GrassWorld(0xFFFFFFFFu, -1).ClutterHeightAt(20.0f, 20.0f, {}), 0.0f);

  Landscape& noTable = GrassWorld(0xFFFFFFFFu);
  noTable._clutterTypes.clear();
  EXPECT_EQ(noTable.ClutterHeightAt(20.0f, 20.0f, {}), 0.0f);

  // The server's textures: the mask has no pixels.
  Landscape& server = GrassWorld(0xFFFFFFFFu);
  TerrainTextureEntry field("field");
  field.material = TerrainMaterial("server", LoadTexture("data\\field_mask.paa"));
  SurfaceInfo& serverGrass = static_cast<PixelTexture*>(field.material->LayerTexture(1))->OwnSurface();
  serverGrass.clutter = {SurfaceClutter{1.0f, InternedString("Grass"), 0}};
  server.GetScenery()._textures.back() = field;
  EXPECT_EQ(server.ClutterHeightAt(20.0f, 20.0f, {}), 0.0f);
}

}  // namespace layer_mask_cache_test
