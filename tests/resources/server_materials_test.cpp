// The server's materials over a mounted folder: a name whose file is there
// is found, for meshes and for particle effects, with or without its
// extension, and the same material is handed out again; a name without a
// file is not found, so its owner reports it and takes the placeholder.

#include "resources/server_materials.h"

#include <gtest/gtest.h>

#include <memory>

#include "resources/material_link.h"
#include "src/base_world/particles/particle_seams.h"
#include "src/system/file_system.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"

namespace zrn {
namespace {

class ServerMaterialsTest : public ::testing::Test {
 protected:
  ServerMaterialsTest() {
    temp_.Write("meshes/wood.emat", "MatCommon {\n}\n");
    temp_.Write("particles/smoke.emat", "MatParticle {\n}\n");
    EXPECT_TRUE(fileSystem_.AddPath(temp_.Path().c_str(), 0, "data", 10, 0));
    SetEngineFileSystem(&fileSystem_);
  }
  ~ServerMaterialsTest() override { ClearEngineFileSystem(&fileSystem_); }

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
};

TEST_F(ServerMaterialsTest, AMeshFindsTheMaterialWhoseFileIsThere) {
  const MaterialLink& link = ServerMaterialLink();
  const CountedRef<MaterialHandle> wood = link.FindMaterial("meshes/wood.emat", 3);
  ASSERT_TRUE(wood);
  EXPECT_EQ(wood->Name(), "meshes/wood.emat");
  EXPECT_EQ(wood->Flags(), 3u) << "no placeholder flag";
  EXPECT_EQ(link.FindMaterial("meshes/wood", 3).Get(), wood.Get()) << "the extension is added";
  EXPECT_NE(link.FindMaterial("meshes/wood.emat", 5).Get(), wood.Get())
      << "one material for each set of flags";
  EXPECT_FALSE(link.FindMaterial("meshes/stone.emat", 3));
  EXPECT_FALSE(link.FindMaterial("", 3)) << "the mount's own folder";
  EXPECT_FALSE(link.FindMaterial("meshes/", 3));
}

TEST_F(ServerMaterialsTest, AParticleEffectFindsAnUntiledMaterialWhoseFileIsThere) {
  ParticleMaterialSource& source = ServerParticleMaterials();
  const std::shared_ptr<ParticleMaterial> smoke =
      source.GetMaterial("particles/smoke.emat", kParticleSpriteMaterial);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->TilesAcross() * smoke->TilesDown(), 1u);
  EXPECT_EQ(source.GetMaterial("particles/smoke.emat", kParticleSpriteMaterial), smoke);
  EXPECT_EQ(source.GetMaterial("particles/fire.emat", kParticleSpriteMaterial), nullptr);
  EXPECT_EQ(source.GetMaterial(nullptr, kParticleSpriteMaterial), nullptr);
}

TEST(ServerMaterialsWithoutFilesTest, NothingIsFoundWithoutAFileSystem) {
  FileSystem* const previous = GetEngineFileSystem();
  SetEngineFileSystem(nullptr);
  EXPECT_FALSE(ServerMaterialLink().FindMaterial("meshes/other.emat", 3));
  EXPECT_EQ(ServerParticleMaterials().GetMaterial("particles/other.emat", kParticleSpriteMaterial),
            nullptr);
  SetEngineFileSystem(previous);
}

}  // namespace
}  // namespace zrn
