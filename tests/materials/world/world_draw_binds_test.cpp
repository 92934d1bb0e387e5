// What a generic world class binds as it draws: the view and pass
// constants, the fog rows once per blend state, the depth, blend and shadow
// texture of each pass, the object transforms of each instance batch, the
// scissor rectangle, the light rows and the shaders of each pass.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "materials/world/geometry_preparation.h"
#include "materials/world/mat_object_classes.h"
#include "src/base_world/light.h"
#include "src/render/pipeline/render_view.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace {

using Write = test::FakeMaterialRenderer::ConstantWrite;

// Stage numbers, used as the first field of a recorded constant write and as the first key of
// renderer_.constants. A write reads as stage, slot, rows of four floats: {kVertex, 4, 1024} is
// vertex slot 4 filled with 1024 rows, which is 256 matrices of four rows each.
constexpr uint32_t kPixel = 0;
constexpr uint32_t kVertex = 1;

// Answers the same for every item and ignores the geometry, so the tests can pass a default
// MaterialGeometry and still reach the draw calls.
WorldDrawKind DrawEveryItemIndexed(MaterialClass&, int32_t, int32_t, const MaterialGeometry&,
                                   const MaterialDrawObject*, int32_t, const Material*) {
  return WorldDrawKind::kIndexed;
}

// The parameter rows of the generic class, through which the tests set blendMode and alphaTest on
// a material.
const MatGeneric::Rows& Generic() {
  return MatGeneric::GenericRows();
}

// An object with a transform and, with flag 0x80, a scissor rectangle.
class BoundObject final : public MaterialDrawObject {
 public:
  // The transform is filled with 100 to 115. A transform slot that starts with 100 therefore holds
  // the object's own matrix and not an instance batch, whose first values in these tests are 0,
  // 4096 or 8192.
  BoundObject(uint32_t flags, std::array<float, 4> rect) : flags_(flags), rect_(rect) {
    for (size_t i = 0; i < transform_.size(); ++i) transform_[i] = 100.0f + static_cast<float>(i);
  }
  uint32_t DrawFlags() const override { return flags_; }
  const float* Transform() const override { return transform_.data(); }
  // Left, top, width and height, not two corners: {10.5, 20, 100, 50} reaches the renderer as the
  // edges 10, 20, 110, 70.
  std::array<float, 4> ScissorRect() const override { return rect_; }

 private:
  uint32_t flags_;
  std::array<float, 4> rect_;
  std::array<float, 16> transform_{};
};

class WorldDrawBinds : public test::BuiltInClassesTest {
 protected:
  // Brings each test to the same start: a preparation that lets every item draw, a view with known
  // numbers and a freshly reset class. The first test compares the whole list of constant writes,
  // so nothing done here may leave one behind.
  WorldDrawBinds() {
    InstallGeometryPreparation(&DrawEveryItemIndexed);
    shadow_ = renderer_.CreateTexture("shadow", 4, 4, 87, 0, 1);
    // The view gets a bare pointer. The reference is held by shadow_, which is declared before
    // view_ and so is destroyed after it.
    view_.shadowTexture = shadow_.Get();
    view_.width = 800;
    view_.height = 400;
    view_.lighting.passValue = 0.75f;
    view_.lighting.lightScale = 2.0f;
    view_.worldFloats[0] = 1;
    view_.worldFloats[1] = 2;
    view_.worldFloats[2] = 3;
    Basic().ResetRenderState(0);
    // Only the draws of the test itself may show up in the batch sizes it compares.
    renderer_.instanceCounts.clear();
  }
  // The installed preparation is global and would otherwise stay in force for later tests. This
  // runs before the base fixture's destructor.
  ~WorldDrawBinds() override { InstallGeometryPreparation(nullptr); }

  // The result of the lookup is dereferenced and downcast without a check, so the fixture must
  // have registered MatBasic as a MatGeneric.
  MatGeneric& Basic() { return static_cast<MatGeneric&>(*system_.FindClass("MatBasic")); }
  // Counts the writes that match in stage, slot and row count. A fill of the same slot with
  // another number of rows is not counted.
  size_t Writes(const Write& write) const {
    size_t count = 0;
    for (const Write& w : renderer_.constantWrites) count += w == write ? 1 : 0;
    return count;
  }
  // What the slot holds after its last write. Looking up a slot that was never written adds an
  // empty vector, so front() and back() need a write to have happened first.
  const std::vector<float>& Slot(uint32_t stage, uint32_t slot) {
    return renderer_.constants[{stage, slot}];
  }
  // Copies one row of four floats, so row 2 is floats 8 to 11. If the slot is too short, the
  // expectation fails and the result is empty. Callers that index into the row check its size
  // first where a missing fill is possible.
  std::vector<float> Row(uint32_t stage, uint32_t slot, uint32_t row) {
    const std::vector<float>& rows = renderer_.constants[{stage, slot}];
    EXPECT_GE(rows.size(), row * 4 + 4u) << "slot " << slot;
    if (rows.size() < row * 4 + 4u) return {};
    return std::vector<float>(rows.begin() + row * 4, rows.begin() + row * 4 + 4);
  }

  TextureRef shadow_;
  RenderView view_;
  const MaterialGeometry geometry_;
};

// Follows one item through the calls in drawing order: BeginPass, PrepareMaterialItem,
// DrawInstances. The write list is compared as a whole, so an extra, missing or reordered bind
// fails the test.
TEST_F(WorldDrawBinds, AColourPassDrawBindsViewMaterialObjectAndEveryInstanceBatch) {
  Material& material = Make(
      "MatBasic", [](Material& m) { m.SetParamInt(Generic().blendMode, kBlendPremultiplied); });
  // The flag makes the material read the view's shadow texture at pixel slot 15, which is checked
  // further down.
  material.SetFlags(material.GetFlags() | kGenericShadowFlag);
  // Each float holds its own index, so the first value of a batch tells where it starts. The 600
  // instances split into 256, 256 and 88; the last batch takes 88 * 4 = 352 rows and starts with
  // 512 * 16 = 8192.
  std::vector<float> transforms(600 * 16);
  for (size_t i = 0; i < transforms.size(); ++i) transforms[i] = static_cast<float>(i);
  const BoundObject object(0x80, {10.5f, 20.0f, 100.0f, 50.0f});

  MatGeneric& basic = Basic();
  basic.BeginPass(0, &view_, 4);
  basic.PrepareMaterialItem(0, 4, &object, material, geometry_);
  EXPECT_EQ(renderer_.RenderState(0, 17), 1u) << "the object's scissor is on while it draws";
  basic.DrawInstances(0, geometry_, transforms.data(), 600);

  EXPECT_EQ(renderer_.constantWrites, (std::vector<Write>{{kVertex, 0, 12},
                                                          {kPixel, 3, 5},
                                                          {kVertex, 1, 4},
                                                          {kPixel, 0, 9},
                                                          {kVertex, 4, 1024},
                                                          {kVertex, 4, 1024},
                                                          {kVertex, 4, 352}}))
      << "view, pass, fog, the material, then one transform buffer per batch of at most 256";
  EXPECT_EQ(renderer_.instanceCounts, (std::vector<uint32_t>{256, 256, 88}));
  EXPECT_EQ(Slot(kVertex, 4).front(), 512.0f * 16) << "the last batch starts at instance 512";
  EXPECT_EQ(Slot(kVertex, 4).back(), 600.0f * 16 - 1);

  // Row 2 holds the size of one texel and of half a texel. For 800 by 400 that is 0.00125, 0.0025,
  // 0.000625 and 0.00125.
  EXPECT_EQ(Row(kPixel, 3, 2),
            (std::vector<float>{1 / 800.0f, 1 / 400.0f, 0.5f / 800, 0.5f / 400}));
  EXPECT_EQ(Row(kPixel, 3, 3), std::vector<float>(4, 0.75f));
  EXPECT_EQ(Row(kPixel, 3, 4), (std::vector<float>{1, 2, 3, 0}));
  // The test renderer reports a state as a base number plus the enum value: 400 for blend, 500 for
  // depth, 100 for the address mode. Filters are 300 for point and 301 for linear.
  EXPECT_EQ(renderer_.blendState, 400u + static_cast<uint32_t>(BlendPreset::kPremultiplied));
  EXPECT_EQ(renderer_.depthState, 500u + static_cast<uint32_t>(DepthMode::kTestWrite));
  EXPECT_EQ(renderer_.pixelTextures[15], shadow_.Get()) << "a shadowed material reads the view's";
  EXPECT_EQ(renderer_.filters[15], 300u) << "point";
  EXPECT_EQ(renderer_.addresses[15], 100u + static_cast<uint32_t>(AddressMode::kClamp));
  const auto& terrain = renderer_.vertexTextures[3];
  EXPECT_EQ(terrain.texture, system_.VariableTexture(kMvTerrainShadowMap));
  EXPECT_EQ(terrain.filter, 301u) << "linear";
  EXPECT_EQ(terrain.address, 100u + static_cast<uint32_t>(AddressMode::kBorderBlack));
  EXPECT_EQ(renderer_.unboundStreams, (std::vector<uint32_t>{1, 1}))
      << "the instance stream is cleared at the pass and at the item";
  // The rectangle arrives as left, top, right, bottom in whole pixels with the fraction dropped:
  // 10.5 becomes 10, and 10.5 + 100 = 110.5 becomes 110.
  EXPECT_EQ(renderer_.scissor, (std::vector<int32_t>{10, 20, 110, 70}));
  EXPECT_EQ(renderer_.RenderState(0, 17), 0u) << "the last batch turns the scissor off";

  renderer_.constantWrites.clear();
  // The object's transform was not among the writes above: preparing the item does not bind it.
  // BindObject does, with one matrix of four rows in the same vertex slot 4 that the batches use.
  basic.BindObject(0, &object);
  EXPECT_EQ(renderer_.constantWrites, (std::vector<Write>{{kVertex, 4, 4}}));
  EXPECT_EQ(Slot(kVertex, 4).front(), 100.0f) << "the object's own transform";
}

// A skinned class does not gather instances into one buffer. Three instances give three writes of
// four rows and three draws, where MatBasic would write one buffer of twelve rows.
TEST_F(WorldDrawBinds, SkinnedInstancesBindOneTransformPerDraw) {
  Material& material = Make("MatBasicSkinned");
  std::vector<float> transforms(3 * 16);
  for (size_t i = 0; i < transforms.size(); ++i) transforms[i] = static_cast<float>(i);
  auto& skinned = static_cast<MatGeneric&>(*system_.FindClass("MatBasicSkinned"));
  skinned.PrepareMaterialItem(0, 4, nullptr, material, geometry_);
  // Drops the writes of the preparation, so that the list holds only the transforms.
  renderer_.constantWrites.clear();
  skinned.DrawInstances(0, geometry_, transforms.data(), 3);
  EXPECT_EQ(renderer_.constantWrites, std::vector<Write>(3, Write{kVertex, 4, 4}));
  // Each draw overwrites the slot, so it ends with the third matrix, whose first float is 2 * 16 =
  // 32.
  EXPECT_EQ(Slot(kVertex, 4).front(), 32.0f) << "the third instance's";
  EXPECT_EQ(renderer_.draws, 3);
}

TEST_F(WorldDrawBinds, EachPassBindsItsDepthBlendAndShadowTexture) {
  Material& opaque = Make("MatBasic");
  // Needed for the culling checks after the loop, not for the table.
  opaque.SetFlags(opaque.GetFlags() | kMatSingleSided);
  Material& added =
      Make("MatBasic", [](Material& m) { m.SetParamInt(Generic().blendMode, kBlendAdd); });
  // Lies outside the 400s and 500s the renderer reports for blend and depth, so a pass that sets
  // neither state can be told from one that sets the first value of an enum.
  constexpr uint32_t kUntouched = 999;
  const auto depth = [](DepthMode mode) { return 500u + static_cast<uint32_t>(mode); };
  const auto blend = [](BlendPreset preset) { return 400u + static_cast<uint32_t>(preset); };
  Texture* const transparent = system_.VariableTexture(kMvDefTranspShadowTex);
  // The same opaque material gets a different setup in each pass: it tests for equal depth in pass
  // 5 and is added in pass 6, although its own blend mode is off. The additive material cannot use
  // the equal test in pass 5 and gets the plain one. Pass 7 sets nothing.
  const struct {
    Material* material;
    int32_t pass;
    uint32_t depth, blend;
    Texture* slot15;
  } cases[] = {
      {&opaque, 1, depth(DepthMode::kTestWrite), blend(BlendPreset::kOff), nullptr},
      {&opaque, 3, depth(DepthMode::kTestWrite), blend(BlendPreset::kOff), nullptr},
      {&opaque, 8, depth(DepthMode::kTestWrite), blend(BlendPreset::kOff), nullptr},
      {&opaque, 5, depth(DepthMode::kEqual), blend(BlendPreset::kOff), transparent},
      {&added, 5, depth(DepthMode::kTest), blend(BlendPreset::kAdd), transparent},
      {&opaque, 6, depth(DepthMode::kTest), blend(BlendPreset::kAdd), shadow_.Get()},
      {&opaque, 7, kUntouched, kUntouched, nullptr},
  };
  for (const auto& c : cases) {
    renderer_.depthState = kUntouched;
    renderer_.blendState = kUntouched;
    // Without this, a pass that binds no shadow texture would still show the one of the case
    // before.
    renderer_.pixelTextures.clear();
    Basic().BeginPass(0, &view_, c.pass);
    EXPECT_EQ(Basic().BindMaterial(0, c.pass, *c.material, nullptr), 1);
    EXPECT_EQ(renderer_.depthState, c.depth) << "pass " << c.pass;
    EXPECT_EQ(renderer_.blendState, c.blend) << "pass " << c.pass;
    const auto slot = renderer_.pixelTextures.find(15);
    EXPECT_EQ(slot != renderer_.pixelTextures.end() ? slot->second : nullptr, c.slot15)
        << "pass " << c.pass;
  }
  // If the variable had no texture, the pass 5 cases would compare null with null and prove
  // nothing.
  EXPECT_NE(transparent, nullptr);
  // Reads the culling that the loop left behind, so the last cases of the table must use the
  // single-sided material. Binding that same material for pass 3 then turns culling off, which
  // shows that the pass overrides the flag.
  EXPECT_NE(renderer_.RenderState(0, kStateCullMode), 0u) << "a single-sided material culls";
  Basic().BindMaterial(0, 3, opaque, nullptr);
  EXPECT_EQ(renderer_.RenderState(0, kStateCullMode), 0u) << "pass 3 draws both faces";
}

TEST_F(WorldDrawBinds, TheFogRowsAreBoundOncePerBlendStateFromTheViewsFog) {
  AerialFog fog;
  // The values run from 0.1 to 0.8. The first colour starts at index 0 and the second at index 4,
  // so their first components are 0.1 and 0.5.
  for (size_t i = 0; i < 8; ++i) fog.renderFloats[i] = 0.1f * static_cast<float>(i + 1);
  fog.renderVector[0] = 0.25f;
  fog.renderVector[1] = 0.5f;
  fog.renderVector[2] = 0.75f;
  fog.distanceScale = 7;
  fog.distanceBias = 8;
  fog.heightFalloff = 0.001f;
  fog.density = 0.01f;
  fog.exponentBias = 0.3f;
  fog.heightOffset = 100;
  // The view keeps a bare pointer to this local, so the fog has to live through all the binds
  // below.
  view_.fog = &fog;
  // The multiplier works by component. The first one doubles the colours: 0.1 becomes 0.2 and 0.5
  // becomes 1. The fourth one halves the exponent bias, 0.3 to 0.15, and the density.
  view_.lighting.emissiveMultiplier[0] = 2;
  view_.lighting.emissiveMultiplier[3] = 0.5f;
  // The second component is the eye height used for the density. 5000 is limited to 2000, so the
  // factor is exp(-(2000 - 100) * 0.001) = exp(-1.9), about 0.15.
  system_.SetVariableVector(kMvEyePos, {0, 5000, 0, 0});
  Material& opaque = Make("MatBasic");
  Material& added =
      Make("MatBasic", [](Material& m) { m.SetParamInt(Generic().blendMode, kBlendAdd); });

  MatGeneric& basic = Basic();
  basic.BeginPass(0, &view_, 4);
  basic.BindMaterial(0, 1, opaque, nullptr);
  EXPECT_EQ(Writes({kVertex, 1, 4}), 0u) << "no fog in a depth pass";
  // Passes 4 and 5 share the material's blend state, so the second bind finds the rows already
  // filled and leaves them alone.
  basic.BindMaterial(0, 4, opaque, nullptr);
  basic.BindMaterial(0, 5, opaque, nullptr);
  EXPECT_EQ(Writes({kVertex, 1, 4}), 1u) << "two draws of one blend state, one fill";
  const float density = 0.01f * std::exp(-(2000.0f - 100.0f) * 0.001f);
  const std::vector<float> first = Row(kVertex, 1, 0);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_FLOAT_EQ(first[0], 0.2f) << "the fog colour times the view's emissive multiplier";
  EXPECT_FLOAT_EQ(first[1], 0.2f);
  EXPECT_FLOAT_EQ(first[3], 0.15f);
  EXPECT_FLOAT_EQ(Row(kVertex, 1, 1)[0], 1.0f) << "the second colour";
  EXPECT_FLOAT_EQ(Row(kVertex, 1, 1)[3], density * 0.5f) << "an eye at 5000 is taken at 2000";
  EXPECT_EQ(Row(kVertex, 1, 2), (std::vector<float>{7, 8, 0.001f, 100}));
  EXPECT_EQ(Row(kVertex, 1, 3), (std::vector<float>{0.25f, 0.5f, 0.75f, 0}));

  basic.BindMaterial(0, 4, added, nullptr);
  EXPECT_EQ(Writes({kVertex, 1, 4}), 2u) << "another blend state fills again";
  // Additive blending takes black as its fog colour, since adding black changes nothing. The
  // exponent bias stays 0.3 here: the multiplier of 0.5 is not applied to it.
  EXPECT_EQ(Row(kVertex, 1, 0), (std::vector<float>{0, 0, 0, 0.3f}));
  // The class remembers which blend state it last filled the rows for. The reset drops that
  // memory, so the same material has to fill again.
  basic.ResetRenderState(0);
  basic.BindMaterial(0, 4, added, nullptr);
  EXPECT_EQ(Writes({kVertex, 1, 4}), 3u) << "leaving the class forgets the last fill";
}

// The rows come from the pipeline's one fog fill; each blend state of a
// material picks what that fill makes of the fog colours.
TEST_F(WorldDrawBinds, EachBlendStateFogsAsThePipelineFillsIt) {
  // Only the first component of each colour is set, 0.5 and 0.25, which is enough to tell the
  // fog's own colours from the constants 0 and 1.
  AerialFog fog;
  fog.renderFloats[0] = 0.5f;
  fog.renderFloats[4] = 0.25f;
  fog.exponentBias = 0.3f;
  view_.fog = &fog;
  struct Case {
    int32_t blend;
    float colour;
    float second;
  };
  // Fog must fade a surface towards what its blending leaves unchanged: 0 for the two additive
  // modes, 1 for modulation, which multiplies. The other modes fade to the fog's own colours.
  const Case cases[] = {
      {kBlendOff, 0.5f, 0.25f}, {kBlendModulate, 1.0f, 1.0f}, {kBlendPremultiplied, 0.5f, 0.25f},
      {kBlendAdd, 0.0f, 0.0f},  {kBlendReplace, 0.5f, 0.25f}, {kBlendAddAlpha, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Material& material =
        Make("MatBasic", [&c](Material& m) { m.SetParamInt(Generic().blendMode, c.blend); });
    // Forgets the rows of the case before, so that each expectation rests on a fill of its own.
    Basic().ResetRenderState(0);
    Basic().BeginPass(0, &view_, 4);
    Basic().BindMaterial(0, 4, material, nullptr);
    const std::vector<float> first = Row(kVertex, 1, 0);
    const std::vector<float> second = Row(kVertex, 1, 1);
    // Row returns an empty vector when the slot is too short, and the lines below index into both.
    ASSERT_EQ(first.size() + second.size(), 8u);
    EXPECT_FLOAT_EQ(first[0], c.colour) << "blend " << c.blend;
    EXPECT_FLOAT_EQ(first[3], 0.3f) << "blend " << c.blend;
    EXPECT_FLOAT_EQ(second[0], c.second) << "blend " << c.blend;
  }
  view_.fog = nullptr;
  Basic().ResetRenderState(0);
  Basic().BeginPass(0, &view_, 4);
  Basic().BindMaterial(0, 4, Make("MatBasic"), nullptr);
  EXPECT_EQ(Row(kVertex, 1, 2), (std::vector<float>{0, 0, AerialFog().heightFalloff, 0}))
      << "a view without fog draws with the default aerial fog";
}

TEST_F(WorldDrawBinds, LightsBindEightOfEachKindAndTheShadowTextureItsSampler) {
  // Each position holds the index of its light, so the first float of a bound light names the
  // source it came from.
  std::vector<WorldLightSource> sources(12);
  for (size_t i = 0; i < sources.size(); ++i) {
    sources[i].position[0] = static_cast<float>(i);
    sources[i].range = 10;
    sources[i].colour[0] = 1;
  }
  // The list takes pointers into the vector, so sources must not grow after this.
  std::vector<const WorldLightSource*> pointers;
  for (const WorldLightSource& s : sources) pointers.push_back(&s);
  LightList lights;
  lights.pointCount = 10;
  lights.spotCount = 2;
  lights.leadingPoint = 1;
  lights.lights = pointers.data();

  // Ten point lights are cut to eight, and the counts returned are those after the cut. A point
  // light takes two rows and a spot light three, hence 8 * 2 = 16 rows in slot 5 and 2 * 3 = 6 in
  // slot 6.
  const WorldLightCounts counts = Basic().BindLights(0, &view_, lights);
  EXPECT_EQ(counts.point, 8u);
  EXPECT_EQ(counts.spot, 2u);
  EXPECT_EQ(counts.leadingPoint, 1u);
  EXPECT_EQ(renderer_.constantWrites, (std::vector<Write>{{kPixel, 5, 16}, {kPixel, 6, 6}}));
  EXPECT_FLOAT_EQ(Row(kPixel, 5, 1)[0], 2.0f) << "colour times the view's light scale";
  // The spot lights are found after pointCount entries of the list, at index 10, and not after the
  // eight point lights that were bound.
  EXPECT_FLOAT_EQ(Row(kPixel, 6, 0)[0], 10.0f) << "spot lights follow all ten point lights";

  renderer_.constantWrites.clear();
  Basic().BindLights(0, &view_, LightList{});
  EXPECT_TRUE(renderer_.constantWrites.empty()) << "no light, no buffer";

  // Bound on its own the texture is sampled linearly with a black border, while a shadowed
  // material in pass 4 reads it by point and clamped.
  Basic().BindShadowTexture(0, &view_);
  EXPECT_EQ(renderer_.pixelTextures[15], shadow_.Get());
  EXPECT_EQ(renderer_.filters[15], 301u) << "linear";
  EXPECT_EQ(renderer_.addresses[15], 100u + static_cast<uint32_t>(AddressMode::kBorderBlack));
}

TEST_F(WorldDrawBinds, ObjectClassesBindTheirConstantsAndThePerLightPassItsLights) {
  std::vector<WorldLightSource> sources(3);
  std::vector<const WorldLightSource*> pointers;
  for (const WorldLightSource& s : sources) pointers.push_back(&s);
  LightList lights;
  lights.pointCount = 3;
  lights.leadingPoint = 1;
  lights.lights = pointers.data();
  view_.lighting.sunDirection[0] = 0.6f;
  view_.lighting.sunDirection[1] = -0.8f;
  Material& normal = Make("MatNormal");
  Material& basic = Make("MatBasic");
  Material& tested =
      Make("MatBasic", [](Material& m) { m.SetParamFloat(Generic().alphaTest, 0.5f); });
  // The light counts are stored as integers in rows of floats, so they are read back by their
  // bits. Comparing them as floats would see a tiny number instead of 3.
  const auto word = [&](uint32_t row, uint32_t c) {
    return std::bit_cast<int32_t>(Slot(kPixel, 0).at(row * 4 + c));
  };

  MaterialClass& normalClass = *system_.FindClass("MatNormal");
  normalClass.BeginPass(0, &view_, 6);
  // Drops the view and pass constants that BeginPass wrote, leaving only the binds of the
  // material.
  renderer_.constantWrites.clear();
  normalClass.BindMaterial(0, 6, normal, &lights);
  // Three point lights of two rows make the six rows in slot 5. Without a spot light slot 6 is not
  // written.
  EXPECT_EQ(renderer_.constantWrites,
            (std::vector<Write>{{kVertex, 1, 4}, {kPixel, 5, 6}, {kPixel, 0, 9}}))
      << "the additive fog, the lights, then the lit constants";
  EXPECT_EQ(word(2, 0), 3) << "three point lights";
  EXPECT_EQ(word(2, 1), 0) << "no spot light";
  EXPECT_EQ(word(5, 0), 1) << "one leads";
  EXPECT_EQ(word(6, 1), 1);
  EXPECT_EQ(renderer_.pixelTextures[15], shadow_.Get()) << "the shadow texture after the rows";
  EXPECT_EQ(renderer_.filters[15], 301u);

  MaterialClass& basicClass = *system_.FindClass("MatBasic");
  basicClass.BeginPass(0, &view_, 4);
  renderer_.constantWrites.clear();
  basicClass.BindMaterial(0, 4, basic, nullptr);
  EXPECT_EQ(Writes({kPixel, 0, 9}), 1u);
  // The direction is bound negated, (0.6, -0.8, 0) as (-0.6, 0.8, -0). The sign of the zero does
  // not matter, as -0 equals 0.
  EXPECT_EQ(Row(kPixel, 0, 2), (std::vector<float>{-0.6f, 0.8f, -0.0f, 0}))
      << "the colour rows light from the view's sun";

  basicClass.BeginPass(0, &view_, 1);
  renderer_.constantWrites.clear();
  basicClass.BindMaterial(0, 1, basic, nullptr);
  EXPECT_EQ(Writes({kPixel, 0, 2}), 0u) << "a depth pass without alpha test binds no rows";
  // Alpha testing in a depth pass needs only two rows, where the colour pass binds nine.
  basicClass.BindMaterial(0, 1, tested, nullptr);
  EXPECT_EQ(Writes({kPixel, 0, 2}), 1u) << "with one, its reference";
}

// A null view must not lead to a division by a zero width or height: the texel row is all zero.
// The shadow flag is set so that the material asks for the view's texture, and slot 15 ends up
// null.
TEST_F(WorldDrawBinds, WithoutAViewTheBindsDrawAsAViewOfNoSize) {
  Material& material = Make("MatBasic");
  material.SetFlags(material.GetFlags() | kGenericShadowFlag);
  Basic().BeginPass(0, nullptr, 4);
  Basic().BindMaterial(0, 4, material, nullptr);
  EXPECT_EQ(Row(kPixel, 3, 2), std::vector<float>(4, 0.0f)) << "no texel size, no infinity";
  EXPECT_EQ(renderer_.pixelTextures[15], nullptr);
  EXPECT_EQ(Writes({kVertex, 1, 4}), 1u) << "the default fog";
}

// Names a shader by its key, with "none" for null. The downcast relies on the test renderer
// handing out only CountedShader. The name for null is static because the function returns a
// reference.
const std::string& KeyOf(const RendererShader* shader) {
  static const std::string kNone = "none";
  return shader != nullptr ? static_cast<const test::CountedShader*>(shader)->key : kNone;
}

// Goes through the shaders by pass with one alpha-tested material. In depth pass 1 the test shows
// in the keys of both stages, while the colour passes use the same shaders as without it.
TEST_F(WorldDrawBinds, EachPassSetsItsShadersOfTheFormatAndVariant) {
  MatGeneric& basic = Basic();
  basic.CreateShaders();
  const ShaderSet& set = basic.Set(kDefBasic, kVariantPlain);
  ASSERT_NE(set.depthWrite, nullptr);
  ASSERT_NE(basic.DepthPixelShader(), nullptr);
  set.depthWrite->Precompile();
  basic.DepthPixelShader()->Precompile();
  Material& tested =
      Make("MatBasic", [](Material& m) { m.SetParamFloat(Generic().alphaTest, 0.5f); });

  // The key is compared with the variant that the class itself computes for this pass and
  // material, and then searched for the parts that variant must contain.
  basic.SetShaders(0, tested, 1, kDefBasic, kVariantPlain);
  EXPECT_EQ(KeyOf(renderer_.pixelShader),
            KeyOf(basic.DepthPixelShader()->GetVariant(basic.DepthPixelVariant(1, tested))));
  EXPECT_NE(KeyOf(renderer_.pixelShader).find("ALPHATEST"), std::string::npos)
      << KeyOf(renderer_.pixelShader);
  EXPECT_NE(KeyOf(renderer_.pixelShader).find(" LINEAR"), std::string::npos);
  EXPECT_NE(KeyOf(renderer_.vertexShader).find("ALPHATEST"), std::string::npos)
      << KeyOf(renderer_.vertexShader);

  // Pass 6 takes the variants with LIGHTS. Pass 7 sets no shaders, and neither does format 9 in a
  // pass that otherwise draws.
  const struct {
    int32_t pass;
    uint32_t format;
    const char* vertex;
    const char* pixel;
  } cases[] = {
      {4, kDefBasic, "world/vs_basic/3 DEF_Basic", "world/ps_basic/4"},
      {5, kDefBasic, "world/vs_basic/3 DEF_Basic", "world/ps_basic/4"},
      {6, kDefBasic, "world/vs_basic/3 DEF_Basic LIGHTS", "world/ps_basic/4 LIGHTS"},
      {7, kDefBasic, "none", "none"},
      {4, 9, "none", "none"},
  };
  for (const auto& c : cases) {
    // Cleared before each case, so that "none" means the call set no shader and not that an
    // earlier one was kept.
    renderer_.vertexShader = renderer_.pixelShader = nullptr;
    basic.SetShaders(0, tested, c.pass, c.format, kVariantPlain);
    EXPECT_EQ(KeyOf(renderer_.vertexShader), c.vertex) << "pass " << c.pass;
    EXPECT_EQ(KeyOf(renderer_.pixelShader), c.pixel) << "pass " << c.pass;
  }
}

}  // namespace
}  // namespace zrn
