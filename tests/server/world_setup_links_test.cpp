// A World set up on a landscape with the sample's engine pack materials,
// the post-process manager and the server's set-up services: the camera
// slots whose effects exist are bound to their effect and material, the
// effects' settings land on their slots, the fades get their derived
// materials, and the shutdown gives every binding and material back.

#include "server/world_setup_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "server/material_links.h"
#include "src/postprocess/post_process_manager.h"
#include "src/system/engine.h"
#include "src/system/streams.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/support/source_tree.h"
#include "tests/world/world_fixture.h"
#include "ui/ingame/in_game_ui.h"
#include "weather/sky/mat_sky_kit.h"
#include "world/post_process_slot.h"
#include "world/world.h"
#include "world/world_setup_services.h"

namespace {

// Material files as the sample's engine pack holds them.
zrn::Material* ReadSampleMaterial(zrn::IMaterialSystem& system, const char* name) {
  const std::string text =
      vorn::test::ReadSourceFile(std::string("data/sample/source/engine_pack/") + name);
  // An empty text is answered with null, so the parser is not run on it.
  if (text.empty()) return nullptr;
  // The stream is declared after the text it reads, so the text's buffer outlives it.
  zrn::CBufferInputStream stream(text.data(), text.size());
  return zrn::ParseMaterialFile(system, zrn::ResourceName::FromName(name), stream);
}

// Null gives an empty string, so comparing with an expected class name fails as a plain mismatch.
// Two null materials would compare equal, so callers that compare two results check both pointers
// first.
std::string ClassOf(const zrn::Material* material) {
  return material != nullptr ? std::string(zrn::ClassNameOf(material->GetClass())) : "";
}

// One expected binding. The effect name is checked twice, as the class of the slot's effect and as
// the class of its material; the file is relative to graphics/materials/postprocess/.
struct BoundSlot {
  int32_t slot;
  const char* effect;
  const char* file;
  int32_t minimumQuality;
};

// The seventeen slots the World binds on camera 0 (slot 1 is its owner's).
constexpr BoundSlot kBound[] = {
    {0, "SSAOEffect", "ssao.emat", 3},
    {2, "CloudsEffect", "sky_weather_cloud.emat", 0},
    {3, "DepthOfFieldEffect", "depthoffieldTest2.emat", 100},
    {4, "RotBlurEffect", "rotblur.emat", 1},
    {5, "GodRaysEffect", "godrayssun.emat", 2},
    {6, "RainEffect", "rain.emat", 0},
    {7, "FilmGrainEffect", "filmgrainDistort.emat", 0},
    {8, "RadialBlurEffect", "radialblur.emat", 2},
    {9, "ChromAberEffect", "chromaber.emat", 2},
    {10, "WetDistortEffect", "wetdistort.emat", 3},
    {11, "DynamicBlurEffect", "dynamicblur.emat", 3},
    {12, "ColorGradingEffect", "colorgrading.emat", 0},
    {13, "ColorsEffect", "colors.emat", 0},
    {14, "GlowEffect", "glow.emat", 0},
    {15, "FXAAEffect", "fxaa.emat", 0},
    {16, "SMAAEffect", "smaa.emat", 0},
    {17, "GaussFilterEffect", "gauss.emat", 0},
};

// Installs process-wide hooks for each test and puts the earlier ones back. The destructor undoes
// the loader, the services and the manager in the reverse of their set-up order.
class SampleWorldSetup : public ::testing::Test {
 protected:
  SampleWorldSetup() {
    zrn::InstallPostProcessManager();
    zrn::InstallSkyKitMaterialClasses();
    zrn::RegisterBuiltInMaterialClasses(*system_);
    system_->MakeCurrent();
    system_->SetFileParser(&ReadSampleMaterial);
    manager_ = new zrn::PostProcessManager();
    engine_.AddModule(manager_);
    previousLoader_ = zrn::InstallWorldMaterialLoader(&ServerWorldMaterials());
    // Installing null hands back the services that were there before. They have to be fetched
    // here, as the next call returns nothing the fixture could restore.
    previousSetup_ = InstallWorldSetupServices(nullptr);
    InstallServerWorldSetupServices();
  }
  ~SampleWorldSetup() override {
    InstallWorldSetupServices(previousSetup_);
    zrn::InstallWorldMaterialLoader(previousLoader_);
    engine_.RemoveModule(manager_);
    // The fixture lets go of its own pointer last, after the engine has dropped the module.
    manager_->Release();
  }

  // Declared before the material system, so the engine is destroyed after it.
  zrn::Engine engine_{nullptr, "", 1 << 16};
  // Held by pointer so that a test can destroy the system early and look at what that logs; the
  // destructor does not touch it.
  std::unique_ptr<zrn::IMaterialSystem> system_ =
      std::make_unique<zrn::IMaterialSystem>(nullptr, nullptr, false);
  zrn::PostProcessManager* manager_ = nullptr;
  zrn::WorldMaterialLoader* previousLoader_ = nullptr;
  WorldSetupServices* previousSetup_ = nullptr;
};

TEST_F(SampleWorldSetup, BindsTheBuiltEffectsWithTheirMaterialsAndGivesEverythingBack) {
  // Declared outside the block, so the log also covers the shutdown of the world and of the
  // material system.
  zrn::test::EngineLogCapture log;
  {
    // The world takes a pointer to this clock, so the seams must be declared first and outlive it.
    vorn::test::WorldSeams seams;
    World world(nullptr, false, &seams.clock);
    LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
    world.SetObjectLandscape(landscape.get());
    world.InitLandscape(landscape.get());

    for (const BoundSlot& bound : kBound) {
      SCOPED_TRACE(bound.effect);
      const zrn::PostProcessSlot& slot = landscape->PostProcess(0, bound.slot);
      // The null checks are ASSERTs because the lines after them dereference the pointers.
      ASSERT_NE(slot.effect, nullptr);
      EXPECT_STREQ(slot.effect->GetClassName(), bound.effect);
      ASSERT_NE(slot.material, nullptr);
      EXPECT_EQ(std::string(slot.material->NameText()),
                std::string("graphics/materials/postprocess/") + bound.file);
      EXPECT_EQ(ClassOf(slot.material.get()), bound.effect);
      EXPECT_EQ(slot.effect->MinimumQuality(), bound.minimumQuality);
    }
    // The clouds have no geometry on a server: their slot is bound and idle.
    const zrn::PostProcessSlot& clouds = landscape->PostProcess(0, 2);
    ASSERT_NE(clouds.effect, nullptr);
    EXPECT_FALSE(clouds.effect->IsActive(0, nullptr, nullptr, clouds.material.get()));
    // Read while the world still stands, so these lines come from the set-up alone.
    for (const std::string& line : log.Texts()) {
      EXPECT_EQ(line.find("Cannot set PP effect"), std::string::npos) << line;
      EXPECT_EQ(line.find("Cannot find PP effect"), std::string::npos) << line;
    }
    const struct {
      int fade;
      const char* file;
    } fades[] = {{0, "colors.emat"},     {1, "chromaber.emat"},    {2, "filmgrainDistort.emat"},
                 {3, "wetdistort.emat"}, {4, "colorgrading.emat"}, {5, "radialblur.emat"}};
    for (const auto& fade : fades) {
      SCOPED_TRACE(fade.file);
      // This is the global PostProcessSlot with its blend and scope materials, not the zrn type of
      // the same name used for the camera slots above.
      const PostProcessSlot& slot = world.MaterialSlot(fade.fade);
      EXPECT_TRUE(slot.loaded);
      ASSERT_NE(slot.blendMaterial, nullptr);
      ASSERT_NE(slot.scopeMaterial, nullptr);
      const std::string file = std::string("graphics/materials/postprocess/") + fade.file;
      // The trailing space belongs to the derived name: fade 0 expects
      // "graphics/materials/postprocess/colors.emat_blend ".
      EXPECT_EQ(std::string(slot.blendMaterial->NameText()), file + "_blend ");
      EXPECT_EQ(std::string(slot.scopeMaterial->NameText()), file + "_scope ");
      EXPECT_EQ(ClassOf(slot.blendMaterial.get()), ClassOf(slot.scopeMaterial.get()));
    }
    // The cast gives null both for a missing UI and for one of another type, so either fails here.
    EXPECT_NE(dynamic_cast<InGameUI*>(world.GetInGameUI()), nullptr)
        << "the server's set-up makes the in-game UI itself";
    // The count spans the whole manager, so it is 17 only if the fades and slot 1 add no effects
    // of their own.
    EXPECT_EQ(manager_->EffectCount(), std::size(kBound)) << "one effect per bound slot";
    // The landscape is declared after the world and so destroyed before it; the world must drop
    // its pointer first. ForgetWorld needs the landscape still alive.
    world.SetObjectLandscape(nullptr);
    zrn::ForgetWorld(landscape.get());
  }
  EXPECT_EQ(manager_->EffectCount(), 0u) << "every binding released";
  // Destroying the system here, with the capture still running, puts any leak report into the
  // lines read next.
  system_.reset();
  for (const std::string& line : log.Texts())
    EXPECT_EQ(line.find("Material leaks"), std::string::npos) << line;
}

}  // namespace
