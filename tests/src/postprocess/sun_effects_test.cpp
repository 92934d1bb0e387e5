// The shared sun mask and the effects that read it, on the fake material
// renderer with a renderer on the recording device for the cached targets:
// one mask per frame for the god rays and the rain, given back by its last
// user; the sun's position and strength that allow a draw; the mask's
// material kept while the same resource is named; the effects' activity;
// and the rain's drops, density and divergence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/camera.h"
#include "src/base_world/render_list.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/glow_effect.h"
#include "src/postprocess/god_rays_effect.h"
#include "src/postprocess/rain_effect.h"
#include "src/postprocess/rain_ripples.h"
#include "src/render/pipeline/render_view.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine.h"
#include "tests/src/postprocess/post_process_fixture.h"
#include "tests/src/render/recording_device.h"

namespace zrn {
namespace {

// A 1920 x 1080 output, the manager in an engine so that effects find it,
// and a view whose camera looks down +z with the sun ahead.
class SunFixture : public test::PostProcessFixture {
 protected:
  // The order matters: the device is attached before the renderer becomes current, and the manager
  // joins the engine before an effect is asked for. The fake renderer and the view get the same
  // size, because targets and constants are derived from both.
  SunFixture() {
    renderer_.width = 1920;
    renderer_.height = 1080;
    device_ = std::make_unique<IRenderer>();
    device_->AttachDevice(handles_.AsDevice(), handles_.AsContext(), handles_.AsFactory());
    SetCurrentRenderer(device_.get());
    engine_.AddModule(&manager_);
    for (const char* name : {"SunMaskEffect", "GodRaysEffect", "RainEffect"})
      system_.FindClass(name)->CreateShaders();
    // This is the direction the light travels, not the way to the sun. Light moving along -z comes
    // towards a camera that looks down +z, so the sun stands in front of it.
    renderView_.lighting.sunDirection[0] = 0;
    renderView_.lighting.sunDirection[1] = 0;
    renderView_.lighting.sunDirection[2] = -1;
    camera_.farPlane = 1000;
    view_.view = &renderView_;
    view_.camera = &camera_;
    view_.width = 1920;
    view_.height = 1080;
  }
  // The effects are dropped first, while the engine module and the device that their targets came
  // from are still in place. The current renderer is cleared before the device object is
  // destroyed, so the global pointer never dangles.
  ~SunFixture() override {
    refs_.clear();
    engine_.RemoveModule(&manager_);
    SetCurrentRenderer(nullptr);
    device_.reset();
    SetImmediateReleaseForTest(true);
    ForgetSampleCounts();
  }

  // The cast is unchecked, so the type must be the class of the named effect. The result stays
  // valid until teardown: refs_ may move its references when it grows, but not the effects they
  // point to.
  template <typename EffectType>
  EffectType& Effect(const char* name) {
    refs_.push_back(manager_.GetEffect(name));
    return static_cast<EffectType&>(*refs_.back());
  }
  // A second effect of a class, beside the manager's one of that name.
  template <typename EffectType>
  EffectType& Another() {
    // A new effect is built directly and handed to a reference at once, so it is released with the
    // others in teardown.
    refs_.push_back(EffectRef(new EffectType()));
    return static_cast<EffectType&>(*refs_.back());
  }
  Material& MaskMaterial() { return Make("SunMaskEffect"); }
  // Sets the two rows that decide whether the god rays are active, the named mask material and the
  // intensity. The default of 0.8 lies well above the limit of 0.05.
  Material& GodRays(const Material& mask, float intensity = 0.8f) {
    return Make("GodRaysEffect", [&](Material& m) {
      m.SetParamResource(MatGodRays::kSunMaskMat, mask.GetName());
      m.SetParamFloat(MatGodRays::kIntensity, intensity);
    });
  }

  render_test::RecordingDeviceHandles handles_;
  std::unique_ptr<IRenderer> device_;
  Engine engine_{nullptr, "", 1 << 16};
  RenderView renderView_;
  CameraParams camera_;
  PostProcessView view_;
  // Keeps every effect a test has asked for alive until the destructor clears it.
  std::vector<EffectRef> refs_;
};

// The mask counts its users: each effect adds itself when it asks for the mask and leaves in
// AfterRender. The god rays are created first here, because the later effects can only join a mask
// that already exists.
TEST_F(SunFixture, TwoGodRaysAndARainShareOneMaskDrawnOnceAndGivenBackByTheLast) {
  auto& first = Effect<GodRaysEffect>("GodRaysEffect");
  auto& second = Another<GodRaysEffect>();
  auto& rain = Effect<RainEffect>("RainEffect");
  ASSERT_NE(first.SunMask(), nullptr);
  EXPECT_EQ(second.SunMask(), first.SunMask());
  EXPECT_EQ(rain.SunMask(), first.SunMask());
  SunMaskRT& mask = *first.SunMask();
  Material& maskMaterial = MaskMaterial();
  // The material is set on the shared mask itself, so it holds for the three effects at once.
  mask.SetMaterial(maskMaterial.GetName());
  ASSERT_EQ(mask.MaskMaterial(), &maskMaterial);

  // The second round shows that the release at the end of a frame resets the mask. If a flag or a
  // count were left over, it would not be drawn again or would never be given back.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    for (PostProcessEffectWithSunMask* effect :
         std::vector<PostProcessEffectWithSunMask*>{&first, &second, &rain})
      effect->RenderSunMask(0, view_);
    // The first effect asks twice in one frame. Counted again it would make four users, and as
    // three effects leave only three times, the target would never return to the cache.
    first.RenderSunMask(0, view_);
    EXPECT_EQ(mask.DrawCount(), static_cast<uint32_t>(frame + 1)) << "once per frame";
    EXPECT_EQ(mask.Users(), 3) << "a second ask of one effect counts no user";
    RenderTarget* const target = mask.GetTexture(1920, 1080);
    ASSERT_NE(target, nullptr);
    // The mask is a quarter as wide as the output, 1920 / 4.
    EXPECT_EQ(target->Width(), 480u);
    // The users go from three to one here, so the target must still be there for the rain.
    first.AfterRender(0, view_, 0, nullptr, nullptr, nullptr);
    second.AfterRender(0, view_, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(mask.GetTexture(1920, 1080), target) << "the rain still uses it";
    rain.AfterRender(0, view_, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(mask.GetTexture(1920, 1080), nullptr) << "back in the cache";
    // The effect's own flag has to fall as well, or its next ask would be taken for a repeated one
    // and not counted.
    EXPECT_FALSE(rain.SunMaskUsed());
  }
}

// Same classes, opposite order: the rain finds no mask to join and makes its own, and the god rays
// created later do not take its place.
TEST_F(SunFixture, AnEffectMadeBeforeTheFirstGodRaysHasAMaskOfItsOwn) {
  auto& rain = Effect<RainEffect>("RainEffect");
  auto& rays = Effect<GodRaysEffect>("GodRaysEffect");
  ASSERT_NE(rain.SunMask(), nullptr);
  EXPECT_NE(rain.SunMask(), rays.SunMask());
}

// A use may be counted only when there is a target to give back. The three steps are no material,
// no renderer, and a full frame that must still end with nothing held.
TEST_F(SunFixture, WithoutAMaterialOrATargetTheMaskCountsNoUse) {
  auto& rays = Effect<GodRaysEffect>("GodRaysEffect");
  rays.RenderSunMask(0, view_);
  EXPECT_FALSE(rays.SunMaskUsed());
  EXPECT_EQ(rays.SunMask()->Users(), 0);
  // A device that gives no target: the use is taken back, so the next
  // frame's target still goes back to the cache after its users.
  rays.SunMask()->SetMaterial(MaskMaterial().GetName());
  // Without a current renderer no target can be acquired, although the material is now in place.
  SetCurrentRenderer(nullptr);
  rays.RenderSunMask(0, view_);
  EXPECT_FALSE(rays.SunMaskUsed());
  EXPECT_EQ(rays.SunMask()->Users(), 0);
  SetCurrentRenderer(device_.get());
  rays.RenderSunMask(0, view_);
  rays.AfterRender(0, view_, 0, nullptr, nullptr, nullptr);
  // This is where a use left over from the failed frame would show: the count would stop at one
  // and the target would stay held.
  EXPECT_EQ(rays.SunMask()->Held(), nullptr);
}

// SetMaterial may be called every frame with the same name, so it compares names before it touches
// the material.
TEST_F(SunFixture, TheSameResourceEveryFrameKeepsTheAcquiredMaterial) {
  auto& rays = Effect<GodRaysEffect>("GodRaysEffect");
  Material& maskMaterial = MaskMaterial();
  SunMaskRT& mask = *rays.SunMask();
  mask.SetMaterial(maskMaterial.GetName());
  // Taken after the first SetMaterial, so the number already includes the mask's own use.
  const int32_t uses = maskMaterial.UseCount();
  for (int frame = 0; frame < 3; ++frame)
    mask.SetMaterial(ResourceName::FromName(maskMaterial.NameText()));
  EXPECT_EQ(mask.MaskMaterial(), &maskMaterial);
  EXPECT_EQ(maskMaterial.UseCount(), uses) << "no release and acquire again";
  // A name the material system cannot make keeps the old name, no material.
  mask.SetMaterial(ResourceName::FromName("pp/missing.emat"));
  // The old material is released although no new one was found, which is why its use count falls
  // by one.
  EXPECT_EQ(mask.MaskMaterial(), nullptr);
  EXPECT_EQ(maskMaterial.UseCount(), uses - 1);
  EXPECT_EQ(mask.MaskMaterialResource().Id(), maskMaterial.GetName().Id());
}

// A light direction along z and one strength for the channels, with whether the sun may be drawn.
struct SunCase {
  float directionZ;
  float diffuse;
  bool visible;
};

class SunPosition : public SunFixture, public ::testing::WithParamInterface<SunCase> {};

// Checks the decision twice, once in ProjectSun and once by the draws of a whole god-rays frame,
// so that the two cannot drift apart.
TEST_P(SunPosition, BehindTheCameraOrTooFaintNothingIsDrawn) {
  const SunCase& c = GetParam();
  renderView_.lighting.sunDirection[2] = c.directionZ;
  // All channels get the same value, so it makes no difference here how they are combined into one
  // strength.
  for (float& channel : renderView_.lighting.sunDiffuse) channel = c.diffuse;
  SunView sun;
  ASSERT_TRUE(ReadSunView(view_, sun));
  const SunScreen screen = ProjectSun(sun);
  EXPECT_EQ(screen.visible, c.visible);

  auto& rays = Effect<GodRaysEffect>("GodRaysEffect");
  Material& maskMaterial = MaskMaterial();
  Material& material = GodRays(maskMaterial);
  rays.SunMask()->SetMaterial(maskMaterial.GetName());
  rays.RenderSunMask(0, view_);
  // The mask's own draws are dropped, so what is left afterwards comes from Render alone.
  renderer_.passDraws.clear();
  rays.Render(0, 0, view_, 0, nullptr, nullptr, &material);
  EXPECT_EQ(renderer_.passDraws.empty(), !c.visible);
  // The use of the mask is given back even when the sun was not visible and nothing was drawn.
  rays.AfterRender(0, view_, 0, nullptr, nullptr, &material);
}

// A strength of exactly 0.01 is too faint and 0.011 is enough, so the limit itself is excluded.
INSTANTIATE_TEST_SUITE_P(Cases, SunPosition,
                         ::testing::Values(SunCase{-1, 1, true}, SunCase{1, 1, false},
                                           SunCase{-1, 0.01f, false}, SunCase{-1, 0.011f, true}));

// A sun straight ahead projects to the middle, u = v = 0.5.
TEST(SunProjection, TheSunAheadLiesAtTheScreensCentre) {
  SunView sun;
  sun.direction = {0, 0, -1};
  sun.intensity = 1;
  const SunScreen screen = ProjectSun(sun);
  ASSERT_TRUE(screen.visible);
  EXPECT_FLOAT_EQ(screen.u, 0.5f);
  EXPECT_FLOAT_EQ(screen.v, 0.5f);
  // Light that also falls downwards comes from a sun above the view axis. As v grows down the
  // screen, a higher sun has the smaller v.
  sun.direction = {0, -1, -1};
  EXPECT_LT(ProjectSun(sun).v, 0.5f) << "a higher sun lies higher on the screen";
}

// The value goes to the intensity for the god rays and to the density for the rain. The named flag
// says whether the material's own row names a mask.
struct ActivityCase {
  const char* effect;
  float value;
  bool named;
  bool active;
};

class SunEffectActivity : public SunFixture, public ::testing::WithParamInterface<ActivityCase> {};

// IsActive has a side effect here: an effect that turns out inactive gives its use of the shared
// mask back at once, since it is not going to draw with it.
TEST_P(SunEffectActivity, FollowsTheThresholdAndGivesAHeldUseBack) {
  const ActivityCase& c = GetParam();
  const bool rays = std::string(c.effect) == "GodRaysEffect";
  // The comma expression stores the reference first and then takes the pointer from it, so the
  // effect is kept alive by refs_ during the test.
  auto& effect = *static_cast<PostProcessEffectWithSunMask*>(
      (refs_.push_back(manager_.GetEffect(c.effect)), refs_.back().get()));
  Material& maskMaterial = MaskMaterial();
  Material& material = Make(c.effect, [&](Material& m) {
    const uint32_t sunMaskRow =
        rays ? uint32_t{MatGodRays::kSunMaskMat} : uint32_t{MatRain::kSunMaskMat};
    if (c.named) m.SetParamResource(sunMaskRow, maskMaterial.GetName());
    m.SetParamFloat(rays ? uint32_t{MatGodRays::kIntensity} : uint32_t{MatRain::kRainDensity},
                    c.value);
  });
  effect.SunMask()->SetMaterial(maskMaterial.GetName());
  effect.RenderSunMask(0, view_);
  // The use must be held before IsActive is called. Otherwise the flag would be false from the
  // start and the inactive cases would prove nothing.
  ASSERT_TRUE(effect.SunMaskUsed());
  EXPECT_EQ(effect.IsActive(0, nullptr, nullptr, &material), c.active);
  EXPECT_EQ(effect.SunMaskUsed(), c.active);
  effect.AfterRender(0, view_, 0, nullptr, nullptr, &material);
}

// The god rays include their limit of 0.05, while the rain excludes it and starts just above. The
// third case has ample intensity but no named mask, and that alone turns it off.
INSTANTIATE_TEST_SUITE_P(Cases, SunEffectActivity,
                         ::testing::Values(ActivityCase{"GodRaysEffect", 0.049f, true, false},
                                           ActivityCase{"GodRaysEffect", 0.05f, true, true},
                                           ActivityCase{"GodRaysEffect", 0.8f, false, false},
                                           ActivityCase{"RainEffect", 0.05f, true, false},
                                           ActivityCase{"RainEffect", 0.051f, true, true}));

// The item is missing first for want of a material and then because of the list mode. Once both
// conditions hold, exactly one item is added.
TEST_F(SunFixture, TheMasksItemComesBeforeTheEffectsOnceTheMaskHasAMaterial) {
  auto& rays = Effect<GodRaysEffect>("GodRaysEffect");
  RenderList list(6);
  rays.CollectRenderItems(&list, 4, true);
  EXPECT_TRUE(list.Pass(4).items.empty()) << "no material yet";
  Material& maskMaterial = MaskMaterial();
  rays.SunMask()->SetMaterial(maskMaterial.GetName());
  rays.SetListMode(kListWithoutPostProcessItems);
  rays.CollectRenderItems(&list, 4, true);
  EXPECT_TRUE(list.Pass(4).items.empty()) << "list mode 4";
  rays.SetListMode(0);
  rays.CollectRenderItems(&list, 4, true);
  ASSERT_EQ(list.Pass(4).items.size(), 1u);
  const RenderItem& item = *list.Pass(4).items[0];
  EXPECT_EQ(item.value, 0x30000000u);
  EXPECT_EQ(item.state[0], 2);
  EXPECT_EQ(item.binding->material, &maskMaterial);

  // Drawing the item renders the mask, except in a list mode above 6.
  const auto& maskClass = static_cast<const MatSunMask&>(*maskMaterial.GetClass());
  // Drawing the collected item is what renders the mask and counts the use. Mode 7 leaves the
  // effect unused, and 6 is the last mode that draws.
  maskClass.DrawItem(0, view_, item, 7);
  EXPECT_FALSE(rays.SunMaskUsed());
  maskClass.DrawItem(0, view_, item, 6);
  EXPECT_TRUE(rays.SunMaskUsed());
  rays.AfterRender(0, view_, 0, nullptr, nullptr, nullptr);
}

TEST_F(SunFixture, TheSunMaskMaterialDrawsInPassThreeWithTheBlackMaskTexture) {
  Material& maskMaterial = MaskMaterial();
  EXPECT_EQ(maskMaterial.SortGroup(), 3);
  // The mask is checked for bits outside 0xfe91, so the material may use fewer passes than these
  // but no others.
  EXPECT_EQ(maskMaterial.PassMask() & ~0xfe91u, 0u);
  EXPECT_EQ(maskMaterial.GetFlags() & (1u << 21), 0u);
  const TextureEntry* const entry =
      maskMaterial.GetParamTexture(MatSunMask::RowsOf().sunMask, nullptr, nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->texture, system_.VariableTexture(kMvBlackTexture));
}

// The burn ramp is stored as slope and offset. With start 0.8 and end 0.4 the slope is 1 / 0.4 =
// 2.5 and the offset -0.4 x 2.5 = -1, so 0.6, halfway between them, gives 1.5 - 1 = 0.5.
TEST_F(SunFixture, TheGodRaysConstantsCarryTheSunTheRampAndTheSunsColour) {
  Material& maskMaterial = MaskMaterial();
  Material& material = Make("GodRaysEffect", [&](Material& m) {
    m.SetParamResource(MatGodRays::kSunMaskMat, maskMaterial.GetName());
    m.SetParamFloat(MatGodRays::kOverBurnStart, 0.8f);
    m.SetParamFloat(MatGodRays::kOverBurnEnd, 0.4f);
    m.SetParamFloat(MatGodRays::kOverBurnIntensity, 0.5f);
    m.SetParamFloat(MatGodRays::kSunVisible, 0.25f);
  });
  SunScreen sun;
  sun.u = 0.25f;
  sun.v = 0.75f;
  const std::array<float, 16> c = GodRaysPixelConstants(sun, 1080, material, {0.1f, 0.2f, 0.3f});
  EXPECT_FLOAT_EQ(c[0], 0.25f);
  EXPECT_FLOAT_EQ(c[1], 0.75f);
  EXPECT_FLOAT_EQ(c[2], 4.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f / 1080);
  EXPECT_FLOAT_EQ(c[8], 0.5f);
  // x maps to (x - end) / (start - end).
  EXPECT_FLOAT_EQ(c[9] * 0.6f + c[10], 0.5f);
  EXPECT_FLOAT_EQ(c[14], 0.3f);
  EXPECT_FLOAT_EQ(c[15], 0.25f);
  Material& defaults = GodRays(maskMaterial);
  // Start and end are equal by default, so the slope is a division by zero and infinity is the
  // expected constant.
  EXPECT_TRUE(std::isinf(GodRaysPixelConstants(sun, 1080, defaults, {1, 1, 1})[9]));
  EXPECT_EQ(defaults.SortGroup(), 3);
}

// A rain density and the number of triangles it must give.
struct DensityCase {
  float density;
  uint32_t triangles;
};

class RainDrops : public ::testing::TestWithParam<DensityCase> {};

// The density scales the 16383 drops and is cut to whole drops before doubling: 0.051 x 16383 =
// 835.5, so 835 drops and 1670 triangles. Densities above 1 stop at 32766 and negative ones give
// 0, which keeps the draw inside the index buffer.
TEST_P(RainDrops, TwoTrianglesPerDropOfTheDensityAtMostAllDrops) {
  EXPECT_EQ(CloseRainTriangles(GetParam().density), GetParam().triangles);
}

INSTANTIATE_TEST_SUITE_P(Densities, RainDrops,
                         ::testing::Values(DensityCase{0.051f, 1670}, DensityCase{1, 32766},
                                           DensityCase{5, 32766}, DensityCase{-1, 0}));

// The blend is the wind speed over the speed for maximum divergence, held at 1, so 5 / 10 gives
// 0.5 and 20 / 10 gives 1. A divisor of 0 needs its own answer, as 0 / 0 would carry NaN into the
// constants.
TEST(RainDivergence, NoSpeedForMaximumDivergenceWithWindIsTheMaximum) {
  EXPECT_EQ(RainDivergenceBlend(3, 0), 1.0f);
  EXPECT_EQ(RainDivergenceBlend(0, 0), 0.0f) << "still air stays at the minimum, never NaN";
  EXPECT_FLOAT_EQ(RainDivergenceBlend(5, 10), 0.5f);
  EXPECT_EQ(RainDivergenceBlend(20, 10), 1.0f);
}

TEST_F(SunFixture, TheRainDrawsItsDropsForTheDensityOverTheSharedMask) {
  auto& rain = Effect<RainEffect>("RainEffect");
  Material& maskMaterial = MaskMaterial();
  Material& material = Make("RainEffect", [&](Material& m) {
    m.SetParamResource(MatRain::kSunMaskMat, maskMaterial.GetName());
    m.SetParamFloat(MatRain::kRainDensity, 0.051f);
  });
  rain.SunMask()->SetMaterial(maskMaterial.GetName());
  rain.RenderSunMask(0, view_);
  // Removes the draws of the mask, so the list holds those of Render.
  renderer_.passDraws.clear();
  rain.Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_FALSE(renderer_.passDraws.empty());
  // The falling drops are the last draw of the pass. Density 0.051 must reach it as the same 1670
  // triangles that CloseRainTriangles gives.
  EXPECT_EQ(renderer_.passDraws.back().primitives, 1670u);
  rain.AfterRender(0, view_, 0, nullptr, nullptr, &material);
  EXPECT_EQ(rain.Ripples().LayerTarget(0), nullptr) << "the layers went back after the pass";
}

// Four vertices for each of 16383 drops make 65532, which is as many whole drops as 16-bit indices
// can reach. Six indices per drop make 98298.
TEST_F(SunFixture, TheRainsDropsAreRandomPointsOfTheCubeWithFourCornersEach) {
  auto* const rain = static_cast<MatRain*>(system_.FindClass("RainEffect"));
  // The shared random state is set first, so the drops come out the same whichever tests ran
  // before.
  SharedRandomState() = 7;
  rain->CreateDeviceResources(nullptr);
  const auto& vertices = rain->DropVertices();
  ASSERT_EQ(vertices.size(), 65532u);
  // The corners of a drop repeat its position and differ in the corner value, from which the drop
  // can be spread into a quad.
  EXPECT_EQ(vertices[0].position[0], vertices[3].position[0]);
  EXPECT_EQ(vertices[1].position[3], 9830);
  EXPECT_EQ(vertices[3].corner[0], 32767);
  // The ends of the random range map to the ends of the signed range, symmetric about zero, and
  // -32768 is never produced.
  EXPECT_EQ(RainDropCoordinate(0), -32767);
  EXPECT_EQ(RainDropCoordinate(32767), 32767);
  const auto& indices = rain->DropIndices();
  ASSERT_EQ(indices.size(), 98298u);
  // The second drop starts at vertex 4. Its triangles 4, 5, 6 and 7, 6, 5 share the edge between 5
  // and 6.
  EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 6, indices.begin() + 12),
            (std::vector<uint16_t>{4, 5, 6, 7, 6, 5}));
  // The distant rain is a box of eight corners, and its six faces of two triangles need 36
  // indices.
  ASSERT_EQ(rain->DistantVertices().size(), 8u);
  EXPECT_EQ(rain->DistantVertices()[6][1], 32767) << "corner 6: i 1, j 1, l 0";
  EXPECT_EQ(rain->DistantVertices()[6][0], -32767);
  EXPECT_EQ(rain->DistantIndices().size(), 36u);
  rain->ReleaseResources();
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// The least a BaseWorld needs to be created. The glow uses it to keep the aperture measure of a
// camera, and the missing iterator means there are no entities to visit.
class GlowDrawWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

// Counts the draws made with one pixel shader. A null shader counts as zero, so a shader that
// failed to load cannot match draws recorded without one.
size_t DrawsWith(const std::vector<test::FakeMaterialRenderer::PassDraw>& draws,
                 const RendererShader* pixel) {
  return static_cast<size_t>(std::count_if(draws.begin(), draws.end(), [&](const auto& draw) {
    return pixel != nullptr && draw.pixel == pixel;
  }));
}

TEST_F(SunFixture, TheGlowMeasuresWithSevenQueryDrawsBloomsAndComposesWithItsToneMapping) {
  system_.FindClass("GlowEffect")->CreateShaders();
  auto& glow = Effect<GlowEffect>("GlowEffect");
  const auto& shaders = static_cast<const MatGlow&>(*system_.FindClass("GlowEffect"));
  // Runs the same frame with bloom and without. The measuring and the tone mapping must not depend
  // on it, while the two filter draws have to disappear at intensity 0.
  for (const float bloomIntensity : {1.0f, 0.0f}) {
    SCOPED_TRACE(bloomIntensity);
    Material& material = Make("GlowEffect", [&](Material& m) {
      m.SetParamInt(MatGlow::kToneMapping, 2);
      m.SetParamFloat(MatGlow::kBloomIntensity, bloomIntensity);
    });
    // A new world for each round has no measure yet, so both rounds go through its creation.
    GlowDrawWorld world;
    renderer_.passDraws.clear();
    glow.Render(0, 0, view_, 0, &world, nullptr, &material);
    EXPECT_NE(world.GetCameraApertureMeasure(0), nullptr) << "made on the first HDR frame";
    EXPECT_EQ(DrawsWith(renderer_.passDraws, shaders.Shader(MatGlow::kHistogram)), 7u);
    EXPECT_EQ(DrawsWith(renderer_.passDraws, shaders.Shader(MatGlow::kFilmic)), 1u);
    // The two variants of the filter are added together, so the check holds whichever of them a
    // draw picks.
    EXPECT_EQ(DrawsWith(renderer_.passDraws, shaders.FilterShader(15, false)) +
                  DrawsWith(renderer_.passDraws, shaders.FilterShader(15, true)),
              bloomIntensity > 0 ? 2u : 0u);
    ASSERT_FALSE(renderer_.passDraws.empty());
    // Tone mapping has to come last, since it composes the finished picture from what the earlier
    // draws made.
    EXPECT_EQ(renderer_.passDraws.back().pixel, shaders.Shader(MatGlow::kFilmic));
  }
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// The offset adds up over the frames from two parts, the rain's own fall and the part of the
// camera's move that lies along it.
TEST_F(SunFixture, ACameraMovingAlongTheFallShiftsTheDistantRainByItsMoveTimesTheWind) {
  auto& rain = Effect<RainEffect>("RainEffect");
  // The first frame's move is the camera's position.
  rain.AdvanceFall(24, 1, 0, {0, -1, 0}, {0, -2, 0}, 3);
  // No time has passed, so the fall adds nothing. The camera moved from the origin to y = -2,
  // which is 2 along the fall, times the wind of 3.
  EXPECT_FLOAT_EQ(rain.FallOffset(), 6.0f);
  // The camera also moves 5 sideways, which is at right angles to the fall and must not change the
  // offset.
  rain.AdvanceFall(24, 1.5f, 0.1f, {0, -1, 0}, {5, -3, 0}, 3);
  // 24 x 1.5 x 0.1 for the fall, then 1 m along it times the wind.
  EXPECT_FLOAT_EQ(rain.FallOffset(), 6.0f + 3.6f + 3.0f);
  // The eye position is stored whole, including the sideways part, so that the next frame measures
  // its move from here.
  EXPECT_FLOAT_EQ(rain.PreviousEyePos().x, 5.0f);
}

}  // namespace
}  // namespace zrn
