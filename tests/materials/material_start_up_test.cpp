// How the engine gets its material system: the module its factory makes and
// finds by type, and the built-in rows registered or named as not present.

#include "materials/material_start_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "materials/material_system.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/system/engine.h"
#include "src/system/engine_start_up.h"
#include "src/system/material_classes.h"
#include "tests/materials/support/test_classes.h"

namespace zrn {
namespace {

// Follows the route by which an engine gets its material module: a factory is installed, makes the
// system for an engine, and the classes registered on that system are then found by name. The
// tests that call InstallMaterialSystem change hooks shared by the whole process, so they end by
// setting hooks back to null. The current system is shared state too, so owners live in inner
// blocks where a test has to see that pointer cleared. The test of the built-in rows uses a system
// of its own and installs nothing.
TEST(MaterialStartUp, TheFactoryMakesTheCurrentModuleTheEngineFindsByType) {
  InstallMaterialSystem();
  const ModuleFactory factory = GetStandardModuleFactory(StandardModule::kMaterialSystem);
  ASSERT_NE(factory, nullptr);
  {
    const auto engine = std::make_unique<Engine>(nullptr, "", 1 << 16);
    Module* const module = factory(*engine);
    ASSERT_NE(module, nullptr);
    // The factory alone makes the module current; this is checked before AddModule so that the
    // engine's module list cannot be the cause.
    EXPECT_EQ(static_cast<Module*>(IMaterialSystem::Current()), module);
    ASSERT_TRUE(engine->AddModule(module));
    EXPECT_EQ(engine->FindModule(MaterialSystem::kTypeInfo), module);
    EXPECT_STREQ(module->GetClassName(), "MaterialSystem");
    EXPECT_EQ(module->Name(), "MaterialSystem");
  }
  EXPECT_EQ(IMaterialSystem::Current(), nullptr) << "gone with the engine";
  SetStandardModuleFactory(StandardModule::kMaterialSystem, nullptr);
  SetMaterialClassRegistration(nullptr);
}

TEST(MaterialStartUp, RowsWithoutABuiltClassAreNamedAndNoNullIsKept) {
  IMaterialSystem system(nullptr, nullptr, false);
  // The result lists the rows for which no class was registered.
  const std::vector<std::string_view> missing = RegisterBuiltInMaterialClasses(system);
  // The names checked below account for all 38: six single ones, 28 in the world list and four in
  // the last loop.
  ASSERT_EQ(system.GetClasses().size(), 38u);
  EXPECT_NE(system.FindClass("__EngineCommon__"), nullptr);
  EXPECT_EQ(system.FindClass("MatEngineCommon"), nullptr) << "the class has its own name";
  EXPECT_NE(system.FindClass("__WidgetCommon__"), nullptr);
  EXPECT_NE(system.FindClass("MatFontInternall"), nullptr);
  EXPECT_NE(system.FindClass("__HeightMapRayCaster__"), nullptr);
  EXPECT_NE(system.FindClass("MatSimplePix"), nullptr);
  EXPECT_NE(system.FindClass("MatSimplePixLine"), nullptr);
  const char* const world[] = {
      "MatCommon",        "MatCommonSkinned", "MatBasic",        "MatBasicSkinned",
      "MatNormal",        "MatNormalSkinned", "MatSuper",        "MatSuperSkinned",
      "MatSkin",          "MatSkinSkinned",   "MatMulti",        "MatMultiSkinned",
      "MatSimplePBR",     "MatGrass",         "MatGrassSkinned", "MatRoad",
      "MatOceanOldShore", "MatOldSprite",     "MatTreeTrunk",    "MatTreeCrown",
      "MatWaterPool",     "MatOceanOld",      "MatSkyOld",       "MatSkyOldClouds",
      "MatSkyOldStars",   "MatSkyOldFlares",  "MatTerrainOld",   "MatTerrainOldSimple"};
  for (const char* name : world) {
    EXPECT_NE(system.FindClass(name), nullptr) << name;
    // std::find compares string_view elements with the name by content, so equal text matches
    // wherever it is stored.
    EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
  }
  for (const char* name : {"Particle", "ParticleSprite", "ParticleStreak", "TerrainMaterial"})
    EXPECT_NE(system.FindClass(name), nullptr) << name;
  // Registered and missing rows together give the full row count, so a row that was neither
  // registered nor reported would show up here.
  EXPECT_EQ(missing.size(), BuiltInMaterialClassNames().size() - 38);
  EXPECT_EQ(missing.front(), "MatSkyKitSky")
      << "the rows before it are built; the sky kit's come from the weather layer";
  EXPECT_EQ(JoinRows({"A", "B", "C"}), "A, B, C");
  EXPECT_EQ(JoinRows({}), "");
}

TEST(MaterialStartUp, TheRendererFindsTheCurrentSystemsClassesByName) {
  InstallMaterialSystem();
  {
    IMaterialSystem system(nullptr, nullptr, false);
    // FindMaterialClass takes no system argument and answers from the current one, so without this
    // call it would find nothing.
    system.MakeCurrent();
    RegisterBuiltInMaterialClasses(system);
    EXPECT_EQ(FindMaterialClass("__WidgetCommon__"), system.FindClass("__WidgetCommon__"));
    // The comparison above would also hold if both sides were null; this line rules that out.
    EXPECT_NE(FindMaterialClass("__WidgetCommon__"), nullptr);
    EXPECT_EQ(FindMaterialClass(kEngineCommonClass), system.FindClass("__EngineCommon__"));
    EXPECT_EQ(FindMaterialClass("MatHeightMapShadowCaster"), nullptr) << "a class not registered";
  }
  EXPECT_EQ(FindMaterialClass("__WidgetCommon__"), nullptr) << "no current system, no class";
  SetStandardModuleFactory(StandardModule::kMaterialSystem, nullptr);
  SetMaterialClassRegistration(nullptr);
  SetMaterialClassLookup(nullptr);
}

// Counts the frames the material system opens for it.
class FrameCountingClass final : public test::PlainClass {
 public:
  using PlainClass::PlainClass;
  void BeginFrame() override {
    ++frames;
    // The base call keeps the frame handling of PlainClass, so counting adds to it and replaces
    // nothing.
    PlainClass::BeginFrame();
  }
  int frames = 0;
};

// A clock that moves only when a test adds ticks; at 1000000 ticks a second, one tick is a
// microsecond.
struct SteppedTimer final : EngineTimer {
  uint64_t Ticks() const override { return ticks; }
  uint64_t Frequency() const override { return 1000000; }
  uint64_t ticks = 0;
};

TEST(MaterialStartUp, EachRenderedEngineFrameOpensAMaterialFrameOnTheEnginesTime) {
  InstallMaterialSystem();
  const auto engine = std::make_unique<Engine>(nullptr, "", 1 << 16);
  SteppedTimer timer;
  engine->SetTimer(&timer);
  auto* const system = static_cast<IMaterialSystem*>(
      GetStandardModuleFactory(StandardModule::kMaterialSystem)(*engine));
  ASSERT_TRUE(engine->AddModule(system));
  auto counting = std::make_unique<FrameCountingClass>(*system);
  // The pointer is taken before the move, because RegisterClass takes over the object and leaves
  // the unique_ptr empty.
  FrameCountingClass* const materialClass = counting.get();
  ASSERT_TRUE(system->RegisterClass(std::move(counting)));

  engine->Frame(false, nullptr);
  EXPECT_EQ(system->FrameCounter(), 0u) << "the server draws nothing: no material frame";
  EXPECT_EQ(materialClass->frames, 0);

  // The engine only asks whether a target was given.
  alignas(16) unsigned char storage[16] = {};
  RenderTarget* const target = reinterpret_cast<RenderTarget*>(storage);
  timer.ticks += 1500000;  // 1.5 s, clamped to the 200 ms a frame may take
  engine->Frame(false, target);
  // 50000 ticks are 50 ms, below the 200 ms limit, so this frame counts in full.
  timer.ticks += 50000;
  engine->Frame(false, target);
  EXPECT_EQ(system->FrameCounter(), 2u);
  EXPECT_EQ(materialClass->frames, 2);
  EXPECT_FLOAT_EQ(system->VariableFloat(kMvTime), static_cast<float>(engine->TotalTime() * 0.001));
  // The three frames add 0.5, 200 and 50 ms: 250.5 ms times 0.001 is 0.2505 s.
  EXPECT_FLOAT_EQ(system->VariableFloat(kMvTime), 0.2505f) << "the first frame's 0.5 ms too";
  // The timer is declared after the engine and so is destroyed first; detaching it keeps the
  // engine from holding a dangling pointer.
  engine->SetTimer(nullptr);
  SetStandardModuleFactory(StandardModule::kMaterialSystem, nullptr);
  SetMaterialClassRegistration(nullptr);
  SetMaterialClassLookup(nullptr);
}

}  // namespace
}  // namespace zrn
