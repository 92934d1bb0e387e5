// The terrain shadows' class: its internal material made once with its sort
// settings, its declaration and shaders, and a draw only in the shadow pass
// and only of an item that draws itself.

#include "materials/terrain/mat_height_map_shadow_caster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_source.h"
#include "materials/material_system.h"
#include "tests/materials/support/fake_material_renderer.h"

namespace zrn {
namespace {

using test::FakeMaterialRenderer;

// Registered, as at start-up: the system owns its classes and outlives
// its materials' use of them.
MatHeightMapShadowCaster& RegisteredCaster(IMaterialSystem& system) {
  // The reference is taken before the move. Moving the unique_ptr hands over ownership but leaves
  // the object where it is, so the reference stays valid as long as the system keeps the class.
  auto made = std::make_unique<MatHeightMapShadowCaster>(system);
  MatHeightMapShadowCaster& caster = *made;
  EXPECT_TRUE(system.RegisterClass(std::move(made)));
  return caster;
}

bool Asked(const FakeMaterialRenderer& renderer, const std::string& request) {
  // Compares whole keys, defines included, and accepts a match anywhere in the list, so the order
  // in which shaders are asked for does not matter.
  return std::find(renderer.requests.begin(), renderer.requests.end(), request) !=
         renderer.requests.end();
}

TEST(HeightMapShadowCaster, TheInternalMaterialIsMadeOnceAndASecondClassLeavesItsSorting) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  MatHeightMapShadowCaster* const first = &RegisteredCaster(system);
  // The material is already there after registration, without the test asking for device resources
  // itself.
  Material* const material = first->InternalMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->GetName().Name(), "__RayCastedShadows__");
  EXPECT_EQ(material->GetClass(), first);
  EXPECT_EQ(material->SortGroup(), 0);
  EXPECT_EQ(material->SortBias(), -15);
  // Replaces the -15 set at creation with a marker value. If the second class set the sorting
  // again, the 7 would be lost.
  material->SetSortBias(7);
  {
    // Built directly and not registered, so it is destroyed at the end of this block while the
    // first class remains in use.
    const MatHeightMapShadowCaster second(system);
    EXPECT_EQ(second.InternalMaterial(), material);
    EXPECT_EQ(material->SortBias(), 7) << "found, not made again";
  }
  const char* name = nullptr;
  first->GetClassName(name);
  EXPECT_STREQ(name, "__HeightMapRayCaster__");
  EXPECT_TRUE(first->IsKindOf("__HeightMapRayCaster__"));
  // The class answers to the name it reports and not to its C++ type name.
  EXPECT_FALSE(first->IsKindOf("MatHeightMapShadowCaster"));
  first->ReleaseResources();
  EXPECT_EQ(first->InternalMaterial(), nullptr);
  // A second release finds the material pointer already null and must do nothing.
  first->ReleaseResources();
}

TEST(HeightMapShadowCaster, ItsShadersAreRemadeAtEachReloadAndTheOldOnesGivenBack) {
  FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  MatHeightMapShadowCaster& caster = RegisteredCaster(system);
  EXPECT_EQ(caster.CreateDeviceResources(nullptr), 0);
  ASSERT_FALSE(renderer.declarations.empty());
  EXPECT_EQ(renderer.declarations.back(), "POSITION0:16 TEXCOORD0:16");
  // The fake numbers declarations from 1 in order, so the id of the newest equals the size of the
  // list.
  EXPECT_EQ(caster.Declaration(), renderer.declarations.size());
  caster.CreateShaders();
  EXPECT_TRUE(Asked(renderer, "ps_shadowRayCaster/4"));
  EXPECT_TRUE(Asked(renderer, "vs_shadowRayCaster/3"));
  EXPECT_TRUE(Asked(renderer, "postprocess/ps_Filter/4 MASK SIZE=9"));
  EXPECT_NE(caster.RayCasterPixel(), nullptr);
  // Read after the first CreateShaders, so the difference below covers the reload alone: one
  // release each for the two ray caster shaders and the filter shader.
  const int before = renderer.shaderReleases;
  caster.CreateShaders();
  EXPECT_EQ(renderer.shaderReleases, before + 3) << "a reload gives the three back";
}

class SelfDrawing final : public MaterialDrawable {
 public:
  // Records the context of each call, which shows both how often the item was drawn and with which
  // context.
  void Draw(int32_t context) override { contexts.push_back(context); }
  std::vector<int32_t> contexts;
};

class DrawnItem final : public MaterialDrawObject {
 public:
  MaterialDrawable* Drawable() const override { return drawable; }
  // Null by default, which makes an item of plain geometry; a test sets it to make the item draw
  // itself.
  MaterialDrawable* drawable = nullptr;
};

TEST(HeightMapShadowCaster, OnlyTheShadowPassHandsTheDrawToAnItemThatDrawsItself) {
  // No renderer is needed: the calls below either hand the draw to the item or do nothing.
  IMaterialSystem system(nullptr, nullptr, false);
  MatHeightMapShadowCaster& caster = RegisteredCaster(system);
  SelfDrawing drawing;
  DrawnItem item;
  item.drawable = &drawing;
  // The item stays bound across passes: it is bound once here and still drawn after the second
  // BeginPass.
  caster.BindObject(3, &item);
  caster.BeginPass(3, nullptr, 4);
  caster.DrawGeometry(3, MaterialGeometry{});
  EXPECT_TRUE(drawing.contexts.empty()) << "pass kind 4";
  // Same item and same geometry as before, with only the pass kind changed from 4 to 1, so the
  // draw that follows is due to the pass.
  caster.BeginPass(3, nullptr, 1);
  caster.DrawGeometry(3, MaterialGeometry{});
  EXPECT_EQ(drawing.contexts, std::vector<int32_t>{3});
  DrawnItem plain;
  // Pass kind 1 is still in force, so it is the missing drawable that stops this draw.
  caster.BindObject(3, &plain);
  caster.DrawGeometry(3, MaterialGeometry{});
  EXPECT_EQ(drawing.contexts.size(), 1u) << "an item of plain geometry draws nothing";
}

}  // namespace
}  // namespace zrn
