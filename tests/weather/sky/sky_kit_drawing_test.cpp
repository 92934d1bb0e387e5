// What the sky and cloud renderers hand the materials: the kit's textures
// in their formats once the sizes are taken, the cloud vertices of the
// kit's slices lit by each slice's light table, and the cloud shader's
// values; and the kit's textures with their system copies, locks and texel
// addresses.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "weather/sky/recording_sky_kit.h"
#include "weather/sky/sky_kit_material.h"
#include "weather/sky/sky_kit_renderers.h"
#include "weather/sky/sky_kit_texture.h"
#include "weather/sky/sky_weather.h"

namespace {

using zrn::kSkyKitCloudTextureFormat;
using zrn::kSkyKitFadeTextureFormat;
using zrn::RecordingSkyKit;
using zrn::SkyKitCloudMaterial;
using zrn::SkyKitCloudRenderer;
using zrn::SkyKitCloudShaderParameters;
using zrn::SkyKitCloudSlice;
using zrn::SkyKitCloudVertex48;
using zrn::SkyKitCloudVertex72;
using zrn::SkyKitGeometryVertex;
using zrn::SkyKitLockedTexture;
using zrn::SkyKitSkyMaterial;
using zrn::SkyKitSkyRenderer;
using zrn::SkyKitTexture;
using zrn::SkyKitTextureDevice;
using zrn::SkyKitTextureNames;
using zrn::SkyKitView;

// One recorded request for a texture set; the label tells a material's two sets apart when both
// land in the same list.
struct TextureCall {
  std::string what;
  int32_t width, height, depth, format;
};

class RecordingSkyMaterial final : public SkyKitSkyMaterial {
 public:
  void CreateFadeTextures(int32_t width, int32_t height, int32_t depth, int32_t format) override {
    calls.push_back({"fade", width, height, depth, format});
  }
  // The texel pointers are ignored, so the tests may pass null for them.
  void FillFadeTextures(int32_t index, const float*, const float*) override { filled.push_back(index); }
  void ReleaseTextures() override { ++released; }
  std::vector<TextureCall> calls;
  std::vector<int32_t> filled;
  int released = 0;
};

class RecordingCloudMaterial final : public SkyKitCloudMaterial {
 public:
  void CreateCloudTextures(int32_t width, int32_t length, int32_t depth, int32_t format) override {
    calls.push_back({"cloud", width, length, depth, format});
  }
  void FillCloudTexture(int32_t slice, const uint32_t*, int32_t) override { filledSlices.push_back(slice); }
  void ReleaseCloudTextures() override { ++released; }
  void CreateSecondTextures(int32_t width, int32_t length, int32_t depth, int32_t format) override {
    calls.push_back({"second", width, length, depth, format});
  }
  // The result is the number of texels left over, so 0 means that everything was taken.
  int32_t FillSecondTexture(int32_t, const uint32_t*, int32_t) override { return 0; }
  void SetVertices(const SkyKitCloudVertex48* vertices, int32_t count) override {
    // A copy is kept, so the vertices can be examined after the renderer has reused its own
    // buffer.
    uploaded.assign(vertices, vertices + count);
  }
  void SetVertexFlags(bool lit, bool second) override {
    flags = {lit, second};
    // Counted apart from the values, since setting the same flags again would otherwise not show.
    ++flagSets;
  }
  void SetShaderParameters(const SkyKitCloudShaderParameters& values) override {
    parameters = values;
    ++parameterSets;
  }
  void TakeSkyTextures(SkyKitSkyMaterial& sky, float altitude, float interpolation) override {
    hookedSky = &sky;
    hookedAltitude = altitude;
    hookedInterpolation = interpolation;
  }
  std::vector<TextureCall> calls;
  std::vector<int32_t> filledSlices;
  SkyKitSkyMaterial* hookedSky = nullptr;
  // Starts at -1 so that a hookup with the value 0 can be told from no hookup at all.
  float hookedAltitude = -1, hookedInterpolation = -1;
  int released = 0;
  std::vector<SkyKitCloudVertex48> uploaded;
  std::pair<bool, bool> flags{false, false};
  int flagSets = 0;
  SkyKitCloudShaderParameters parameters;
  int parameterSets = 0;
};

TEST(SkyKitMaterials, TheSkysFadeTexturesAreMadeInTheirFormatOnceReadyWithNewSizes) {
  RecordingSkyKit kit;
  RecordingSkyMaterial material;
  // The second of the three flags is what differs from the renderer further down that makes no
  // textures.
  SkyKitSkyRenderer sky(kit, false, true, false);
  sky.SetMaterial(&material);
  EXPECT_TRUE(sky.PrepareReady());
  sky.SetFadeTextureSize(16, 8, 4);
  EXPECT_TRUE(material.calls.empty()) << "not before the kit is ready";
  sky.SetReady(true);
  // The same sizes were asked for before the kit was ready. They must not have been remembered
  // then, or this call would see nothing new and make no textures.
  sky.SetFadeTextureSize(16, 8, 4);
  sky.SetFadeTextureSize(16, 8, 4);
  ASSERT_EQ(material.calls.size(), 1u) << "the same sizes make nothing again";
  EXPECT_EQ(material.calls[0].width, 16);
  EXPECT_EQ(material.calls[0].height, 8);
  EXPECT_EQ(material.calls[0].depth, 4);
  EXPECT_EQ(material.calls[0].format, kSkyKitFadeTextureFormat);
  sky.FillSkyTextures(3, nullptr, nullptr);
  sky.ReleaseSkyTextures();
  EXPECT_EQ(material.filled, std::vector<int32_t>{3});
  EXPECT_EQ(material.released, 1);

  // A renderer that makes no textures leaves the material alone.
  RecordingSkyMaterial untouched;
  // Ready and given a size like the first one, so only the missing texture flag can keep the
  // material untouched.
  SkyKitSkyRenderer plain(kit, false, false, false);
  plain.SetMaterial(&untouched);
  plain.SetReady(true);
  plain.SetFadeTextureSize(16, 8, 4);
  plain.FillSkyTextures(0, nullptr, nullptr);
  EXPECT_TRUE(untouched.calls.empty() && untouched.filled.empty());
}

TEST(SkyKitMaterials, TheCloudsTwoTextureSetsFollowTheTakenSizesAndAFillWithoutMaterialTakesNothing) {
  RecordingSkyKit kit;
  SkyKitCloudRenderer clouds(kit);
  const uint32_t texels[4] = {};
  // Four texels offered and four returned as left over. With the material set, the same call
  // returns 0.
  EXPECT_EQ(clouds.FillSecondTexture(0, texels, 4), 4) << "without a material nothing is taken";
  RecordingCloudMaterial material;
  clouds.SetMaterial(&material);
  // A zero extent is refused. After that the result tells whether the sizes changed, so the
  // repeated 8 x 8 x 2 returns false and leaves the list at two requests.
  EXPECT_FALSE(clouds.SetCloudTextureSize(0, 8, 8));
  EXPECT_TRUE(clouds.SetCloudTextureSize(8, 8, 2));
  EXPECT_FALSE(clouds.SetCloudTextureSize(8, 8, 2));
  // The second set keeps its own sizes, independent of the first.
  EXPECT_TRUE(clouds.SetSecondTextureSize(4, 4, 1));
  ASSERT_EQ(material.calls.size(), 2u);
  EXPECT_EQ(material.calls[0].what, "cloud");
  EXPECT_EQ(material.calls[0].depth, 2);
  EXPECT_EQ(material.calls[1].what, "second");
  for (const TextureCall& call : material.calls) EXPECT_EQ(call.format, kSkyKitCloudTextureFormat) << call.what;
  clouds.FillCloudTexture(1, texels, 4);
  EXPECT_EQ(clouds.FillSecondTexture(0, texels, 4), 0);
  clouds.ReleaseCloudTextures();
  EXPECT_EQ(material.filledSlices, std::vector<int32_t>{1});
  EXPECT_EQ(material.released, 1);
}

// Two slices: one 1 km away of two strips, one 20 km away of one strip.
RecordingSkyKit& GeometryKit(RecordingSkyKit& kit) {
  kit.cloudGeometry = true;
  // The steps match the elevations 0 to 3 used below, each of which picks an entry of the slice's
  // light table.
  kit.elevationSteps = 4;
  const auto vertex = [](float x, int32_t elevation) {
    SkyKitGeometryVertex v;
    v.position = Vector3(x, 4500, 10);
    v.second = Vector3(0, 1, 0);
    // This value comes back as light[1] of the lit vertices, which tells them from the unlit
    // copies, where it is 0.
    v.further[0] = 0.5f;
    v.elevation = elevation;
    return v;
  };
  // A slice gives its vertices plus two extra: 4 + 2 = 6 for this one and 2 + 2 = 4 for the far
  // one, 10 together.
  SkyKitCloudSlice near;
  near.distance = 1000;
  near.strips = {{vertex(1, 0), vertex(2, 1)}, {vertex(3, 2), vertex(4, 3)}};
  SkyKitCloudSlice far;
  far.distance = 20000;
  // Goes straight from step 0 to step 3, so the far slice reads only the two ends of its table.
  far.strips = {{vertex(5, 0), vertex(6, 3)}};
  kit.slices = {near, far};
  return kit;
}

SkyKitView ViewAt(float height) {
  SkyKitView view;
  view.position = Vector3(0, height, 0);
  return view;
}

TEST(SkyKitCloudVertices, EachSliceIsItsStripsWithItsFirstVertexTwiceAndItsLastPlaceAgain) {
  RecordingSkyKit kit;
  SkyKitCloudRenderer clouds(GeometryKit(kit));
  // The camera 500 m up; the clouds' top at 9 km.
  ASSERT_EQ(clouds.FillVertices(ViewAt(500), true), 10);
  const std::vector<SkyKitCloudVertex48>& v = clouds.Vertices48();
  ASSERT_EQ(v.size(), 10u);
  // The near slice: its first vertex unlit, then lit, the other three, and
  // the last one's place alone.
  const float nearX[] = {1, 1, 2, 3, 4, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[static_cast<size_t>(i)].position[0], nearX[i]) << i;
  EXPECT_EQ(v[0].light[0], 0.0f);
  EXPECT_EQ(v[0].light[1], 0.0f) << "the extra copy is unlit";
  // The extra first copy keeps its second vector and loses only its light, unlike the closing
  // vertex, which has neither.
  EXPECT_EQ(v[0].second[1], 1.0f);
  EXPECT_EQ(v[0].distance, 1000.0f);
  EXPECT_EQ(v[5].second[1], 0.0f) << "the closing vertex is its place only";
  EXPECT_EQ(v[5].light[1], 0.0f);
  // The light table's altitudes: 0.5 km + (2j / 4 - 1) x 1 km, at least 0.
  const float nearAltitudes[] = {0.0f, 0.0f, 0.5f, 1.0f};
  // The lit vertices start at index 1. Step 0 gives 0.5 - 1 = -0.5, held to 0; step 1 gives
  // exactly 0; steps 2 and 3 give 0.5 and 1.0.
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(v[static_cast<size_t>(j + 1)].light[0], nearAltitudes[j], 1e-5f) << j;
    EXPECT_EQ(v[static_cast<size_t>(j + 1)].light[1], 0.5f) << j;
  }
  // The far slice: its top step would be 10.5 km, held to the clouds' 9.
  EXPECT_EQ(v[6].position[0], 5.0f);
  // Index 6 is the unlit copy, 7 and 8 are lit. With a distance of 20 km, step 0 lies far below
  // the ground and is held to 0, while step 3 gives 0.5 + 0.5 x 20 = 10.5.
  EXPECT_EQ(v[7].light[0], 0.0f);
  EXPECT_NEAR(v[8].light[0], 9.0f, 1e-5f);
  EXPECT_EQ(v[9].position[0], 6.0f);
  EXPECT_TRUE(kit.lastInscatter == false) << "lit on the device: no inscatter factors";

  // Lit on the host: the same vertices with the loss and inscatter colours
  // of the lit ones.
  ASSERT_EQ(clouds.FillVertices(ViewAt(500), false), 10);
  const std::vector<SkyKitCloudVertex72>& w = clouds.Vertices72();
  EXPECT_TRUE(kit.lastInscatter);
  // The two extra vertices, at 0 and 5, stay without loss here too; the colours begin with the lit
  // vertex at 1.
  EXPECT_EQ(w[0].loss[0], 0.0f);
  EXPECT_FLOAT_EQ(w[1].loss[0], 0.9f);
  EXPECT_FLOAT_EQ(w[1].inscatter[2], 0.3f);
  EXPECT_FLOAT_EQ(w[2].lit.light[0], 0.0f);
  EXPECT_EQ(w[5].loss[0], 0.0f);
}

TEST(SkyKitCloudVertices, WritingStopsAtTheLimitAndTheTimeStepFollowsTheSkysTime) {
  RecordingSkyKit kit;
  kit.cloudGeometry = true;
  kit.elevationSteps = 1;
  SkyKitCloudSlice huge;
  huge.distance = 100;
  huge.strips.assign(1, std::vector<SkyKitGeometryVertex>(SkyKitCloudRenderer::kMaxCloudVertices + 5));
  // The first slice alone is longer than the limit, so the cut falls inside a strip and the second
  // slice finds no room.
  kit.slices = {huge, huge};
  kit.timeFactor = 2;
  kit.daytime = 0.25f;
  SkyKitCloudRenderer clouds(kit);
  EXPECT_EQ(clouds.FillVertices(ViewAt(0), true), SkyKitCloudRenderer::kMaxCloudVertices);
  EXPECT_EQ(kit.lastGeometryStep, 0.0f) << "no step on the first call";
  // The step is the daytime passed since the last call times the time factor: (0.5 - 0.25) x 2 =
  // 0.5.
  kit.daytime = 0.5f;
  clouds.FillVertices(ViewAt(0), true);
  EXPECT_FLOAT_EQ(kit.lastGeometryStep, 0.5f);
  // Going back would give a negative step, so the geometry is not moved. A first call has no
  // earlier time to compare with and gives 0 as well.
  kit.daytime = 0.1f;
  clouds.FillVertices(ViewAt(0), true);
  EXPECT_EQ(kit.lastGeometryStep, 0.0f) << "none when time went back";

  RecordingSkyKit none;
  SkyKitCloudRenderer bare(none);
  EXPECT_EQ(bare.FillVertices(ViewAt(0), true), 0) << "a kit without cloud geometry";
  // The renderer leaves before it moves the geometry, so a kit without clouds isn't stepped.
  EXPECT_EQ(none.geometrySteps, 0);
}

TEST(SkyKitCloudVertices, TheGeometryGoesToTheMaterialWithItsFlagsAndTheShadersValues) {
  RecordingSkyKit kit;
  GeometryKit(kit).secondFlag = true;
  kit.shaderValues.lightningCount = 2;
  kit.shaderValues.lightningBrightness[0] = 5;
  kit.shaderValues.lightningBrightness[1] = 10;
  kit.shaderValues.directLightResponse = 2;
  kit.shaderValues.indirectLightResponse = 4;
  kit.shaderValues.ambientLightResponse = 0.75f;
  kit.shaderValues.fractalScales[0] = 3;
  SkyKitCloudRenderer clouds(kit);
  EXPECT_EQ(clouds.UpdateSkyWeatherGeometry(ViewAt(500)), 0) << "nothing without the material";
  // The material is checked before any work is done, so the geometry does not advance either.
  EXPECT_EQ(kit.geometrySteps, 0);

  RecordingCloudMaterial material;
  clouds.SetMaterial(&material);
  clouds.fogStart = 1000;
  clouds.fogEnd = 3000;
  ASSERT_EQ(clouds.UpdateSkyWeatherGeometry(ViewAt(500)), 10);
  EXPECT_EQ(material.uploaded.size(), 10u);
  EXPECT_EQ(material.flags, std::make_pair(true, true));
  const SkyKitCloudShaderParameters& p = material.parameters;
  // The brightnesses 5 and 10 go out as 0.5 and 1, keeping their ratio. The direct and indirect
  // responses are scaled by fixed factors, while the ambient one passes unchanged.
  EXPECT_FLOAT_EQ(p.lightningBrightness[0], 0.5f);
  EXPECT_FLOAT_EQ(p.lightningBrightness[1], 1.0f);
  EXPECT_EQ(p.lightningFixed, 20.0f);
  EXPECT_FLOAT_EQ(p.directLightResponse, 2 * 0.2f);
  EXPECT_FLOAT_EQ(p.indirectLightResponse, 4 * 0.015f);
  EXPECT_EQ(p.ambientLightResponse, 0.75f);
  EXPECT_EQ(p.fractalScales[0], 3.0f);
  EXPECT_EQ(p.cameraPosition.y, 500.0f);
  EXPECT_EQ(p.fogStart, 1000.0f);
  // The inverse of the fog's length, 3000 - 1000. With both ends at 1000 below, the division is
  // left out and 1 is sent.
  EXPECT_FLOAT_EQ(p.fogInverseRange, 1.0f / 2000);
  clouds.fogEnd = 1000;
  // With true as the second argument the fractal scales are sent as 0, although the kit still
  // holds 3.
  clouds.UpdateShaderParameters(ViewAt(500), true);
  EXPECT_EQ(material.parameters.fogInverseRange, 1.0f) << "no fog range";
  EXPECT_EQ(material.parameters.fractalScales[0], 0.0f);

  // The cloud volume is placed by its extents and where the wind has
  // wrapped it.
  kit.windX = 100;
  kit.windY = -50;
  kit.cloudLength = 20000;
  kit.cloudHeight = 0;
  clouds.UpdateShaderParameters(ViewAt(500), false);
  const SkyKitCloudShaderParameters& placed = material.parameters;
  // Each scale is one over the volume's extent, 1 / 20000 for the length set above. A height of 0
  // has no inverse and gives 0 instead of infinity.
  EXPECT_FLOAT_EQ(placed.volumeScales[0], 1.0f / 40000);
  EXPECT_FLOAT_EQ(placed.volumeScales[1], 1.0f / 20000);
  EXPECT_EQ(placed.volumeScales[2], 0.0f) << "no height, no scale";
  EXPECT_EQ(placed.volumeOrigin[0], 100.0f);
  EXPECT_EQ(placed.volumeOrigin[1], -50.0f);
  EXPECT_EQ(placed.volumeOrigin[2], 4000.0f) << "the cloud base";

  // Vertices lit on the host are not uploaded; the error log says so.
  const bool silenced = LogsSilenced();
  // Logging has to be on for the error to reach the recorder; the former setting is put back at
  // the end of this part.
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions log;
  kit.litOnDevice = false;
  // Emptied because the earlier upload of ten vertices would hide that this call sends none. The
  // return value still counts the vertices that were made.
  material.uploaded.clear();
  EXPECT_EQ(clouds.UpdateSkyWeatherGeometry(ViewAt(500)), 10);
  EXPECT_TRUE(material.uploaded.empty());
  EXPECT_TRUE(log.Contains(vorn::test::Slot::ErrF, "Not implemented yet."));
  SetLogsSilenced(silenced);

  // Two vertices or fewer reach nothing.
  const int flagSets = material.flagSets;
  kit.litOnDevice = true;
  kit.slices = {};
  EXPECT_EQ(clouds.UpdateSkyWeatherGeometry(ViewAt(500)), 0);
  EXPECT_EQ(material.flagSets, flagSets);
}

TEST(SkyKitMaterials, TheWeatherGivesItsRenderersTheMaterialsAndHooksTheSkysTexturesToTheClouds) {
  RecordingSkyKit kit;
  GeometryKit(kit);
  RecordingSkyMaterial sky;
  RecordingCloudMaterial cloud;
  zrn::SkyWeather weather(kit);
  weather.Init(&sky, &cloud);
  EXPECT_EQ(weather.UpdateCloudGeometry(ViewAt(500)), 10);
  EXPECT_EQ(cloud.uploaded.size(), 10u);
  // The daytime is handed on as the interpolation between the sky's textures.
  kit.daytime = 0.4f;
  weather.UpdateSkyAndCloudHookup();
  EXPECT_EQ(cloud.hookedSky, &sky);
  EXPECT_FLOAT_EQ(cloud.hookedInterpolation, 0.4f);
  EXPECT_EQ(cloud.hookedAltitude, 0.0f);

  // Without the materials (a server's weather) nothing is made or handed.
  zrn::SkyWeather bare(kit);
  bare.Init();
  // The kit is shared with the weather above, which has stepped it already, so the count is
  // compared with this value and not with 0.
  const int steps = kit.geometrySteps;
  EXPECT_EQ(bare.UpdateCloudGeometry(ViewAt(500)), 0);
  bare.UpdateSkyAndCloudHookup();
  EXPECT_EQ(kit.geometrySteps, steps);
}

// A renderer whose textures are byte arrays with the pitches it is told.
class ArrayTextureDevice final : public SkyKitTextureDevice {
 public:
  // The expectations inside check each creation: one mip level and the same pool for the device
  // texture and the system copy.
  int32_t CreateTexture(const char* name, int32_t width, int32_t height, int32_t, int32_t mips, int32_t depth,
                        uint32_t usage, int32_t pool) override {
    names.emplace_back(name);
    usages.push_back(usage);
    EXPECT_EQ(mips, 1);
    EXPECT_EQ(pool, 16);
    const int32_t handle = next++;
    // Rows are as long as the test says, with padding after each slice. The volume below takes 80
    // x 8 x 3 + 32 x 3 = 2,016 bytes; a depth of 0 counts as one slice.
    memory[handle].assign(static_cast<size_t>(rowPitch * height * (depth > 0 ? depth : 1) + slicePadding * depth), 0);
    return handle;
  }
  void ReleaseTexture(int32_t handle) override {
    memory.erase(handle);
    released.push_back(handle);
  }
  uint8_t* Map(int32_t handle, bool volume, int64_t& row, int64_t& slice) override {
    volumes.push_back(volume);
    row = rowPitch;
    // A 2D map reports no slice pitch, so the texture has to work it out from the rows: 64 x 8 =
    // 512.
    slice = volume ? slicePitchOf3D : 0;
    ++mapped;
    return memory[handle].data();
  }
  void Unmap(int32_t) override { ++unmapped; }

  int64_t rowPitch = 64;
  int64_t slicePitchOf3D = 0;
  int64_t slicePadding = 0;
  int32_t next = 0;
  std::map<int32_t, std::vector<uint8_t>> memory;
  std::vector<std::string> names;
  std::vector<uint32_t> usages;
  std::vector<int32_t> released;
  std::vector<bool> volumes;
  int mapped = 0, unmapped = 0;
};

TEST(SkyKitTextures, ATexturesCopyIsLockedOnceAndAddressedByRowAndSlice) {
  // The device and the names stand outside the block, so they outlive the texture and can be
  // examined after it is gone.
  ArrayTextureDevice device;
  SkyKitTextureNames names;
  {
    SkyKitTexture texture(device, names);
    EXPECT_FALSE(texture.Lock()) << "no system copy yet";
    ASSERT_TRUE(texture.Create("clouds", 16, 8, 1, kSkyKitCloudTextureFormat));
    ASSERT_TRUE(texture.CreateSystemCopy("clouds", 16, 8, 1, kSkyKitCloudTextureFormat));
    // The number in the name runs on from the device texture to its copy.
    EXPECT_EQ(device.names, (std::vector<std::string>{"SkyKitGpu_0(clouds)", "SkyKitSys_1(clouds)"}));
    EXPECT_EQ(device.usages, (std::vector<uint32_t>{SkyKitTexture::kDeviceUsage, SkyKitTexture::kSystemUsage}));
    {
      // The lock lasts as long as this object. Leaving the inner block unmaps the copy once and
      // clears the data pointer.
      SkyKitLockedTexture locked(texture);
      ASSERT_TRUE(locked.Valid());
      EXPECT_FALSE(texture.Lock()) << "already locked";
      EXPECT_FALSE(device.volumes.back()) << "depth 1 maps as a 2D texture";
      EXPECT_EQ(texture.SlicePitch(), 64 * 8);
      // A row of 16 texels of 4 bytes is exactly the pitch of 64, so the rows have no gaps.
      EXPECT_TRUE(locked.TightlyPacked(4));
      // Texel 17 is the second one of the second row: one pitch of 64 plus one texel of 4. The
      // texture ends at 16 x 8 = 128, so index 128 gives null.
      EXPECT_EQ(locked.Texel(17, 4) - texture.Data(), 64 + 4);
      EXPECT_EQ(locked.Texel(16 * 8, 4), nullptr) << "beyond the texture";
    }
    EXPECT_FALSE(texture.Locked());
    EXPECT_EQ(texture.Data(), nullptr);
    EXPECT_EQ(device.unmapped, 1);

    // A new copy replaces the old one; a volume maps in 3D with its own
    // slice pitch, so the first texel of the second slice is one slice on.
    device.rowPitch = 80;
    device.slicePitchOf3D = 80 * 8 + 32;
    device.slicePadding = 32;
    ASSERT_TRUE(texture.CreateSystemCopy("volume", 16, 8, 3, kSkyKitCloudTextureFormat));
    // Handle 1 is the old system copy; the device texture, handle 0, stays.
    EXPECT_EQ(device.released, std::vector<int32_t>{1});
    // Declared after the texture, so it is destroyed first and unlocks a texture that still
    // exists.
    SkyKitLockedTexture locked(texture);
    ASSERT_TRUE(locked.Valid());
    EXPECT_TRUE(device.volumes.back());
    // Index 128 starts the second slice, 80 x 8 + 32 = 672 bytes on. From the rows alone it would
    // be 640, inside the first slice's padding.
    EXPECT_EQ(locked.Texel(16 * 8, 4) - texture.Data(), 80 * 8 + 32);
    EXPECT_FALSE(locked.TightlyPacked(4));
  }
  EXPECT_EQ(device.memory.size(), 0u) << "the texture and its copy are released with it";
}

}  // namespace
