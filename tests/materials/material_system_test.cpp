// The material system module: its variables, view and projection stacks,
// settings and filter keys, render states, colour textures, frame copies,
// special texture names, the material table with its clones and sort keys,
// the class registry, and its shutdown.

#include "materials/material_system.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <string>

#include "materials/material.h"
#include "resources/resource_manager.h"
#include "resources/resource_object.h"
#include "src/render/zrn_rendstates.h"
#include "src/system/engine_events.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/materials/support/test_classes.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

using test::FakeMaterialRenderer;
using test::PlainClass;

// Drives the material system one concern at a time, from plain variables up to shutdown. Where
// device calls matter, a fake renderer records states, requests and counts for the test to
// compare; elsewhere a null renderer is enough. References are counted by hand: the first creation
// of a named material leaves one reference, held by the system's table, while later lookups add
// one that the caller must release. BeginFrame matters to several tests, since it hands out sort
// keys, clears the mirror and lets a new frame copy be taken. Log captures are opened before the
// step whose messages are counted.
int CountLines(const test::EngineLogCapture& log, const std::string& text) {
  int count = 0;
  // The comparison adds 1 for a line that contains the text, however often it occurs there, so the
  // result counts lines and not occurrences.
  for (const std::string& line : log.Texts()) count += line.find(text) != std::string::npos;
  return count;
}

// Render states travel as 32-bit words, even those that hold a float. memcpy reinterprets the bits
// without breaking the aliasing rules, which a pointer cast would do.
float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(MaterialVariables, AreRegisteredAsTabledWithTheirStartingValues) {
  IMaterialSystem system(nullptr, nullptr, false);
  EXPECT_EQ(system.VariableCount(), 52u);
  EXPECT_EQ(system.FindVariable("MV_IDENTNORMAL_TEXTURE"), 14) << "the second registration";
  EXPECT_EQ(system.FindVariable("MV_OBJECT_LOD_SCALE"), 36);
  EXPECT_EQ(system.FindVariable("MV_DEF_ALBEDO_TEX"), 37);
  // Indices start at 0, so the last of the 52 variables is 51.
  EXPECT_EQ(system.FindVariable("MV_DEF_GS_TEX"), 51);
  EXPECT_EQ(system.FindVariable(nullptr), -1);
  EXPECT_EQ(system.FindVariable("MV_NOTHING"), -1);
  // Adding a name that is already registered answers its existing index, so an index held
  // elsewhere stays valid.
  EXPECT_EQ(system.AddVariable("MV_TIME", 4, 3), static_cast<uint32_t>(kMvTime));

  const float* const shadow = system.VariableVector(kMvShadowMapParams);
  EXPECT_NEAR(shadow[0], 1.6667f, 1e-4);
  EXPECT_NEAR(shadow[1], -0.6667f, 1e-4);
  EXPECT_EQ(shadow[2], 0.0f);
  EXPECT_EQ(shadow[3], 0.0f);
  EXPECT_EQ(system.VariableFloat(kMvShadowMaxDistance), 250.0f);
  EXPECT_EQ(system.VariableMatrix44(kMvView).m[3][3], 1.0f) << "matrices start as the identity";
  EXPECT_EQ(system.VariableMatrix34(kMvShadowViewProj, 1).m[2][2], 1.0f) << "both elements";
}

TEST(MaterialVariables, AViewAndAProjectionWriteTheDerivedVariables) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  Matrix34f camera;
  // Row 3 holds the translation, so this camera stands at (10, 20, 30), and the eye position below
  // reads 30 as its z.
  camera.m[3][0] = 10, camera.m[3][1] = 20, camera.m[3][2] = 30;
  Matrix34f view;
  view.m[3][2] = -5;
  // Set before the projection and the view, because the depth parameters are derived from it
  // during those calls; a later change would not be in the values checked below.
  system.SetVariableFloat(kMvDepthRange, 200.0f);
  Matrix44f projection;
  projection.m[0][0] = 2;
  system.SetProjection(0, 0, 800, 400, projection, 0.5f, 1000.0f, 0.0f, 1.0f);
  system.SetView(camera, view);

  // The aspect comes from the viewport size: 800 / 400 = 2.
  EXPECT_EQ(system.VariableFloat(kMvAspect), 2.0f);
  EXPECT_EQ(renderer.viewport, (std::vector<int32_t>{0, 0, 800, 400}));
  const float* const depth = system.VariableVector(kMvDepthParams);
  // The scale is 1 / 200 and the offset is minus the near plane over 200, here -0.5 / 200. The far
  // plane of 1000 plays no part.
  EXPECT_FLOAT_EQ(depth[0], 1.0f / 200);
  EXPECT_FLOAT_EQ(depth[1], -0.5f / 200);
  EXPECT_EQ(system.VariableVector(kMvEyePos)[2], 30.0f);
  // The camera's translation in row 3, column 2 ends up in row 2, column 3.
  EXPECT_EQ(system.VariableMatrix44(kMvInvViewTrans).m[2][3], 30.0f) << "transposed";
  // The projection differs from the identity only in its first element, so the view's -5 passes
  // through unchanged, while the first element becomes 1 * 2.
  EXPECT_EQ(system.VariableMatrix44(kMvProjectView).m[3][2], -5.0f);
  EXPECT_EQ(system.VariableMatrix44(kMvProjectView).m[0][0], 2.0f) << "view times projection";
  // Three rows of four floats: the last row of the transposed view is
  // (0, 0, 1, -5).
  EXPECT_EQ(system.VariableMatrix34(kMvViewTrans).m[3][1], 1.0f);
  EXPECT_EQ(system.VariableMatrix34(kMvViewTrans).m[3][2], -5.0f);
  EXPECT_EQ(system.VariableMatrix44(kMvBillboard).m[2][2], -1.0f) << "third component negated";
}

TEST(MaterialStacks, TheSeventeenthPushIsRefusedAndPopsRestore) {
  IMaterialSystem system(nullptr, nullptr, false);
  Matrix34f camera;
  // Each level gets its own number, 1 to 16, as eye x and as near plane, so the value read back
  // tells which level is in force.
  for (int i = 0; i < 16; ++i) {
    camera.m[3][0] = static_cast<float>(i + 1);
    EXPECT_TRUE(system.PushView(camera, Matrix34f()));
    EXPECT_TRUE(
        system.PushProjection(0, 0, 10, 10, Matrix44f(), static_cast<float>(i + 1), 100, 0, 1));
  }
  // 99 occurs on no accepted level, so a refused push that still wrote its variables would be
  // seen.
  camera.m[3][0] = 99;
  EXPECT_FALSE(system.PushView(camera, Matrix34f()));
  EXPECT_FALSE(system.PushProjection(0, 0, 10, 10, Matrix44f(), 99, 100, 0, 1));
  EXPECT_EQ(system.VariableVector(kMvEyePos)[0], 16.0f) << "the refused push changed nothing";
  EXPECT_EQ(system.VariableFloat(kMvNearPlane), 16.0f);
  system.PopView();
  system.PopProjection();
  // A pop writes the variables of the level beneath again: level 16 is removed and the values of
  // level 15 return.
  EXPECT_EQ(system.VariableVector(kMvEyePos)[0], 15.0f);
  EXPECT_EQ(system.VariableFloat(kMvNearPlane), 15.0f);
}

// One settings entry and the three results expected from it. A row sets a single entry, so the
// other two results show the defaults: filter 2, anisotropy 16 and scale 1.0.
struct SettingsCase {
  const char* element;
  const char* entry;
  const char* value;
  uint32_t filter;
  uint32_t anisotropy;
  float lodScale;
};

TEST(MaterialSettings, AreClampedAsTheyAreApplied) {
  // The scale is half the detail within its limits: 3 gives 1.5, while -3 stops at 0.4 and 9 at
  // 2.0. An empty filter value counts as 0 and does not fall back to the default 2.
  const SettingsCase cases[] = {
      {"video", "maxaniso", "0", 2, 1, 1.0f},
      {"video", "maxaniso", "100", 2, 16, 1.0f},
      {"video", "maxaniso", "8", 2, 8, 1.0f},
      {"render", "geometricdetail", "-3", 2, 16, 0.4f},
      {"render", "geometricdetail", "9", 2, 16, 2.0f},
      {"render", "geometricdetail", "3", 2, 16, 1.5f},
      {"video", "texturefilter", "7", 2, 16, 1.0f},
      {"video", "texturefilter", "", 0, 16, 1.0f},
      {"video", "texturefilter", "-4", 0, 16, 1.0f},
      {"video", "texturefilter", "1", 1, 16, 1.0f},
  };
  for (const SettingsCase& c : cases) {
    // A new renderer and system for each row keep a value applied by one row from reaching the
    // next.
    FakeMaterialRenderer renderer;
    // The device allows 16, so a result of 16 for the entry 100 comes from the setting's own upper
    // limit.
    renderer.maxAnisotropy = 16;
    IMaterialSystem system(&renderer, nullptr, false);
    TiXmlElement root("settings");
    TiXmlElement element(c.element);
    element.SetAttribute(c.entry, c.value);
    root.InsertEndChild(element);
    EXPECT_TRUE(system.ApplySettings(&root));
    EXPECT_EQ(system.TextureFilter(), c.filter) << c.entry << "=" << c.value;
    EXPECT_EQ(system.Anisotropy(), c.anisotropy) << c.entry << "=" << c.value;
    EXPECT_FLOAT_EQ(system.VariableFloat(kMvObjectLodScale), c.lodScale)
        << c.entry << "=" << c.value;
  }
}

TEST(MaterialSettings, MissingEntriesGetTheirDefaultsStoredAndTheDeviceLimitHolds) {
  FakeMaterialRenderer renderer;
  renderer.maxAnisotropy = 4;
  IMaterialSystem system(&renderer, nullptr, false);
  TiXmlElement root("settings");
  // Applying also writes: the tree starts without any elements, and afterwards holds both elements
  // with their default entries.
  system.ApplySettings(&root);
  ASSERT_NE(root.FirstChildElement("video"), nullptr);
  EXPECT_STREQ(root.FirstChildElement("video")->Attribute("texturefilter"), "2");
  // The stored entry stays 16 although the device allows 4. Only the value in use is lowered, so
  // the setting does not lose its value to a weaker device.
  EXPECT_STREQ(root.FirstChildElement("video")->Attribute("maxaniso"), "16");
  EXPECT_STREQ(root.FirstChildElement("render")->Attribute("geometricdetail"), "2");
  EXPECT_EQ(system.Anisotropy(), 4u) << "limited to the device's maximum";
}

TEST(MaterialFilterKeys, FollowTheFilterSettingWithFullAndReducedAnisotropy) {
  const uint32_t point = 0x10000;
  const uint32_t bilinear = 0x10011;
  const uint32_t trilinear = 0x10111;
  // The digit after the leading 1 holds the anisotropy less one: 16 is stored as F, and 10 below
  // as 9. The three digits after it are the filters, where 2 is anisotropic.
  const uint32_t fullAniso = 0x1F222;     // A = 16
  const uint32_t reducedAniso = 0x19222;  // A' = 10
  // Rows are the texture filter setting 0 to 2, columns the filter key 0 to 10. Key 0 stays point
  // filtered and keys 3 and 10 stay bilinear under each setting.
  const uint32_t expected[3][11] = {
      {point, bilinear, bilinear, bilinear, bilinear, bilinear, bilinear, bilinear, bilinear,
       bilinear, bilinear},
      {point, trilinear, trilinear, bilinear, trilinear, trilinear, trilinear, trilinear, trilinear,
       trilinear, bilinear},
      {point, reducedAniso, fullAniso, bilinear, trilinear, reducedAniso, fullAniso, reducedAniso,
       reducedAniso, fullAniso, bilinear},
  };
  for (int f = 0; f < 3; ++f) {
    // A system made anew for each setting is needed for the next check, which holds only before
    // any settings were applied.
    IMaterialSystem system(nullptr, nullptr, false);
    EXPECT_EQ(system.FilterKey(4), 0xFFFFFFFFu) << "-1 until the settings are applied";
    TiXmlElement root("settings");
    TiXmlElement video("video");
    video.SetAttribute("texturefilter", f);
    video.SetAttribute("maxaniso", 16);
    root.InsertEndChild(video);
    system.ApplySettings(&root);
    for (uint32_t key = 0; key < 11; ++key)
      EXPECT_EQ(system.FilterKey(key), expected[f][key]) << "f = " << f << ", key " << key;
  }
  EXPECT_EQ(MakeFilterKey(1, 1, 2, 16, 1), fullAniso)
      << "one anisotropic filter makes all three so";
  EXPECT_EQ(MakeFilterKey(2, 1, 1, 16, 1), fullAniso);
  // The anisotropy of 16 is passed here as well but ignored, since no filter is 2: the digit stays
  // 0 and the key is plain trilinear.
  EXPECT_EQ(MakeFilterKey(1, 1, 1, 16, 1), trilinear) << "no anisotropy bits without filter B 2";
}

TEST(MaterialRenderStates, DepthBiasIsWrittenOnlyWhenItChanges) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  system.SetDepthBias(0, 2.5f);
  // The repeated value must not reach the renderer, which is why both write counts below are 1
  // after two calls.
  system.SetDepthBias(0, 2.5f);
  EXPECT_EQ(renderer.stateWrites[kStateDepthBias], 1);
  EXPECT_EQ(renderer.stateWrites[kStateSlopeDepthBias], 1);
  // The constant bias is stored as an integer of four times the value: 2.5 gives 10, and -1 gives
  // -4 further down. The slope bias is stored as the bits of a float, the value divided by 2 to
  // the power 23.
  EXPECT_EQ(renderer.RenderState(0, kStateDepthBias), 10u);
  EXPECT_FLOAT_EQ(FloatOfBits(renderer.RenderState(0, kStateSlopeDepthBias)), 2.5f / 8388608.0f);
  system.SetDepthBias(0, -1.0f);
  EXPECT_LT(FloatOfBits(renderer.RenderState(0, kStateSlopeDepthBias)), 0.0f);
  // The state word is unsigned, so the negative bias has to be read back through a signed type.
  EXPECT_EQ(static_cast<int32_t>(renderer.RenderState(0, kStateDepthBias)), -4);
  system.SetDepthBias(0, 0.0f);
  // The bits are compared and not the float value, so this also excludes a negative zero, whose
  // sign bit would be set.
  EXPECT_EQ(renderer.RenderState(0, kStateSlopeDepthBias), 0u);
}

TEST(MaterialRenderStates, CullModeFollowsTheSidesAndTheMirror) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  system.ApplyCullMode(0, true);
  EXPECT_EQ(renderer.RenderState(0, kStateCullMode), 2u);
  // The call returns the state after the toggle.
  EXPECT_TRUE(system.ToggleMirrored());
  system.ApplyCullMode(0, true);
  EXPECT_EQ(renderer.RenderState(0, kStateCullMode), 1u);
  // With the flag false nothing is culled, even though the mirror is still on from the toggle
  // above.
  system.ApplyCullMode(0, false);
  EXPECT_EQ(renderer.RenderState(0, kStateCullMode), 0u);
  system.BeginFrame();
  EXPECT_FALSE(system.Mirrored()) << "a frame starts unmirrored";
  // The pass sets the mirror itself, after BeginFrame has cleared it, so the toggle made earlier
  // has no influence here.
  system.BeginPass(Matrix34f(), Matrix34f(), 3);
  EXPECT_TRUE(system.Mirrored()) << "pass 3 mirrors";
  EXPECT_EQ(renderer.depthState, 7u);
  EXPECT_EQ(renderer.RenderState(0, kStateColorWriteMask), 15u);

  system.SetAlphaToCoverage(0, 5, 1);
  EXPECT_EQ(renderer.RenderState(0, kStateSampleValue), 5u);
  // Both states are checked afterwards, as the reset must clear multisampling along with alpha to
  // coverage.
  system.ResetAlphaToCoverage(0);
  EXPECT_EQ(renderer.RenderState(0, kStateAlphaToCoverage), 0u);
  EXPECT_EQ(renderer.RenderState(0, kStateMultisample), 0u);
}

TEST(MaterialColorTextures, AreSharedPerColourAndReducedFlags) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  Texture* const first = system.GetColorTexture(colour, 0x1);
  ASSERT_NE(first, nullptr);
  // The lookup uses the reduced flags, so requests for 0x1 and 0x0 meet in one entry, while 0x800
  // is kept and separates the cube.
  EXPECT_EQ(system.GetColorTexture(colour, 0x0), first) << "flag 0x1 is not kept";
  EXPECT_NE(system.GetColorTexture(colour, 0x800), first) << "a cube is another texture";
  EXPECT_EQ(first->Format(), 87u);
  // The gray variable's texture comes from the same cache, so asking for that colour finds it and
  // makes no second texture.
  EXPECT_EQ(system.VariableTexture(kMvGrayTexture),
            system.GetColorTexture({0.5f, 0.5f, 0.5f, 1}, 0));

  // Without a renderer no texture can be made: requests answer null, and the built-in texture
  // variables stay null too.
  IMaterialSystem withoutRenderer(nullptr, nullptr, false);
  EXPECT_EQ(withoutRenderer.GetColorTexture(colour, 0), nullptr);
  EXPECT_EQ(withoutRenderer.VariableTexture(kMvWhiteTexture), nullptr);
}

TEST(MaterialFrameCopies, ASeventhSizeReplacesTheLeastRecentlyUsed) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  uint64_t now = 0;
  // The clock function below captures nothing, so it reaches the local time through this static
  // pointer; the test moves the time by assigning to now.
  static uint64_t* clock = nullptr;
  clock = &now;
  system.SetClock([] { return *clock; });
  std::vector<Texture*> copies;
  // Fills the six places: widths 100 to 600, last used at times 10 to 60.
  for (uint32_t size = 1; size <= 6; ++size) {
    now = size * 10;
    system.BeginFrame();
    renderer.width = size * 100;
    copies.push_back(system.GetFrameCopy());
  }
  // Size 1 was used last at time 10, but size 2 is refreshed now.
  now = 70;
  system.BeginFrame();
  renderer.width = 100;
  EXPECT_EQ(system.GetFrameCopy(), copies[0]);
  // Taken after this frame's first copy, so the repeated request must leave the count as it is.
  const int copiesBefore = renderer.frameCopies;
  EXPECT_EQ(system.GetFrameCopy(), copies[0]);
  EXPECT_EQ(renderer.frameCopies, copiesBefore) << "one copy per frame until invalidated";
  // Drawing may change the picture, so it invalidates the copy and the next request copies again,
  // into the texture already cached.
  system.Draw(0, MaterialGeometry{}, true);
  system.GetFrameCopy();
  EXPECT_EQ(renderer.frameCopies, copiesBefore + 1);

  // Size 2 (last used at 20) is now the oldest and gives way to size 7.
  now = 80;
  system.BeginFrame();
  renderer.width = 700;
  const int made = renderer.texturesMade;
  Texture* const seventh = system.GetFrameCopy();
  ASSERT_NE(seventh, nullptr);
  EXPECT_EQ(seventh->Width(), 700u);
  EXPECT_EQ(renderer.texturesMade, made + 1);
  // Width 300 has to be asked for before 200. Making 200 again drops the oldest entry, and that
  // would be size 3, last used at 30, had it not just been refreshed.
  renderer.width = 300;
  system.GetFrameCopy();
  EXPECT_EQ(renderer.texturesMade, made + 1) << "size 3 is still cached";
  renderer.width = 200;
  system.GetFrameCopy();
  EXPECT_EQ(renderer.texturesMade, made + 2) << "size 2 was dropped";
}

TEST(MaterialTextureNames, SpecialNamesAreSharedOnlyInTheirExactSpelling) {
  IMaterialSystem system(nullptr, nullptr, false);
  const ResourceName current = system.MakeTextureName("$current");
  // Comparing the Get() results tests that the very same name object is shared, not merely equal
  // text.
  EXPECT_EQ(current.Get(), system.RenderTargetName(6).Get());
  EXPECT_EQ(system.GetRenderTargetFlags(current), 0x800000u);
  const ResourceName other = system.MakeTextureName("$RenderView");
  EXPECT_NE(other.Get(), system.RenderTargetName(0).Get()) << "a new name";
  // This name is made without MakeTextureName, so the flags cannot depend on sharing the name
  // object. A common file name has no flags.
  EXPECT_EQ(system.GetRenderTargetFlags(ResourceName::FromName("$rendertarget3")), 0x200000u)
      << "the same resource id";
  EXPECT_EQ(system.GetRenderTargetFlags(ResourceName::FromName("textures/a.edds")), 0u);
}

// Gives each test a fresh renderer, a system and one registered class. That class serves only
// creation flags within the low 16 bits, so 0x10 can be cloned and 0x10000 is refused.
class MaterialTable : public ::testing::Test {
 protected:
  MaterialTable() : system_(&renderer_, nullptr, false) {
    auto plain = std::make_unique<PlainClass>(system_, "MatPlain", 0x0000FFFFu);
    // Kept before the move, since the registry owns the class from then on; the pointer is valid
    // as long as system_ lives.
    plain_ = plain.get();
    system_.RegisterClass(std::move(plain));
  }

  // Makes a named material that is ready for use. For a new name the reference belongs to the
  // table, so callers do not release the result. Calling it again with the same name would add a
  // reference that nobody gives back.
  Material* MakeMaterial(const char* name, MaterialClass* materialClass) {
    Material* const material = system_.GetOrCreateMaterial(ResourceName::FromName(name));
    material->SetClass(materialClass);
    material->Prepare();
    return material;
  }

  // Declared before the system, so it is built first and destroyed last; the system holds a
  // pointer to it for its whole life.
  FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
  PlainClass* plain_;
};

TEST_F(MaterialTable, ANameDifferingOnlyInCaseFindsTheMaterial) {
  Material* const made = MakeMaterial("Data/Rock.emat", plain_);
  Material* const found = system_.FindMaterial(ResourceName::FromName("data/ROCK.EMAT"));
  EXPECT_EQ(found, made);
  EXPECT_TRUE(system_.HasMaterial("DATA/rock.emat"));
  EXPECT_FALSE(system_.HasMaterial("data/rock"));
  Material* const again = system_.GetOrCreateMaterial(ResourceName::FromName("data/rock.EMAT"));
  EXPECT_EQ(again, made) << "no second material of that name";
  // One reference is the table's, one comes from FindMaterial and one from the second
  // GetOrCreateMaterial; the two releases below give back the lookups' share.
  EXPECT_EQ(made->RefCount(), 3);
  found->Release();
  again->Release();
}

TEST_F(MaterialTable, ClonesAreMadeByAClassServingTheFlagsAndReused) {
  Material* const master = MakeMaterial("m/a.emat", plain_);
  Material* const clone = system_.GetMaterialClone("m/a.emat", 0x10);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, master);
  EXPECT_EQ(clone->Parent(), master);
  EXPECT_EQ(clone->CreationFlags(), 0x10u);
  EXPECT_EQ(system_.GetMaterialClone("m/a.emat", 0x10), clone) << "the same clone again";
  // Gives back the reference of the repeated request; the first one is held until the end of the
  // test.
  clone->Release();
  Material* const plain = system_.GetMaterial(ResourceName::FromName("m/A.emat"), 0, false);
  // With no flags asked for, the master itself serves and no clone is made.
  EXPECT_EQ(plain, master);
  plain->Release();

  test::EngineLogCapture log;
  // Bit 16 lies outside the class's mask of 0xFFFF, so no class can serve the request; the answer
  // is null and one line is logged.
  EXPECT_EQ(system_.GetMaterialClone("m/a.emat", 0x10000), nullptr);
  EXPECT_EQ(CountLines(log, "Material m/a.emat cannot create clone for 0x10000 creation flags"), 1);
  clone->Release();
}

TEST_F(MaterialTable, AMaterialWithoutClassOrValuesIsAnsweredForAnyFlags) {
  Material* const empty = system_.GetOrCreateMaterial(ResourceName::FromName("m/empty.emat"));
  // Nothing has to be compiled for a material without a class, so the master is answered even for
  // flags that plain_ would refuse.
  Material* const answered = system_.GetMaterialClone("m/empty.emat", 0x12345678);
  EXPECT_EQ(answered, empty);
  answered->Release();
}

TEST_F(MaterialTable, AnAbstractClassGetsNoSortKeyAndNoClone) {
  auto abstractClass = std::make_unique<test::AbstractClass>(system_);
  test::AbstractClass* const abstractOne = abstractClass.get();
  system_.RegisterClass(std::move(abstractClass));
  Material* const a = MakeMaterial("m/abstract.emat", abstractOne);
  Material* const b = MakeMaterial("m/b.emat", plain_);
  Material* const c = MakeMaterial("m/a.emat", plain_);
  // Sort keys are handed out as the frame opens, so they can be read only after this call.
  system_.BeginFrame();
  EXPECT_EQ(a->SortKey(), 0);
  // m/a.emat was made after m/b.emat but sorts first by name. Keys start at 1, which leaves 0 for
  // materials that get none.
  EXPECT_EQ(c->SortKey(), 1) << "by name within the class";
  EXPECT_EQ(b->SortKey(), 2);
  test::EngineLogCapture log;
  EXPECT_EQ(system_.GetMaterialClone("m/abstract.emat", 0), nullptr)
      << "the abstract master is never answered";
  EXPECT_EQ(CountLines(log, "Material m/abstract.emat cannot create clone for 0x0 creation flags"),
            1);
}

TEST_F(MaterialTable, SortKeysOrderCreationFlagsUnsignedAndStopAtTheLargestKey) {
  Material* const master = MakeMaterial("m/flags.emat", plain_);
  // plain_ is limited to the low 16 flag bits, and 0x80000000 lies outside them; this class is
  // made without that mask.
  auto wide = std::make_unique<PlainClass>(system_, "MatWide");
  PlainClass* const wideClass = wide.get();
  system_.RegisterClass(std::move(wide));
  master->SetClass(wideClass);
  // As a signed number 0x80000000 is negative and would sort before 1; the order checked below
  // holds only for an unsigned comparison.
  Material* const high = master->Clone(0x80000000u);
  Material* const low = master->Clone(1);
  system_.GetOrCreateMaterial(ResourceName::FromName("m/other.emat"));  // makes keys stale
  system_.BeginFrame();
  EXPECT_LT(low->SortKey(), high->SortKey());
  high->Release();
  low->Release();

  // More materials than a 16-bit key can tell apart. Once 0xFFFF is reached, the rest share it;
  // counting on would wrap to 0, the value of a material without a key.
  for (int i = 0; i < 65536; ++i)
    MakeMaterial(("m/many" + std::to_string(i) + ".emat").c_str(), plain_);
  system_.BeginFrame();
  uint32_t zeros = 0;
  uint32_t largest = 0;
  for (Material* material : system_.GetMaterials()) {
    // m/other.emat was given no class, so it is left out of the check on keyed materials.
    if (material->GetClass() == nullptr) continue;
    zeros += material->SortKey() == 0;
    largest = std::max<uint32_t>(largest, material->SortKey());
  }
  EXPECT_EQ(zeros, 0u) << "no keyed material wraps to 0";
  EXPECT_EQ(largest, 0xFFFFu);
}

TEST_F(MaterialTable, LoadingAMissingFileNamesOnlyUnknownExtensions) {
  test::EngineLogCapture log;
  // The extension is known in any case of its letters, so the missing file gives null without this
  // message.
  EXPECT_EQ(system_.GetMaterial(ResourceName::FromName("x.EMAT"), 0, true), nullptr);
  EXPECT_EQ(system_.GetMaterial(ResourceName::FromName("x.emat"), 0, false), nullptr);
  EXPECT_EQ(CountLines(log, "unknown file extension"), 0);
  EXPECT_EQ(system_.GetMaterial(ResourceName::FromName("x.png"), 0, true), nullptr);
  EXPECT_EQ(system_.GetMaterial(ResourceName::FromName("x"), 0, true), nullptr);
  EXPECT_EQ(system_.GetMaterial(ResourceName::FromName(".emat"), 0, true), nullptr);
  EXPECT_EQ(CountLines(log, "Material 'x.png' with unknown file extension"), 1);
  EXPECT_EQ(CountLines(log, "Material 'x' with unknown file extension"), 1);
  EXPECT_EQ(CountLines(log, "Material '.emat' with unknown file extension"), 1)
      << "a '.' at the first character is no extension";

  const std::string longName(1000, 'a');
  system_.GetMaterial(ResourceName::FromName(longName.c_str()), 0, true);
  // The closing quote follows directly after the 300th letter, so a name cut later, or not at all,
  // would not match.
  const std::string cut = "Material '" + std::string(300, 'a') + "' with unknown file extension";
  EXPECT_EQ(CountLines(log, cut), 1) << "the name is cut at 300 characters";
}

TEST_F(MaterialTable, ClassesAreFoundByExactNameAndKindAndARefusingOneIsNotKept) {
  // The registry takes the object even when the class refuses, so a refused class is destroyed and
  // neither its name nor a count of it remains.
  EXPECT_FALSE(system_.RegisterClass(std::make_unique<test::RefusingClass>(system_)));
  EXPECT_EQ(system_.FindClass("MatRefusing"), nullptr);
  EXPECT_EQ(system_.GetClasses().size(), 1u);
  EXPECT_EQ(system_.FindClass("MatPlain"), plain_);
  // Class names are compared with their case, unlike material names.
  EXPECT_EQ(system_.FindClass("matplain"), nullptr);
  EXPECT_EQ(system_.FindClassFor({nullptr, 0x10}, "MatPlain"), plain_);
  // No name is given, so the flags alone decide, and no registered class serves 0x10000.
  EXPECT_EQ(system_.FindClassFor({nullptr, 0x10000}, nullptr), nullptr);
}

TEST_F(MaterialTable, AShaderReloadReleasesEachPreviousShaderOnce) {
  ReloadShadersEvent reload;
  system_.OnEvent(reload);
  EXPECT_EQ(renderer_.requests.size(), 2u) << "the switch off and on";
  EXPECT_EQ(system_.SuperShaderCount(), 1u);
  // The second reload replaces the two shaders that the first one requested. The total of two
  // releases shows that each went once, and that the first reload had nothing to release.
  system_.OnEvent(reload);
  EXPECT_EQ(renderer_.shaderReleases, 2);
  EXPECT_EQ(renderer_.requests.size(), 4u);
  EXPECT_EQ(system_.SuperShaderCount(), 1u) << "the old family left the registry";
}

TEST(MaterialShutdown, LeaksAreReportedAndFreedByTheirLastHolder) {
  // Declared outside the block, so the material outlives both the system and the renderer.
  Material* held = nullptr;
  test::EngineLogCapture log;
  {
    FakeMaterialRenderer renderer;
    auto system = std::make_unique<IMaterialSystem>(&renderer, nullptr, false);
    system->RegisterClass(std::make_unique<PlainClass>(*system));
    MaterialClass* const plain = system->FindClass("MatPlain");
    held = system->GetOrCreateMaterial(ResourceName::FromName("m/held.emat"));
    held->SetClass(plain);
    // The table holds one reference and this adds the test's own. Shutdown gives back only the
    // table's, which leaves the 1 shown in the report.
    held->AddRef();
    Material* const clone = system->GetMaterialClone("m/held.emat", 4);
    ASSERT_NE(clone, nullptr);
    // The clone's reference is returned, so the clone does not count as a leak of its own.
    clone->Release();
    Material* const dropped = system->GetOrCreateMaterial(ResourceName::FromName("m/dropped.emat"));
    (void)dropped;
    // The system ends here while the renderer still exists, and inside the log capture, so the
    // leak report can be read below.
    system.reset();
  }
  EXPECT_EQ(CountLines(log, "==== Material leaks ===="), 1);
  EXPECT_EQ(CountLines(log, "m/held.emat(0)   1"), 1);
  EXPECT_EQ(CountLines(log, "m/dropped"), 0) << "released with the table's reference";
  EXPECT_EQ(held->GetClass() != nullptr, true);
  EXPECT_EQ(held->System(), nullptr) << "detached from the gone system";
  // Must come last, as this is the final reference: the material is freed by it, with no system
  // left to tell.
  EXPECT_EQ(held->Release(), 0);
}

TEST(MaterialShutdown, ACleanShutdownReportsNoLeaks) {
  test::EngineLogCapture log;
  {
    FakeMaterialRenderer renderer;
    IMaterialSystem system(&renderer, nullptr, false);
    system.RegisterClass(std::make_unique<PlainClass>(system));
    // Not released by the test, because the only reference is the table's and the shutdown returns
    // it. The clone's reference does belong to the test, hence the release below.
    Material* const material = system.GetOrCreateMaterial(ResourceName::FromName("m/a.emat"));
    material->SetClass(system.FindClass("MatPlain"));
    Material* const clone = system.GetMaterialClone("m/a.emat", 2);
    clone->Release();
  }
  EXPECT_EQ(CountLines(log, "Material leaks"), 0);
}

// A resource that holds a reference of a material as a mesh does, given
// back when the resource is unloaded.
class MaterialHolder final : public ResourceObject {
 public:
  // The type is identified by the address of this object, so IsKindOf compares pointers and the
  // name plays no part.
  static const TypeInfo kTypeInfo;
  // Takes a reference of its own beside the table's; Unload is what gives it back.
  explicit MaterialHolder(Material* material) : material_(material) { material_->AddRef(); }
  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const char* GetClassName() const override { return "MaterialHolder"; }
  void Unload() override {
    if (material_ != nullptr) material_->Release();
    // Cleared so that a second Unload does not release the material again.
    material_ = nullptr;
  }

 private:
  Material* material_;
};
const TypeInfo MaterialHolder::kTypeInfo{"MaterialHolder"};

// The resource manager outlives the material system: what it caches unused
// gives its materials back before the system reports what is left.
TEST(MaterialSystemEnd, ResourcesCachedUnusedGiveTheirMaterialsBackBeforeTheLeakReport) {
  // Declared before the system so that it is destroyed after it; made current, it can be reached
  // by the system as that ends.
  IResourceManager resources;
  resources.MakeCurrent();
  test::EngineLogCapture log;
  {
    IMaterialSystem system(nullptr, nullptr, false);
    system.MakeCurrent();
    auto* const holder =
        new MaterialHolder(system.GetOrCreateMaterial(ResourceName::FromName("m/held.emat")));
    holder->SetResourceName(ResourceName::FromName("m/held.tst"));
    ASSERT_TRUE(resources.AddObject(*holder));
    // Returns the reference from new. The manager then keeps the unused holder in its cache, and
    // with it the holder's reference to the material.
    holder->Release();
    ASSERT_EQ(resources.GetCachedCount(), 1u) << "kept for reuse";
  }
  // The end of the system emptied the cache: the holder was unloaded and returned its material
  // before leaks were counted. Otherwise m/held.emat would have been reported.
  EXPECT_EQ(resources.GetCachedCount(), 0u);
  for (const std::string& text : log.Texts())
    EXPECT_EQ(text.find("Material leaks"), std::string::npos) << text;
}

}  // namespace
}  // namespace zrn
