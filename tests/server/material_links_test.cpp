// The natives' materials: loaded from the current material system with a
// reference for the caller, given back, and any address asked about
// without being read.

#include "server/material_links.h"

#include <gtest/gtest.h>

#include <memory>

#include "materials/material.h"
#include "materials/material_system.h"
#include "src/base_world/post_process.h"
#include "src/script/engine/material_manager.h"

namespace {

TEST(ServerMaterialLinks, LoadsAnsweredMaterialsWithAReferenceAndTellsLiveOnes) {
  zrn::MaterialManager& manager = ServerMaterialManager();
  EXPECT_EQ(manager.Load("m/crate.emat", 0), nullptr) << "no material system";
  EXPECT_FALSE(manager.IsLive(nullptr));
  {
    zrn::IMaterialSystem system(nullptr, nullptr, false);
    system.MakeCurrent();
    zrn::Material* const made =
        system.GetOrCreateMaterial(zrn::ResourceName::FromName("m/crate.emat"));
    ASSERT_NE(made, nullptr);
    const int32_t before = made->RefCount();

    zrn::Material* const loaded = manager.Load("M/Crate.emat", 0);
    EXPECT_EQ(loaded, made) << "found ignoring case";
    EXPECT_EQ(made->RefCount(), before + 1);
    EXPECT_TRUE(manager.IsLive(loaded));
    manager.Release(loaded);
    EXPECT_EQ(made->RefCount(), before);

    EXPECT_EQ(manager.Load("", 0), nullptr);
    EXPECT_EQ(manager.Load(nullptr, 0), nullptr);
    int notAMaterial = 0;
    EXPECT_FALSE(manager.IsLive(reinterpret_cast<const zrn::Material*>(&notAMaterial)))
        << "an address that is no material is only compared";

    zrn::Material* const clone = made->Clone(2);
    EXPECT_TRUE(manager.IsLive(clone)) << "a clone is live with its master";
    clone->Release();
    EXPECT_FALSE(manager.IsLive(clone)) << "gone with its last reference";
  }
  EXPECT_EQ(manager.Load("m/crate.emat", 0), nullptr);
}

TEST(ServerMaterialLinks, TheWorldHoldsAUseAndAReferenceWhileItKeepsAMaterial) {
  zrn::WorldMaterialLoader& loader = ServerWorldMaterials();
  EXPECT_EQ(loader.LoadMaterial("m/fade.emat"), nullptr) << "no material system";
  zrn::IMaterialSystem system(nullptr, nullptr, false);
  system.MakeCurrent();
  zrn::Material* const made =
      system.GetOrCreateMaterial(zrn::ResourceName::FromName("m/fade.emat"));
  const int32_t references = made->RefCount();
  {
    const std::shared_ptr<zrn::Material> held = loader.LoadMaterial("m/fade.emat");
    ASSERT_EQ(held.get(), made);
    EXPECT_EQ(made->UseCount(), 1);
    EXPECT_EQ(made->RefCount(), references + 1);
    const std::shared_ptr<zrn::Material> again = loader.LoadMaterial("m/fade.emat");
    EXPECT_EQ(made->UseCount(), 2);
  }
  EXPECT_EQ(made->UseCount(), 0) << "both given back";
  EXPECT_EQ(made->RefCount(), references);
  EXPECT_EQ(loader.LoadMaterial("m/absent"), nullptr);
}

// The server's start installs the world's loader: the post-process slots
// the scripts set load their materials through it.
TEST(ServerMaterialLinks, TheStartInstallsTheWorldsLoader) {
  zrn::MaterialManager* const manager = zrn::GetMaterialManager();
  zrn::WorldMaterialLoader* const before = zrn::InstallWorldMaterialLoader(nullptr);
  InstallServerMaterialLinks();
  EXPECT_EQ(zrn::GetMaterialManager(), &ServerMaterialManager());
  EXPECT_EQ(zrn::InstallWorldMaterialLoader(before), &ServerWorldMaterials());
  zrn::SetMaterialManager(manager);
}

}  // namespace
