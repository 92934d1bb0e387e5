// The material bank: one material per (name, type), the three sources, the
// cache of unused materials and its accounting, and loading under the one
// material lock from several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "banks/fileserver/file_server.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/world/global_config_text.h"
#include "textures/tex_material.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The bank is one object for the whole process, so each test empties it before and after, or
// cached materials would carry over into the counts of the next.
class TexMaterialBankTest : public ::testing::Test {
 protected:
  void SetUp() override { GetMaterialBank().FreeAll(); }
  // As a frame ends: the file server lets the requests of the materials
  // go, then every unused material leaves the cache.
  void TearDown() override {
    // FreeAll reaches only materials nobody refers to, so the file server has to drop its
    // references first.
    TheFileServer().WaitAllRequests();
    TheFileServer().Update();
    GetMaterialBank().FreeAll();
  }

  static TexMaterialBank& Bank() { return GetMaterialBank(); }

  // TearDown runs before these members are destroyed, so materials are released while the log and
  // the config still exist.
  const ReportLinesWhileSilenced reported_;
  RecordingFrameFunctions log_;
  GlobalConfigText config_{R"(
    class CfgMaterials { class Metal { pixelShaderID = "NormalMap"; specularPower = 20; surfaceInfo = "#metal"; }; };
    class CfgTextureToMaterial { class Plates { textures[] = {"data\metal_co.paa"}; material = "#Metal"; }; };)"};
};

// Names are compared without regard to case, and the type is part of the key: the same name with
// the road type is a second object. NewDerived goes through the same lookup, so it returns the
// road material already requested.
TEST_F(TexMaterialBankTest, OneMaterialPerNameAndTypeAndADerivedOneForTheRoad) {
  const Ref<TexMaterial> metal = Bank().Request("#METAL");
  EXPECT_EQ(metal.Get(), Bank().Request(MaterialRequest("#metal")).Get());
  EXPECT_STREQ(metal->GetName().CStr(), "#metal");
  const Ref<TexMaterial> road = Bank().Request(MaterialRequest("#metal", RoadMaterialType()));
  EXPECT_NE(road.Get(), metal.Get());
  EXPECT_TRUE(road->GetType().IsEqual(*RoadMaterialType()));
  EXPECT_EQ(road->GetPixelShaderID(), PixelShaderID::Road);
  EXPECT_EQ(road.Get(), Bank().NewDerived(*metal, RoadMaterialType()).Get());
  // The normal type derives nothing: the plain material itself.
  EXPECT_EQ(Bank().NewDerived(*metal, NormalMaterialType()).Get(), metal.Get());
}

TEST_F(TexMaterialBankTest, HashNamesAreReadyAtOnceAndAMissingClassIsReported) {
  const Ref<TexMaterial> metal = Bank().Request("#metal");
  // Nothing has called Load or queried a value yet, so a "#" name is read from the config during
  // the request itself.
  EXPECT_EQ(metal->LoadState(), TexMaterial::kLoaded);
  EXPECT_EQ(metal->pixelShaderID, PixelShaderID::NormalMap);
  EXPECT_EQ(metal->specularPower, 20.0f);
  ASSERT_NE(metal->surfaceInfo.Get(), nullptr);
  EXPECT_STREQ(metal->surfaceInfo->name.CStr(), "#metal");
  const Ref<TexMaterial> missing = Bank().Request("#wood");
  // A class that is not found also counts as loaded: the failure is reported and the material
  // stays usable.
  EXPECT_EQ(missing->LoadState(), TexMaterial::kLoaded);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Material #wood not found in CfgMaterials"));
}

// The failure is settled during Request, so the state is kLoaded at once. It is reported twice, as
// a log line and as an error message.
TEST_F(TexMaterialBankTest, AMissingFileGivesTheDefaultsWithoutAPreload) {
  const Ref<TexMaterial> material = Bank().Request("data\\nowhere.qwmat");
  EXPECT_EQ(material->LoadState(), TexMaterial::kLoaded);
  EXPECT_EQ(material->pixelShaderID, PixelShaderID::Normal);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Cannot load material file data\\nowhere.qwmat"));
  EXPECT_TRUE(
      log_.Contains(Slot::ErrorMessageLevel, "Cannot load material file data\\nowhere.qwmat."));
}

TEST_F(TexMaterialBankTest, TheLastReleaseCachesANamedMaterialAndARequestRevivesIt) {
  Ref<TexMaterial> material = Bank().Request("#metal");
  TexMaterial* const first = material.Get();
  // This drops the last reference. The bank then keeps the object alive, which is why first may
  // still be dereferenced below.
  material.Free();
  EXPECT_EQ(Bank().CachedCount(), 1u);
  // One cached material is counted as 1288 bytes. Materials in use count as nothing, so the figure
  // returns to 0 once the request revives it.
  EXPECT_EQ(Bank().MemoryControlled(), 1288u);
  EXPECT_TRUE(Bank().IsCached(*first));
  material = Bank().Request("#metal");
  EXPECT_EQ(material.Get(), first);
  EXPECT_EQ(Bank().CachedCount(), 0u);
  EXPECT_EQ(Bank().MemoryControlled(), 0u);
}

TEST_F(TexMaterialBankTest, DollarAndEmptyNamesAreDeletedNotCached) {
  for (const char* name : {"$shadow", ""}) {
    // Made without the bank, so only the release decides between caching and deletion. The LLink
    // does not keep the object alive and turns null when it is deleted.
    Ref<TexMaterial> material = new TexMaterial(MaterialRequest(name), true);
    const LLink<TexMaterial> watch(material.Get());
    material.Free();
    EXPECT_TRUE(watch.IsNull()) << name;
    EXPECT_EQ(Bank().CachedCount(), 0u) << name;
  }
}

TEST_F(TexMaterialBankTest, FreeingOneByteReleasesTheOldestMaterial) {
  // Takes the place of the fixture's config for this test, as "#a" and "#b" are defined only here.
  GlobalConfigText config(R"(class CfgMaterials { class A {}; class B {}; };)");
  Ref<TexMaterial> a = Bank().Request("#a");
  Ref<TexMaterial> b = Bank().Request("#b");
  const LLink<TexMaterial> watchA(a.Get());
  const LLink<TexMaterial> watchB(b.Get());
  // The order of release sets the age in the cache: a goes first and is therefore the oldest.
  a.Free();
  b.Free();
  // Whole materials are released until the amount is reached, so asking for 1 byte frees 1288.
  EXPECT_EQ(Bank().Free(1), 1288u);
  EXPECT_TRUE(watchA.IsNull());
  EXPECT_FALSE(watchB.IsNull());
  EXPECT_EQ(Bank().CachedCount(), 1u);
  // Gone from the map too: a new request makes a new one.
  EXPECT_EQ(Bank().MemoryControlledRecent(), 1288u);
  // After two frames without use the material no longer counts as recent, though it stays cached
  // and in the total.
  Bank().OnFrame();
  Bank().OnFrame();
  EXPECT_EQ(Bank().MemoryControlledRecent(), 0u);
  EXPECT_EQ(Bank().MemoryControlled(), 1288u);
  EXPECT_EQ(Bank().FreeAll(), 1288u);
  EXPECT_TRUE(watchB.IsNull());
}

TEST_F(TexMaterialBankTest, TexturesFindTheirMaterialOnlyWhileCfgMaterialsExists) {
  // The config lists the texture in lower case, so finding it by this name shows that the lookup
  // ignores case.
  const Ref<Texture> texture = LoadTexture("DATA\\Metal_CO.paa");
  const Ref<TexMaterial> found = Bank().LoadTextureToMaterial(texture.Get());
  ASSERT_TRUE(found);
  EXPECT_STREQ(found->GetName().CStr(), "#metal");
  EXPECT_FALSE(Bank().LoadTextureToMaterial(LoadTexture("data\\wood_co.paa").Get()));
  // The texture list is the same as before, but CfgMaterials is absent. The texture that found its
  // material above now gets none.
  GlobalConfigText without(
      R"(class CfgTextureToMaterial { class Plates { textures[] = {"data\metal_co.paa"}; material = "#Metal"; }; };)");
  EXPECT_FALSE(Bank().LoadTextureToMaterial(texture.Get()));
}

// Definitions in a data root of their own.
class TexMaterialBankFileTest : public TexMaterialBankTest {
 protected:
  // dataRoot_ is built from the path of folder_, so folder_ must be declared first. It is also
  // destroyed last, after dataRoot_ has gone.
  const vorn::test::TempDir folder_;
  const vorn::test::ScopedCurrentFolder dataRoot_{folder_.Path()};
};

TEST_F(TexMaterialBankFileTest, ACompletionAndAFirstQueryAtOnceReadTheFileOnceAndSeeEveryField) {
  constexpr int kMaterials = 24;
  for (int i = 0; i < kMaterials; ++i) {
    // The flag "Once" is unknown on purpose: each read of a file logs one line about it, so
    // counting those lines counts the reads.
    folder_.Write(
        "m" + std::to_string(i) + ".qwmat",
        R"(pixelShaderID = "Glass"; specularPower = 7; renderFlags[] = {"Once"}; surfaceInfo = "#glass";)");
  }
  std::vector<Ref<TexMaterial>> materials;
  for (int i = 0; i < kMaterials; ++i)
    materials.push_back(Bank().Request(("m" + std::to_string(i) + ".qwmat").c_str()));
  std::atomic<bool> go{false};
  // The file server's thread completes the requests while this one queries.
  std::thread server([&] {
    const ReportLinesWhileSilenced reported;
    // Holds the thread until go is set, so that both sides start on the materials at about the
    // same time.
    while (!go.load()) {
    }
    for (const Ref<TexMaterial>& m : materials) m->RequestDone(nullptr, false);
  });
  go.store(true);
  // Runs from the end while the other thread runs from the start, so the two meet on the way and
  // compete for the same materials.
  for (auto it = materials.rbegin(); it != materials.rend(); ++it) {
    TexMaterial& m = **it;
    // This query makes sure the material is loaded. The plain field read on the next line depends
    // on that load being complete, whichever thread did it.
    EXPECT_EQ(m.GetPixelShaderID(), PixelShaderID::Glass);
    EXPECT_EQ(m.specularPower, 7.0f);
    ASSERT_NE(m.GetSurfaceInfo(), nullptr);
  }
  // Joined before counting, so the log holds the lines of both threads.
  server.join();
  int reads = 0;
  for (const std::string& line : log_.Texts(Slot::LstF))
    reads += line == "Unknown flag Once" ? 1 : 0;
  // 24 files give 24 lines. A larger count would mean that some file was read by both threads.
  EXPECT_EQ(reads, kMaterials);
}

TEST_F(TexMaterialBankFileTest, ConcurrentRequestsAndReleasesKeepOneMaterialPerName) {
  folder_.Write("shared.qwmat", R"(specularPower = 2;)");
  std::vector<std::thread> threads;
  std::atomic<int> distinct{0};
  // The temporary reference ends with this statement, so the material is already cached when the
  // threads start. The pointer is only compared later.
  TexMaterial* const first = Bank().Request("shared.qwmat").Get();
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Four threads make 800 requests in all, and each m is released at the end of its round, so
      // the material keeps moving between use and cache.
      for (int i = 0; i < 200; ++i) {
        const Ref<TexMaterial> m = Bank().Request("shared.qwmat");
        m->Load();
        // Counts rounds that saw a value other than the file's 2, such as one from a load not yet
        // finished.
        if (m->specularPower != 2.0f) distinct.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(distinct.load(), 0);
  // Still one material, now cached.
  EXPECT_EQ(Bank().Request("shared.qwmat").Get(), first);
}

}  // namespace
