/*
 * Checks what textures do on a device that has no graphics behind it. The first two tests build a
 * NullTextureDevice directly and show that an immutable texture can exist as an object, while
 * uploads, copies, staging textures, procedural textures and parameter pages fail. The last runs a
 * whole resource manager without a device: an asynchronous request still yields a named, shared
 * texture, which stays a placeholder after its load has finished.
 */
#include "resources/textures/null_texture_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "resources/images/image_data.h"
#include "resources/textures/dds_writer.h"
#include "resources/textures/params_texture_device.h"
#include "resources/textures/procedural_texture.h"
#include "resources/textures/texture_image_data.h"
#include "src/system/streams.h"
#include "tests/resources/textures/texture_fixture.h"

namespace zrn {
namespace {

// Counts generator calls and writes no pixels, so a count of 0 shows that Generate gave up before
// reaching the generator.
class FlatProcedural final : public ProceduralTexture {
 public:
  using ProceduralTexture::ProceduralTexture;
  int calls = 0;

 protected:
  void GenerateLevel(const ProceduralLevel&) override { ++calls; }
};

// ---- the device alone ---------------------------------------------------------------------

TEST(NullTextureDeviceTest, OnlyImmutableTexturesExistAndEveryDeviceOperationAnswersThree) {
  // Installed before the device is used, since this test has no fixture to capture the log for it.
  const texture_test::TextureLog log;
  NullTextureDevice device;
  for (const uint32_t flags :
       {0u, uint32_t{TEXFLAG_DYNAMIC}, uint32_t{TEXFLAG_STAGING}, uint32_t{TEXFLAG_DEFAULT},
        uint32_t{TEXFLAG_RENDER_TARGET}, uint32_t{TEXFLAG_CUBE}})
    EXPECT_FALSE(CreateTexture2D(device, ResourceName::FromName("a.edds"), 4, 4, 87, flags, 0))
        << flags;
  TextureRef immutable =
      CreateTexture2D(device, ResourceName::FromName("a.edds"), 4, 4, 87, TEXFLAG_IMMUTABLE, 0);
  ASSERT_TRUE(immutable);
  EXPECT_EQ(immutable->GetDeviceTexture(), nullptr);
  EXPECT_EQ(immutable->MemorySize(), 0u);

  EXPECT_EQ(immutable->CreateDeviceTexture(), kImageDamaged);
  MemoryImageData image;
  // Three levels of side 4, 2 and 1, the full chain of a 4x4 image, so the upload is given a
  // complete image and still fails.
  ASSERT_EQ(image.Create(4, 4, 1, 3, 87, 0, 0), kImageOk);
  EXPECT_EQ(immutable->UploadImage(image, 0, 0, 0), kImageDamaged);
  EXPECT_EQ(immutable->Fill(0, 0, 0, 4, 4), kImageDamaged);
  EXPECT_EQ(immutable->CopyFrom(*immutable), kImageDamaged);
  TextureLock lock;
  ASSERT_TRUE(immutable->Lock(0, nullptr, lock, nullptr, false)) << "a CPU buffer needs no device";
  immutable->Unlock(0);
  EXPECT_EQ(immutable->GetDeviceTexture(), nullptr) << "and its unlock makes no device texture";

  // Built directly, because CreateTexture2D returns null on this device for a texture without the
  // immutable flag. The 64 bytes below are its single level, 4 * 4 pixels of 4 bytes.
  Texture plain(device, ResourceName::FromName("p.edds"), 4, 4, 1, 1, 0);
  std::vector<unsigned char> data(64);
  EXPECT_EQ(plain.UpdateLevel(0, 0, data.data(), nullptr), kImageDamaged);
  // Several operations above have failed by now, yet the line must have been logged a single time.
  EXPECT_EQ(log.Count(NullTextureDevice::kNoDeviceLine), 1u) << "said once";
}

TEST(NullTextureDeviceTest, StagingCopiesProceduralTexturesAndParameterPagesAreNotMade) {
  NullTextureDevice device;
  TextureImageData staging(device, "copy");
  // After a failed Create the object can still be asked: it counts just its own size and refuses
  // to lock a level.
  EXPECT_EQ(staging.Create(4, 4, 1, 1, 87, TEXFLAG_CPU_READ, 16), kImageDamaged);
  EXPECT_EQ(staging.GetMemorySize(), TextureImageData::kOwnSize);
  ImageLock level;
  EXPECT_FALSE(staging.LockLevel(0, 0, level));

  FlatProcedural noise(device, 8, 8, 1, 87, true, false, ResourceName::FromName("noise.proc"));
  EXPECT_EQ(noise.GetTexture(), nullptr);
  EXPECT_FALSE(noise.Generate());
  EXPECT_EQ(noise.calls, 0);

  TextureParamsDevice params(device);
  EXPECT_EQ(params.CreateTexture(), nullptr);

  TextureRef immutable =
      CreateTexture2D(device, ResourceName::FromName("a.edds"), 4, 4, 87, TEXFLAG_IMMUTABLE, 0);
  // The file would fit: 128 bytes of headers and at most 84 of pixels for a 4x4 chain. The save
  // therefore does not fail for lack of room.
  std::vector<unsigned char> file(512, 0xAB);
  CUserMemoryOutputStream stream(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_FALSE(WriteTextureFile(stream, *immutable, kTextureFileDDS, 0))
      << "no staging copy, no save";
  EXPECT_EQ(stream.Tell(), 0u);
}

// ---- the server's manager ----------------------------------------------------------------------

class ServerTexturesTest : public texture_test::TextureFilesTest {
 protected:
  ServerTexturesTest() : TextureFilesTest(nullptr) {}
};

TEST_F(ServerTexturesTest, WithoutADeviceAnAsynchronousRequestStillGivesATextureOfItsName) {
  EXPECT_EQ(manager_->Textures().Placeholder(kTextureTypeAlbedo), nullptr)
      << "no placeholders without a device";
  // The log has been captured since before the manager was built, so this also covers the
  // manager's construction.
  EXPECT_EQ(log_.Count(NullTextureDevice::kNoDeviceLine), 0u)
      << "said when a texture first asks, not before";
  EXPECT_FALSE(manager_->GetTexture("tex/a.dds", 0, kTextureTypeAlbedo))
      << "a file texture cannot be made at once";
  EXPECT_EQ(manager_->Textures().Count(), 0u);

  // The request succeeds although there is no placeholder texture to show: the flag is set and the
  // device texture is null. Code that gets a placeholder must therefore not count on a device
  // texture.
  TextureRef texture = manager_->GetTexture("tex/a.dds", TEXFLAG_ASYNC, kTextureTypeNormal);
  ASSERT_TRUE(texture);
  EXPECT_STREQ(texture->Name().Name(), "tex/a.dds");
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_PLACEHOLDER));
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  EXPECT_EQ(texture->Type(), kTextureTypeNormal);
  EXPECT_EQ(manager_->GetTexture("tex/a.dds", TEXFLAG_ASYNC, kTextureTypeNormal).Get(),
            texture.Get());
  // Finishing the load takes it off the pending count even though the upload fails; otherwise
  // FinishLoads would run into its time limit.
  FinishLoads();
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_PLACEHOLDER))
      << "the load finished into it and could not upload";
  EXPECT_FALSE(texture->HasFlags(TEXFLAG_LOADED));
  EXPECT_EQ(log_.Count(NullTextureDevice::kNoDeviceLine), 1u);
  EXPECT_EQ(texture->FlushDevice(), 0u);
}

}  // namespace
}  // namespace zrn
