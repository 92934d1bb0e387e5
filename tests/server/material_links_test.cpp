// The natives' materials: loaded from the current material system with a
// reference for the caller, given back, and any address asked about
// without being read.

#include "server/material_links.h"

#include <gtest/gtest.h>

#include "materials/material.h"
#include "materials/material_system.h"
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

}  // namespace
