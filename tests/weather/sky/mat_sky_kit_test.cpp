// The sky kit's material classes over a device of plain arrays: fills of
// the cloud and sky textures gathered into one locked write per run, the
// ranges checked against each texture, the half floats, the texture cycles
// and references, and the vertex upload's bound.

#include "weather/sky/mat_sky_kit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "src/render/pipeline/render_view.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace sky_kit_material_test {

// Textures as arrays of tightly packed texels; every map is recorded.
class PlainTextureDevice final : public SkyKitTextureDevice {
 public:
  // Storage is width x height x depth x texel bytes with no padding, so 64 x 32 x 1 in the cloud
  // format takes 8,192 bytes. Handles count up from 0 and are not given out again after a release.
  int32_t CreateTexture(const char* name, int32_t width, int32_t height, int32_t format, int32_t,
                        int32_t depth, uint32_t, int32_t) override {
    // The fade format takes four half floats, 8 bytes a texel; the other format used here takes 4
    // bytes.
    const int32_t texel = format == kSkyKitFadeTextureFormat ? 8 : 4;
    textures[next] = {
        name,  width, height,
        depth, texel, std::vector<uint8_t>(static_cast<size_t>(width * height * depth * texel))};
    return next++;
  }
  void ReleaseTexture(int32_t handle) override { textures.erase(handle); }
  uint8_t* Map(int32_t handle, bool, int64_t& rowPitch, int64_t& slicePitch) override {
    // The lookup with at() throws for a handle that was released, so a write to a dead texture
    // fails the test instead of making a new entry.
    Plain& t = textures.at(handle);
    // One entry per map is how the tests count locked writes.
    maps.push_back(handle);
    rowPitch = static_cast<int64_t>(t.width) * t.texel;
    slicePitch = rowPitch * t.height;
    return t.bytes.data();
  }
  void Unmap(int32_t) override {}
  void Upload(int32_t, int32_t device) override { uploads.push_back(device); }

  struct Plain {
    std::string name;
    int32_t width, height, depth, texel;
    std::vector<uint8_t> bytes;
  };
  // The system copy of a device handle is made right after it.
  const Plain& CopyOf(const SkyKitTexture& texture) const {
    // This rests on handles being consecutive: a device texture with handle 4 has its copy at 5.
    // Creating anything between the two would return the wrong texture.
    return textures.at(texture.DeviceTexture() + 1);
  }
  std::map<int32_t, Plain> textures;
  std::vector<int32_t> maps;
  std::vector<int32_t> uploads;
  int32_t next = 0;
};

class SkyKitMaterialClasses : public ::testing::Test {
 protected:
  SkyKitMaterialClasses() : system_(&renderer_, nullptr, false), cloud_(system_), sky_(system_) {
    cloud_.SetTextureDevice(&device_);
    sky_.SetTextureDevice(&device_);
  }
  // The order of these members matters. The system is built on the renderer and the two classes on
  // the system, and on the way down the classes go first, while the device that holds their
  // textures still exists.
  test::FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
  PlainTextureDevice device_;
  MatSkyKitCloud cloud_;
  MatSkyKitSky sky_;
};

// Texel i holds first + i, so a value read back from a texture tells which source texel landed
// there.
std::vector<uint32_t> Texels(uint32_t first, uint32_t count) {
  std::vector<uint32_t> texels(count);
  for (uint32_t i = 0; i < count; ++i) texels[i] = first + i;
  return texels;
}

// Counts in whole 4-byte texels across rows, which works because this device packs rows tightly.
// The copy through memcpy avoids reading the byte array through a pointer of another type.
uint32_t CloudTexel(const PlainTextureDevice::Plain& copy, size_t i) {
  uint32_t texel;
  std::memcpy(&texel, copy.bytes.data() + i * 4, 4);
  return texel;
}

TEST_F(SkyKitMaterialClasses, CloudFillsAreStagedAndWrittenInRuns) {
  // 64 x 32 makes 2,048 texels in each texture, so the last valid texel is 2047.
  cloud_.CreateCloudTextures(64, 32, 1, kSkyKitCloudTextureFormat);
  const auto first = Texels(100, 4);
  cloud_.FillCloudTexture(0, 0, 4, reinterpret_cast<const uint8_t*>(first.data()));
  EXPECT_TRUE(device_.maps.empty()) << "staged";
  // 1025 texels are 4,100 bytes, more than the staging holds.
  const auto large = Texels(1000, 1025);
  // The large run begins at texel 4, right behind the staged texels 0 to 3. The staged ones must
  // be written out first, and the large run then goes to the texture without passing through the
  // staging.
  cloud_.FillCloudTexture(0, 4, 1025, reinterpret_cast<const uint8_t*>(large.data()));
  ASSERT_EQ(device_.maps.size(), 2u) << "the staged run, then the large one itself";
  const auto& copy = device_.CopyOf(*cloud_.CloudTexture(0));
  // Texel 3 is the last of the staged run, 100 + 3. Texels 4 and 1028 are the ends of the large
  // one, 1000 and 1000 + 1024, so neither run overwrote the other.
  EXPECT_EQ(CloudTexel(copy, 3), 103u);
  EXPECT_EQ(CloudTexel(copy, 4), 1000u);
  EXPECT_EQ(CloudTexel(copy, 1028), 2024u);
  EXPECT_TRUE(cloud_.CloudTexture(0)->PendingUpload());

  device_.maps.clear();
  // Four fills that must be refused: the indexes 3 and -1 lie outside the three textures, 2047 + 2
  // ends one past texel 2047, and -1 starts before the texture.
  cloud_.FillCloudTexture(3, 0, 4, reinterpret_cast<const uint8_t*>(first.data()));
  cloud_.FillCloudTexture(-1, 0, 4, reinterpret_cast<const uint8_t*>(first.data()));
  cloud_.FillCloudTexture(1, 2047, 2, reinterpret_cast<const uint8_t*>(first.data()));
  cloud_.FillCloudTexture(1, -1, 2, reinterpret_cast<const uint8_t*>(first.data()));
  EXPECT_TRUE(device_.maps.empty()) << "index 3, and ranges past the texture";
  // A refused fill must not stay behind in the staging either, or it would be written with the
  // next good one.
  EXPECT_EQ(cloud_.CloudStaging(1).length, 0u);
  // A chunk ending at the last texel writes what was staged with it.
  cloud_.FillCloudTexture(1, 2040, 4, reinterpret_cast<const uint8_t*>(first.data()));
  // The first chunk covers 2040 to 2043 and waits; this one covers 2044 to 2047 and reaches the
  // end, so both go out under one map. Texel 2047 is the chunk's fourth, 100 + 3.
  cloud_.FillCloudTexture(1, 2044, 4, reinterpret_cast<const uint8_t*>(first.data()));
  EXPECT_EQ(device_.maps.size(), 1u);
  EXPECT_EQ(CloudTexel(device_.CopyOf(*cloud_.CloudTexture(1)), 2047), 103u);
}

TEST_F(SkyKitMaterialClasses, TwoSkyFillsEndingAtTheLastTexelAreOneLockOfHalfFloats) {
  sky_.CreateSkyTextures(32, 16, 1, kSkyKitFadeTextureFormat);
  // 32 x 16 is 512 texels of four floats. The values run from 0 to 3 in halves, which a half float
  // holds exactly.
  std::vector<float> floats(512 * 4);
  for (size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(i % 7) * 0.5f;
  sky_.FillSkyTexture(0, 0, 256, floats.data());
  EXPECT_TRUE(device_.maps.empty());
  // Offsets and counts are in texels while the source pointer moves in floats, hence the factor 4.
  // 256 + 256 reaches the end of the texture, which writes both halves together.
  sky_.FillSkyTexture(0, 256, 256, floats.data() + 256 * 4);
  ASSERT_EQ(device_.maps.size(), 1u);
  const auto& copy = device_.CopyOf(*sky_.SkyTexture(0));
  // The indexes count channels, not texels: 0 and 5 come from the first fill, 1027 is the fourth
  // channel of texel 256, where the second fill begins, and 2047 is the very last.
  for (const size_t i : {size_t{0}, size_t{5}, size_t{1027}, size_t{2047}}) {
    uint16_t half;
    std::memcpy(&half, copy.bytes.data() + i * 2, 2);
    EXPECT_EQ(half, FloatToHalf(floats[i])) << i;
  }
  // The prefix also confirms that CopyOf found the system copy and not the device texture.
  EXPECT_EQ(copy.name.find("SkyKitSys_"), 0u) << copy.name;
  EXPECT_NE(copy.name.find("(sky kit sky 0)"), std::string::npos) << copy.name;
}

// The cases sit on the edges of the format. 65504 is the largest finite half, and 65520, midway to
// the next step, becomes infinity. 5.96e-8 is the smallest subnormal, and 1e-9 is too small even
// for that. 1.00048828 lies midway between 0x3C00 and 0x3C01 and goes to the even one.
TEST(SkyKitHalfFloats, TheConversionRoundsToNearestEven) {
  const struct {
    float value;
    uint16_t half;
  } cases[] = {{0, 0},          {1, 0x3C00},          {-2, 0xC000},         {0.5f, 0x3800},
               {65504, 0x7BFF}, {65520, 0x7C00},      {1e9f, 0x7C00},       {5.9604645e-8f, 1},
               {1e-9f, 0},      {1.0009766f, 0x3C01}, {1.00048828f, 0x3C00}};
  for (const auto& c : cases) EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
  EXPECT_EQ(FloatToHalf(std::numeric_limits<float>::infinity()), 0x7C00);
  // The mask keeps the exponent and the top mantissa bit and drops the sign and the payload, which
  // may differ between NaNs.
  EXPECT_EQ(FloatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x7E00, 0x7E00);
}

TEST_F(SkyKitMaterialClasses, CyclesMoveTexturesDownAndTheSkyHandsOutReferences) {
  cloud_.CreateCloudTextures(4, 4, 1, kSkyKitCloudTextureFormat);
  SkyKitTexture* const third = cloud_.CloudTexture(2);
  cloud_.CycleCloudTextures();
  // Each cycle moves a texture one index down, so the same object goes from 2 to 1 to 0; the
  // pointers move and no texels are copied.
  EXPECT_EQ(cloud_.CloudTexture(1), third);
  cloud_.CycleCloudTextures();
  EXPECT_EQ(cloud_.CloudTexture(0), third);

  sky_.CreateSkyTextures(4, 4, 1, kSkyKitFadeTextureFormat);
  SkyKitTextureNames names;
  // The out-parameter starts with a texture of its own, and the weak pointer watches it without
  // keeping it alive.
  SkyKitTextureRef held = std::make_shared<SkyKitTexture>(device_, names);
  const std::weak_ptr<SkyKitTexture> old = held;
  SkyKitTextureRef second;
  sky_.GetSkyTextures(held, second);
  EXPECT_TRUE(old.expired()) << "what the out-parameter held is released";
  EXPECT_EQ(held.get(), sky_.SkyTexture(0));
  EXPECT_EQ(second.get(), sky_.SkyTexture(1));
  // Two owners are expected, the caller's reference and the sky's own. A higher count would mean a
  // leaked reference.
  EXPECT_EQ(held.use_count(), 2);
  sky_.CycleSkyTextures();
  // The texture that leaves index 0 is not dropped but returns at index 2.
  EXPECT_EQ(sky_.SkyTexture(2), held.get()) << "the inscatter textures stay";
  cloud_.TakeSkyTextures(sky_, 0, 0);
  EXPECT_EQ(second.use_count(), 3) << "the clouds' pair holds one too";
}

TEST_F(SkyKitMaterialClasses, VertexUploadsAreBoundedAndMakeTheGeometryReady) {
  EXPECT_FALSE(cloud_.CloudGeometryReady());
  // Five vertices too many show that the count is cut to the limit; a negative count becomes 0.
  std::vector<SkyKitCloudVertex48> vertices(MatSkyKitCloud::kMaxVertices + 5);
  cloud_.SetVertices(vertices.data(), static_cast<int32_t>(vertices.size()));
  EXPECT_EQ(cloud_.CloudVertexCount(), MatSkyKitCloud::kMaxVertices);
  EXPECT_TRUE(cloud_.CloudGeometryReady());
  cloud_.SetVertices(vertices.data(), -3);
  EXPECT_EQ(cloud_.CloudVertexCount(), 0u);
  EXPECT_TRUE(cloud_.IsKindOf("CloudsEffect"));
  EXPECT_TRUE(cloud_.IsKindOf("PostprocessEffect"));
  EXPECT_TRUE(sky_.IsKindOf("SkyEffect"));
  EXPECT_FALSE(cloud_.IsGeometryClass());
  ASSERT_EQ(cloud_.ParameterCount(), 1u);
  EXPECT_EQ(cloud_.FindParameterIndex("NoiseTexture"), 0);
}

TEST_F(SkyKitMaterialClasses, TheFrameAndLightBlocksKeepTheGluesOrder) {
  const float a[4] = {1, 2, 3, 0}, b[4] = {4, 5, 6, 0}, c[4] = {7, 8, 9, 0};
  const float d[4] = {10, 11, 12, 0}, e[4] = {13, 1.0f / 7, 0, 0};
  // Each vector takes a group of four floats, so b starts at 8, d at 16 and the second value of e
  // is at 21. The integer 3 is stored as its bits at 5, which is why the test reads it with a bit
  // cast.
  cloud_.SetCloudFrameConstants(a, 0.25f, b, 3, c, d, e);
  const auto& frame = cloud_.FrameConstants();
  EXPECT_EQ(frame[4], 0.25f);
  EXPECT_EQ(std::bit_cast<int32_t>(frame[5]), 3);
  EXPECT_EQ(frame[8], 4);
  EXPECT_EQ(frame[16], 10);
  EXPECT_EQ(frame[21], 1.0f / 7);
  const float values[3] = {0.1f, 0.2f, 0.3f};
  float vectors[7][4] = {};
  // This vector is passed in only to be replaced: it starts at 28 in the pixel block, and 29 must
  // read -(-1) = 1 from the view's sun, not the 0 given here.
  vectors[6][0] = 99;
  cloud_.SetCloudLightConstants(values, 2, vectors, 5);
  cloud_.lightA[0] = 2;
  ViewLighting lighting;
  lighting.ambient[0] = 0.5f;
  lighting.sunDirection[1] = -1;
  RenderView view;
  view.lighting = lighting;
  const float screen[2] = {0.9f, 0.8f};
  const auto pixel = cloud_.PixelConstants(&view, screen);
  EXPECT_EQ(std::bit_cast<int32_t>(pixel[32]), 5);
  EXPECT_EQ(pixel[29], 1.0f) << "the seventh vector is the negated sun direction";
  EXPECT_EQ(pixel[33], 0.9f);
  // The view's ambient 0.5 times the 2 in lightA gives 1.
  EXPECT_EQ(pixel[44], 1.0f) << "ambient times the first light vector";
}

TEST_F(SkyKitMaterialClasses, CloudDrawsSampleEachTextureAsTheCloudShaderReadsIt) {
  cloud_.CreateCloudTextures(4, 4, 1, kSkyKitCloudTextureFormat);
  const TextureRef noise = renderer_.CreateTexture("noise", 4, 4, 28, 0, 1);
  const TextureRef depth = renderer_.CreateTexture("depth", 4, 4, 40, 0, 1);
  RenderView view;
  view.depthTexture = depth.Get();
  const float screen[2] = {1, 1};
  cloud_.DrawClouds(&view, 0, screen, noise.Get());
  const struct {
    uint32_t slot;
    AddressMode address;
    FilterPreset filter;
  } slots[] = {
      {0, AddressMode::kWrapWrapClamp, FilterPreset::kTrilinear},
      {1, AddressMode::kWrapWrapClamp, FilterPreset::kTrilinear},
      {2, AddressMode::kWrap3D, FilterPreset::kTrilinear},
      {3, AddressMode::kBorderWhite, FilterPreset::kTrilinear},
      {4, AddressMode::kClampMirrorClamp, FilterPreset::kTrilinear},
      {7, AddressMode::kClampMirrorClamp, FilterPreset::kTrilinear},
      {8, AddressMode::kBorderWhite, FilterPreset::kPoint},
  };
  // The states are compared with the ones the renderer hands out for the same preset, so the check
  // does not depend on how a preset is described.
  for (const auto& c : slots) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(renderer_.addresses[c.slot], renderer_.AddressState(c.address));
    EXPECT_EQ(renderer_.filters[c.slot], renderer_.FilterState(c.filter));
  }
  EXPECT_EQ(renderer_.pixelTextures[2u], noise.Get());
  EXPECT_EQ(renderer_.pixelTextures[8u], depth.Get()) << "the view's depth texture";

  // Geometry of the second vertex format takes no texture pairs.
  cloud_.SetVertexFlags(false, false);
  // Cleared so that the textures bound by the first draw can't pass for bindings of the second.
  renderer_.pixelTextures.clear();
  cloud_.DrawClouds(nullptr, 0, screen, noise.Get());
  // count() is used because the index operator would insert the missing slot. Slot 8 is counted
  // before it is read for the same reason: bound to null differs from not bound.
  for (uint32_t slot = 4; slot <= 7; ++slot) EXPECT_EQ(renderer_.pixelTextures.count(slot), 0u);
  EXPECT_EQ(renderer_.pixelTextures.count(8u), 1u);
  EXPECT_EQ(renderer_.pixelTextures[8u], nullptr) << "no view, no depth texture";
}

TEST_F(SkyKitMaterialClasses, TheShaderParametersPlaceTheCloudVolumeInTheFrameBlock) {
  SkyKitCloudShaderParameters p;
  p.volumeScales[0] = 0.5f;
  p.volumeScales[2] = 0.25f;
  p.volumeOrigin[0] = 100;
  p.volumeOrigin[1] = -50;
  p.volumeOrigin[2] = 4000;
  p.altitudeTexCoord = 0.75f;
  // The parameters land where SetCloudFrameConstants puts its first arguments: the scales at 0,
  // the altitude coordinate at 4, the origin at 8. Whole groups are compared, so the fourth float
  // must be 0 as well.
  cloud_.SetShaderParameters(p);
  const auto& frame = cloud_.FrameConstants();
  EXPECT_EQ((std::vector<float>(frame.begin(), frame.begin() + 4)),
            (std::vector<float>{0.5f, 0, 0.25f, 0}));
  EXPECT_EQ(frame[4], 0.75f);
  EXPECT_EQ((std::vector<float>(frame.begin() + 8, frame.begin() + 12)),
            (std::vector<float>{100, -50, 4000, 0}));
}

// Global because the log sink is a plain function and has nowhere else to keep its count.
int gReports = 0;
void CountReport(uint32_t level, uint32_t, const char*) {
  if (level > kLogNever) ++gReports;
}

TEST(SkyKitSampleMaterial, TheCloudMaterialReadsAsTheCloudClassWithoutAReport) {
  // Set before the classes are registered, so that a report from the registration counts as much
  // as one from the parser.
  const EngineLogSink previous = SetEngineLogSink(&CountReport);
  test::FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  InstallSkyKitMaterialClasses();
  RegisterBuiltInMaterialClasses(system);
  const char* const file = "graphics/materials/postprocess/sky_weather_cloud.emat";
  const std::string text =
      vorn::test::ReadSourceFile(std::string("data/sample/source/engine_pack/") + file);
  ASSERT_FALSE(text.empty());
  CBufferInputStream stream(text.data(), text.size());
  Material* const material = ParseMaterialFile(system, ResourceName::FromName(file), stream);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(ClassNameOf(material->GetClass()), "CloudsEffect");
  // The name alone could belong to another class registered under it; the cast shows that the sky
  // kit's own class took the material.
  EXPECT_NE(dynamic_cast<MatSkyKitCloud*>(material->GetClass()), nullptr);
  EXPECT_NE(system.FindClass("SkyEffect"), nullptr);
  // Given back while the system that made it still exists.
  material->Release();
  SetEngineLogSink(previous);
  EXPECT_EQ(gReports, 0);
}

}  // namespace sky_kit_material_test
}  // namespace zrn
