/*
 * Exercises textures against a recording device: how they are made, filled, locked, uploaded,
 * copied, swapped and released. Each test makes textures on the fixture's device, calls the
 * texture's methods, then checks the device's lists and counters or the bytes stored for one
 * subresource with row padding left out. The device is shared by all textures of a test, so a test
 * clears a list or notes a counter just before the step it measures. Formats are plain numbers;
 * the expected sizes show format 87 at four bytes per pixel.
 */
#include "resources/textures/zrn_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "resources/images/image_data.h"
#include "resources/images/texture_formats.h"
#include "tests/src/render/recording_device.h"

namespace zrn {
namespace {

using render_test::RecordedTexture;
using render_test::RecordingDevice;

// An image in memory whose every byte is its offset's low byte plus a seed.
std::unique_ptr<MemoryImageData> PatternImage(uint32_t width, uint32_t height, uint32_t mips,
                                              uint32_t format, uint32_t flags = 0,
                                              uint32_t depth = 1, uint8_t seed = 1) {
  auto owned = std::make_unique<MemoryImageData>();
  MemoryImageData& image = *owned;
  // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
  // in a function that returns one.
  EXPECT_EQ(image.Create(width, height, depth, mips, format, flags, 0), kImageOk);
  for (uint32_t face = 0; face < image.FaceCount(); ++face)
    for (uint32_t mip = 0; mip < mips; ++mip) {
      ImageLock level;
      EXPECT_TRUE(image.LockLevel(face, mip, level));
      // The sum wraps at 256. With seed 1, offset 10 of face 2, mip 1 holds 10 + 1 + 14 + 1 = 26.
      // The weight 7 gives each face and mip its own start value while there are at most seven
      // mips, so a level written to the wrong subresource shows up.
      for (uint64_t i = 0; i < level.levelBytes; ++i)
        level.data[i] = static_cast<unsigned char>(i + seed + face * 7 + mip);
    }
  return owned;
}

// Copies the level's bytes into a new vector, so the result no longer depends on the image and can
// be compared directly with a subresource's packed bytes.
std::vector<unsigned char> LevelBytes(MemoryImageData& image, uint32_t face, uint32_t mip) {
  ImageLock level;
  EXPECT_TRUE(image.GetLevelData(face, mip, level));
  return {level.data, level.data + level.levelBytes};
}

// Textures are locals of the test body, so they are gone before the fixture destroys the device
// they were made on.
class TextureTest : public ::testing::Test {
 protected:
  // Gives every texture the same name and type; a test that needs others calls CreateTexture
  // itself. The reference is empty when creation is refused or fails.
  TextureRef Make(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format,
                  uint32_t flags) {
    return CreateTexture(device_, ResourceName::FromName("t/test.edds"), width, height, depth, mips,
                         format, flags, kTextureTypeDefault);
  }
  // The framework builds a new fixture for each test, so counters, lists and memory totals start
  // afresh.
  RecordingDevice device_;
};

// ---- creation ---------------------------------------------------------------------------

TEST_F(TextureTest, TheKindFollowsTheSizeAndFlags) {
  // Height 1 alone makes a row one-dimensional, but 1 x 1 needs the flag for that. The cube flag
  // outranks the row rule: 16 x 1 becomes a 2D texture of six slices. A depth of 4 means a volume
  // unless the array flag turns it into four slices.
  struct Case {
    uint32_t width, height, depth, flags;
    DeviceTextureKind kind;
    ShaderViewKind view;
    uint32_t arraySize;
  } const cases[] = {
      {256, 1, 1, 0, DeviceTextureKind::k1D, ShaderViewKind::k1D,
       1},  // a row is one-dimensional unasked
      {1, 1, 1, 0, DeviceTextureKind::k2D, ShaderViewKind::k2D, 1},
      {1, 1, 1, TEXFLAG_1D, DeviceTextureKind::k1D, ShaderViewKind::k1D, 1},
      {16, 16, 1, 0, DeviceTextureKind::k2D, ShaderViewKind::k2D, 1},
      {16, 1, 1, TEXFLAG_CUBE, DeviceTextureKind::k2D, ShaderViewKind::kCube, 6},
      {16, 16, 4, TEXFLAG_ARRAY, DeviceTextureKind::k2D, ShaderViewKind::k2DArray, 4},
      {16, 16, 4, 0, DeviceTextureKind::k3D, ShaderViewKind::k3D, 1},
      {16, 16, 1, TEXFLAG_3D, DeviceTextureKind::k3D, ShaderViewKind::k3D, 1},
  };
  for (const Case& c : cases) {
    // Both lists must be empty here, since the checks below expect exactly one creation and one
    // view per case.
    device_.created.clear();
    device_.shaderViews.clear();
    const TextureRef texture = Make(c.width, c.height, c.depth, 1, 87, c.flags);
    ASSERT_TRUE(texture) << c.width << "x" << c.height;
    ASSERT_EQ(device_.created.size(), 1u);
    EXPECT_EQ(device_.created[0].kind, c.kind)
        << c.width << "x" << c.height << " flags " << c.flags;
    EXPECT_EQ(device_.created[0].arraySize, c.arraySize);
    ASSERT_EQ(device_.shaderViews.size(), 1u);
    EXPECT_EQ(device_.shaderViews[0], c.view);
    EXPECT_TRUE(device_.resources.count(texture.Get()))
        << "a made texture joins the renderer's list";
  }
}

TEST_F(TextureTest, UsageBindFlagsAndSrgbFollowTheFlags) {
  // One row per usage or binding. gainsDefault is true exactly where the usage is kDefault, and
  // the staging row is the one without bind flags. The sRGB flag changes the format handed to the
  // device, 87 to 91, not the number the caller passes.
  struct Case {
    uint32_t flags;
    DeviceUsage usage;
    uint32_t bind, cpu, format;
    bool gainsDefault;
  } const cases[] = {
      {0, DeviceUsage::kDefault, kDeviceBindShaderResource, 0, 87, true},
      {TEXFLAG_DYNAMIC, DeviceUsage::kDynamic, kDeviceBindShaderResource, kDeviceCpuWrite, 87,
       false},
      {TEXFLAG_STAGING | TEXFLAG_CPU_READ, DeviceUsage::kStaging, 0,
       kDeviceCpuWrite | kDeviceCpuRead, 87, false},
      {TEXFLAG_SRGB | TEXFLAG_RENDER_TARGET, DeviceUsage::kDefault,
       kDeviceBindShaderResource | kDeviceBindRenderTarget, 0, 91, true},
      {TEXFLAG_UNORDERED_ACCESS, DeviceUsage::kDefault,
       kDeviceBindShaderResource | kDeviceBindUnorderedAccess, 0, 87, true},
  };
  for (const Case& c : cases) {
    device_.created.clear();
    // Two mips, so that the view counts below can tell one view per mip from one view per texture.
    const TextureRef texture = Make(8, 8, 1, 2, 87, c.flags);
    ASSERT_TRUE(texture);
    const DeviceTextureDesc& desc = device_.created.at(0);
    EXPECT_EQ(desc.usage, c.usage) << c.flags;
    EXPECT_EQ(desc.bindFlags, c.bind) << c.flags;
    EXPECT_EQ(desc.cpuAccess, c.cpu) << c.flags;
    EXPECT_EQ(desc.format, c.format) << c.flags;
    EXPECT_EQ(texture->HasFlags(TEXFLAG_DEFAULT), c.gainsDefault) << c.flags;
    // Render target and unordered access views are made per mip: two mips give two views, and
    // without the flag there are none.
    EXPECT_EQ(texture->RenderTargetViewCount(), (c.flags & TEXFLAG_RENDER_TARGET) != 0 ? 2u : 0u);
    EXPECT_EQ(texture->UnorderedAccessViewCount(),
              (c.flags & TEXFLAG_UNORDERED_ACCESS) != 0 ? 2u : 0u);
    EXPECT_EQ(texture->ShaderResourceView() != nullptr, c.bind != 0)
        << "staging textures get no view";
  }
}

TEST_F(TextureTest, AFullChainTakesItsMipCountFromTheDeviceAndItsPaddedMemorySize) {
  // A mip count of 0 asks for the full chain, here 4 x 4, 2 x 2 and 1 x 1.
  const TextureRef texture = Make(4, 4, 1, 0, 87, 0);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->MipCount(), 3u);
  // Rows of 16, 8 and 4 bytes each count as 16, times 4, 2 and 1 rows.
  EXPECT_EQ(texture->MemorySize(), 112u) << "64 + 32 + 16: each row pitch raised to 16 bytes";
  EXPECT_EQ(device_.MemoryTotals().other.load(), 112);
  const TextureRef cube = Make(4, 4, 1, 0, 87, TEXFLAG_CUBE);
  // Each of the six faces carries the whole padded chain, 672 bytes together.
  EXPECT_EQ(cube->MemorySize(), 6 * 112u);
  // Block formats are padded per surface, not per row. The 8 x 8 level takes 32 bytes and the
  // three smaller ones count 16 each, 80 in all, booked under render targets because of the flag.
  const TextureRef blocks = Make(8, 8, 1, 0, 71, TEXFLAG_RENDER_TARGET);
  EXPECT_EQ(blocks->MemorySize(), 32u + 16u + 16u + 16u)
      << "block levels: surface sizes raised to 16";
  EXPECT_EQ(device_.MemoryTotals().renderTargets.load(), 80);

  Texture* const raw = blocks.Get();
  // Releasing drops the device texture while the Texture object lives on, held by blocks, so its
  // size can still be asked for and must read 0.
  raw->ReleaseDeviceObjects();
  EXPECT_EQ(raw->MemorySize(), 0u);
  EXPECT_EQ(device_.MemoryTotals().renderTargets.load(), 0)
      << "the last device reference leaves the total";
}

TEST_F(TextureTest, AViewSharesTheDeviceTextureWhichLeavesTheTotalOnlyWithItsLastReference) {
  TextureRef source = Make(4, 4, 1, 0, 87, 0);
  // The view is a second Texture object on the same device texture. Its memory is booked once, so
  // the total stays at 112 when the source goes and falls to 0 when the view lets go.
  const TextureRef view =
      CreateTextureView(device_, ResourceName::FromName("v.edds"), *source, TEXFLAG_NOT_CACHED);
  EXPECT_EQ(view->GetDeviceTexture(), source->GetDeviceTexture());
  EXPECT_TRUE(view->HasFlags(TEXFLAG_PLACEHOLDER | TEXFLAG_NOT_CACHED));
  EXPECT_TRUE(source->HasFlags(TEXFLAG_LENT));
  EXPECT_EQ(view->MipCount(), 3u);
  source.Reset();
  EXPECT_EQ(device_.MemoryTotals().other.load(), 112) << "the view still holds it";
  view->ReleaseDeviceObjects();
  EXPECT_EQ(device_.MemoryTotals().other.load(), 0);
}

TEST_F(TextureTest, CreationRetriesThroughTheOutOfMemoryHandlerSixTimesAtMost) {
  // The device refuses the next two creations, so one Make costs three calls: two failures and the
  // success.
  device_.failTextures = 2;
  EXPECT_TRUE(Make(4, 4, 1, 1, 87, 0)) << "the third attempt succeeds";
  EXPECT_EQ(device_.textureCreations, 3);
  device_.textureCreations = 0;
  // 100 failures outlast every retry, so Make has to give up. The counter is set back first
  // because it still holds the three calls from above.
  device_.failTextures = 100;
  EXPECT_FALSE(Make(4, 4, 1, 1, 87, 0));
  EXPECT_LE(device_.textureCreations, Texture::kCreationAttempts);
  // The lower bound shows that the device was really asked and the request was not turned down
  // beforehand.
  EXPECT_GE(device_.textureCreations, 1);
}

TEST_F(TextureTest, SizesPastTheImageLimitsOrFormatsWithoutASizeAreNotMade) {
  EXPECT_FALSE(Make(0, 4, 1, 1, 87, 0));
  EXPECT_FALSE(Make(kMaxImageSide + 1, 4, 1, 1, 87, 0));
  EXPECT_FALSE(Make(4, 4, 1, 1, 72, 0)) << "unit size 0";
  // A 4 x 4 texture has three mips at most, so a fourth is refused.
  EXPECT_FALSE(Make(4, 4, 1, 4, 87, 0)) << "more mips than the chain has";
  // All four requests are turned down before the device is called, so none of them reaches the
  // retry loop.
  EXPECT_EQ(device_.textureCreations, 0);
}

// ---- fills ---------------------------------------------------------------------------------

TEST_F(TextureTest, FillColorPacksChannelsAsBgraBytes) {
  const TextureRef texture = Make(2, 2, 1, 1, 87, 0);
  // The arguments are red, green, blue and alpha, then x, y, width and height.
  ASSERT_EQ(texture->FillColor(1, 0, 0, 1, 0, 0, 2, 2), kImageOk);
  const std::vector<unsigned char> bytes = RecordingDevice::Of(*texture).Packed(0);
  for (size_t pixel = 0; pixel < 4; ++pixel) {
    EXPECT_EQ(bytes[pixel * 4 + 0], 0) << "B";
    EXPECT_EQ(bytes[pixel * 4 + 1], 0) << "G";
    EXPECT_EQ(bytes[pixel * 4 + 2], 255) << "R";
    EXPECT_EQ(bytes[pixel * 4 + 3], 255) << "A";
  }
  // The rectangle is pixel (1, 1), the last of four, at byte 12. Blue -1 clamps to 0, green 2 to
  // 255, red 0.5 gives 127.5 and becomes 128, and alpha 0.25 gives 63.75 and becomes 64.
  ASSERT_EQ(texture->FillColor(0.5f, 2.0f, -1.0f, 0.25f, 1, 1, 1, 1), kImageOk);
  const std::vector<unsigned char> part = RecordingDevice::Of(*texture).Packed(0);
  EXPECT_EQ(std::vector<unsigned char>(part.begin() + 12, part.end()),
            (std::vector<unsigned char>{0, 255, 128, 64}))
      << "a rectangle is boxed; 127.5 rounds to even, channels out of 0 ... 1 are clamped";
  EXPECT_EQ(part[0], 0);
  EXPECT_EQ(part[2], 255) << "outside the rectangle unchanged";
  // Starting at x 1 with width 2 ends at 3 on a level 2 wide. The fill is refused, not clipped.
  EXPECT_EQ(texture->Fill(0, 1, 1, 2, 1), kImageDamaged) << "past the right edge";
}

TEST_F(TextureTest, FillWritesZerosForFormatsItCannotFill) {
  const TextureRef texture = Make(2, 2, 1, 1, 2, 0);  // 16-byte pixels
  ASSERT_TRUE(texture);
  // The call reports success although the value is not written, so a caller cannot tell from the
  // result. All bits are set in the value to make any byte of it visible below.
  ASSERT_EQ(texture->Fill(0xFFFFFFFF, 0, 0, 2, 2), kImageOk);
  for (const unsigned char byte : RecordingDevice::Of(*texture).Packed(0)) ASSERT_EQ(byte, 0);
}

TEST_F(TextureTest, FillAndUploadReachEverySliceOfAnArray) {
  const TextureRef texture = Make(2, 2, 3, 1, 87, TEXFLAG_ARRAY);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Slices(), 3u);
  // Fill takes no slice, so it has to visit all three. The value is stored low byte first, which
  // puts 0x44 at offset 0.
  ASSERT_EQ(texture->Fill(0x11223344, 0, 0, 2, 2), kImageOk);
  for (uint32_t slice = 0; slice < 3; ++slice)
    EXPECT_EQ(RecordingDevice::Of(*texture).Packed(slice)[0], 0x44) << slice;
  // Slices count from 0, so 3 is the first one out of range. The temporary vector lives until the
  // whole expression ends, which keeps its pointer valid during the call.
  EXPECT_EQ(texture->UpdateLevel(3, 0, std::vector<unsigned char>(16).data(), nullptr),
            kImageDamaged)
      << "the fourth slice of a three-slice array";
}

// ---- locks ---------------------------------------------------------------------------------

TEST_F(TextureTest, AnImmutableTextureLocksACpuBufferOnlyBeforeItHasItsDeviceTexture) {
  const TextureRef texture = Make(4, 4, 1, 1, 87, TEXFLAG_IMMUTABLE);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr) << "immutable textures wait for their data";
  TextureBox box;
  box.x1 = box.y1 = 2;
  TextureLock lock;
  EXPECT_FALSE(texture->Lock(0, &box, lock, nullptr, false)) << "no box for an immutable texture";
  TextureLockDescription description;
  // With no device texture yet, the lock hands out a CPU buffer, tightly packed: 4 pixels of 4
  // bytes make the row pitch 16, and 4 rows make 64. A bindFlags of -1 in the description goes
  // with such a lock.
  ASSERT_TRUE(texture->Lock(0, nullptr, lock, &description, false));
  EXPECT_EQ(description.bindFlags, -1);
  EXPECT_EQ(lock.rowPitch, 16u);
  EXPECT_EQ(lock.slicePitch, 64u);
  for (uint32_t i = 0; i < 64; ++i) lock.data[i] = static_cast<unsigned char>(i);
  // The unlock creates the device texture from the buffer, so all bytes must be written before it.
  // From then on no further lock is granted.
  texture->Unlock(0);
  ASSERT_NE(texture->GetDeviceTexture(), nullptr) << "the unlock made it from the buffer";
  EXPECT_EQ(device_.created.back().usage, DeviceUsage::kImmutable);
  EXPECT_EQ(RecordingDevice::Of(*texture).Packed(0)[63], 63);
  EXPECT_TRUE(device_.resources.count(texture.Get()));
  EXPECT_FALSE(texture->Lock(0, nullptr, lock, nullptr, false))
      << "an immutable device texture is never written";
}

TEST_F(TextureTest, LocksOfTheWrongKindOrOutsideTheLevelAreRefused) {
  // Each shape has its own lock call: Lock for flat textures, LockSlice for cubes, LockVolume for
  // volumes. The flat one has four mips, 8 down to 1, so mip 4 is the first past the chain.
  const TextureRef flat = Make(8, 8, 1, 0, 87, TEXFLAG_DYNAMIC);
  const TextureRef cube = Make(8, 8, 1, 1, 87, TEXFLAG_DYNAMIC | TEXFLAG_CUBE);
  const TextureRef volume = Make(8, 8, 4, 1, 87, TEXFLAG_DYNAMIC);
  TextureLock lock;
  EXPECT_FALSE(cube->Lock(0, nullptr, lock, nullptr, false));
  EXPECT_FALSE(volume->Lock(0, nullptr, lock, nullptr, false));
  EXPECT_FALSE(flat->LockSlice(0, 0, nullptr, lock, nullptr, false));
  EXPECT_FALSE(flat->LockVolume(0, nullptr, lock, nullptr, false));
  EXPECT_FALSE(cube->LockSlice(6, 0, nullptr, lock, nullptr, false));
  EXPECT_FALSE(flat->Lock(4, nullptr, lock, nullptr, false)) << "mip past the chain";
  TextureBox outside;
  outside.x1 = 5;
  outside.y1 = 1;
  EXPECT_FALSE(flat->Lock(1, &outside, lock, nullptr, false)) << "mip 1 is 4 wide";
  // A box left at its defaults is refused by Lock, whereas UpdateLevel accepts an empty box as
  // nothing to do.
  TextureBox empty;
  EXPECT_FALSE(flat->Lock(0, &empty, lock, nullptr, false));
  // Every refusal above has to come before the device is asked to map; otherwise a level would
  // stay mapped with no unlock to follow.
  EXPECT_TRUE(device_.mapModes.empty()) << "nothing was mapped";

  TextureBox inside;
  inside.x0 = 1;
  inside.y0 = 2;
  inside.x1 = 3;
  inside.y1 = 3;
  ASSERT_TRUE(flat->Lock(0, &inside, lock, nullptr, false));
  EXPECT_EQ(device_.mapModes.back(), DeviceMapMode::kWriteDiscard);
  // The pointer is moved to the box's first pixel: x 1 adds 4 bytes and y 2 adds two rows of 32,
  // 68 in all. The row pitch stays that of the whole level.
  EXPECT_EQ(lock.data, RecordingDevice::Of(*flat).At(0).bytes.data() + 4 + 2 * 32)
      << "moved to the box";
  flat->Unlock(0);
  EXPECT_EQ(device_.textureUnmaps, 1);
  ASSERT_TRUE(volume->LockVolume(0, nullptr, lock, nullptr, false));
  // One depth slice is 8 rows of 32 bytes, 256 in all.
  EXPECT_EQ(lock.slicePitch, 8u * 32u);
  volume->Unlock(0);
}

// ---- uploads and level updates ------------------------------------------------------------------

TEST_F(TextureTest, UploadImageWritesEveryLevelOfEveryFace) {
  // Six faces of four mips make 24 levels, each with its own pattern start, so swapped faces or
  // mips cannot pass.
  const auto image = PatternImage(8, 8, 4, 87, kImageCube);
  const TextureRef texture = Make(8, 8, 1, 4, 87, TEXFLAG_CUBE);
  ASSERT_EQ(texture->UploadImage(*image, 0, 0, 0), kImageOk);
  for (uint32_t face = 0; face < 6; ++face)
    for (uint32_t mip = 0; mip < 4; ++mip)
      EXPECT_EQ(RecordingDevice::Of(*texture).Packed(texture->SubresourceIndex(face, mip)),
                LevelBytes(*image, face, mip))
          << face << " " << mip;

  const auto flat = PatternImage(8, 8, 4, 87);
  // This texture has no device texture until the upload supplies all its levels. The second upload
  // is refused because the device texture then exists and cannot be rewritten.
  const TextureRef immutable = Make(8, 8, 1, 4, 87, TEXFLAG_IMMUTABLE);
  ASSERT_EQ(immutable->UploadImage(*flat, 0, 0, 0), kImageOk);
  EXPECT_EQ(device_.created.back().usage, DeviceUsage::kImmutable);
  EXPECT_EQ(RecordingDevice::Of(*immutable).Packed(3), LevelBytes(*flat, 0, 3));
  EXPECT_EQ(immutable->UploadImage(*flat, 0, 0, 0), kImageDamaged)
      << "an immutable texture is uploaded once";
}

TEST_F(TextureTest, AnImageSmallerOrOffsetIsWrittenIntoItsBoxAndNothingElse) {
  // Makes the device's rows wider than the image's, so that a copy using one pitch for both sides
  // would misplace every row after the first.
  device_.pitchPadding = 12;
  const TextureRef texture = Make(8, 8, 1, 2, 87, 0);
  const std::vector<unsigned char> before = RecordingDevice::Of(*texture).Packed(0);
  const auto image = PatternImage(2, 2, 2, 87);
  // The offset applies to the top level and is halved for each mip: the 2 x 2 level lands at (4,
  // 2) and the 1 x 1 level at (2, 1).
  ASSERT_EQ(texture->UploadImage(*image, 4, 2, 0), kImageOk);
  const std::vector<unsigned char> after = RecordingDevice::Of(*texture).Packed(0);
  const std::vector<unsigned char> source = LevelBytes(*image, 0, 0);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      const bool inBox = x >= 4 && x < 6 && y >= 2 && y < 4;
      const size_t at = (y * 8 + x) * 4;
      const std::vector<unsigned char> pixel(after.begin() + at, after.begin() + at + 4);
      // Inside the box the source position is relative to its corner: target pixel (5, 3) takes
      // source pixel (1, 1), index 1 * 2 + 1 = 3, bytes 12 to 15. Elsewhere the earlier bytes must
      // still be there.
      const std::vector<unsigned char> expected =
          inBox ? std::vector<unsigned char>(source.begin() + ((y - 2) * 2 + (x - 4)) * 4,
                                             source.begin() + ((y - 2) * 2 + (x - 4)) * 4 + 4)
                : std::vector<unsigned char>(before.begin() + at, before.begin() + at + 4);
      EXPECT_EQ(pixel, expected) << x << "," << y;
    }
  const std::vector<unsigned char> mip1 = RecordingDevice::Of(*texture).Packed(1);
  // Mip 1 is 4 pixels wide, so (2, 1) is pixel 6 and starts at byte 24.
  EXPECT_EQ(std::vector<unsigned char>(mip1.begin() + (1 * 4 + 2) * 4,
                                       mip1.begin() + (1 * 4 + 2) * 4 + 4),
            LevelBytes(*image, 0, 1))
      << "mip 1 at (2, 1)";
}

TEST_F(TextureTest, MismatchesAndOutOfRangeUpdatesGiveThreeAndChangeNothing) {
  const TextureRef texture = Make(8, 8, 1, 2, 87, 0);
  ASSERT_EQ(texture->Fill(0x01020304, 0, 0, 8, 8), kImageOk);
  const std::vector<unsigned char> before = RecordingDevice::Of(*texture).Packed(0);
  // Noted after the fill, so that the fill's own updates do not count against the refused calls.
  const int updatesBefore = device_.textureUpdates;

  // Each of these three images differs from the texture in one respect: format, cube faces or
  // depth.
  const auto otherFormat = PatternImage(8, 8, 2, 88);
  const auto cube = PatternImage(8, 8, 2, 87, kImageCube);
  const auto volume = PatternImage(8, 8, 2, 87, 0, 4);
  for (MemoryImageData* image : {otherFormat.get(), cube.get(), volume.get()})
    EXPECT_EQ(texture->UploadImage(*image, 0, 0, 0), kImageDamaged);
  const TextureRef cubeTexture = Make(8, 8, 1, 2, 87, TEXFLAG_CUBE);
  const auto flat = PatternImage(8, 8, 2, 87);
  EXPECT_EQ(cubeTexture->UploadImage(*flat, 0, 0, 0), kImageDamaged) << "a flat image into a cube";

  // 1024 bytes, four times the top level, so that a box wrongly let through would still read
  // inside the buffer.
  const std::vector<unsigned char> data(8 * 8 * 4 * 4, 0xEE);
  // Boxes list left, top, right, bottom, front and back, with ends exclusive: right 9 exceeds a
  // width of 8, bottom 5 exceeds the height 4 of mip 1. Rows with boxed false pass a null box,
  // which means the whole level.
  struct Case {
    uint32_t slice, mip;
    TextureBox box;
    bool boxed;
    const char* what;
  } const cases[] = {
      {1, 0, {}, false, "slice past the slices"},
      {0, 2, {}, false, "mip past the mips"},
      {0, 0, {0, 0, 9, 1, 0, 1}, true, "x past the level"},
      {0, 1, {0, 0, 1, 5, 0, 1}, true, "y past mip 1"},
      {0, 0, {0, 0, 1, 1, 0, 2}, true, "z past a flat level"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(texture->UpdateLevel(c.slice, c.mip, data.data(), c.boxed ? &c.box : nullptr),
              kImageDamaged)
        << c.what;
  // Left and right are both 2, so the box has no width despite its two rows. That is success
  // without work, unlike the out-of-range boxes above.
  const TextureBox empty{2, 2, 2, 4, 0, 1};
  EXPECT_EQ(texture->UpdateLevel(0, 0, data.data(), &empty), kImageOk) << "an empty box is no work";
  EXPECT_EQ(device_.textureUpdates, updatesBefore);
  EXPECT_EQ(RecordingDevice::Of(*texture).Packed(0), before);

  const TextureRef immutable = Make(8, 8, 1, 1, 87, TEXFLAG_IMMUTABLE);
  // Refused even though this texture has no device texture yet: its data comes in through a lock
  // or UploadImage, not level by level.
  EXPECT_EQ(immutable->UpdateLevel(0, 0, data.data(), nullptr), kImageDamaged);
}

TEST_F(TextureTest, DynamicAndStagingLevelsAreWrittenThroughALockAcrossPitches) {
  device_.pitchPadding = 8;
  // The braced uint32_t gives both list elements the same type, which the deduction of the loop's
  // initializer list requires.
  for (const uint32_t flags : {uint32_t{TEXFLAG_DYNAMIC}, TEXFLAG_STAGING | TEXFLAG_CPU_READ}) {
    const TextureRef texture = Make(4, 4, 1, 1, 87, flags);
    std::vector<unsigned char> data(64);
    // Values run from 0 to 189 without wrapping, so all 64 bytes differ and a shifted row cannot
    // go unnoticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 3);
    const int updates = device_.textureUpdates;
    ASSERT_EQ(texture->UpdateLevel(0, 0, data.data(), nullptr), kImageOk);
    EXPECT_EQ(device_.textureUpdates, updates) << "mapped, not updated";
    EXPECT_EQ(RecordingDevice::Of(*texture).Packed(0), data);
  }
}

// ---- copies and swaps
// ---------------------------------------------------------------------------------

TEST_F(TextureTest, CopyFromALongerChainCopiesItsLastMips) {
  // Mip 7 of a 512 chain is 4 x 4, the target's top size. Ten mips less three gives the offset 7,
  // and the recorded pairs are target mip, then source mip.
  const TextureRef source = Make(512, 512, 1, 10, 87, 0);
  const TextureRef target = Make(4, 4, 1, 3, 87, 0);
  ASSERT_EQ(source->Fill(0xA0B0C0D0, 0, 0, 512, 512), kImageOk);
  device_.regionCopies.clear();
  ASSERT_EQ(target->CopyFrom(*source), kImageOk);
  EXPECT_EQ(device_.regionCopies,
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 7}, {1, 8}, {2, 9}}));
  EXPECT_EQ(RecordingDevice::Of(*target).Packed(0), RecordingDevice::Of(*source).Packed(7));

  const TextureRef same = Make(512, 512, 1, 10, 87, 0);
  ASSERT_EQ(same->CopyFrom(*source), kImageOk);
  EXPECT_EQ(device_.resourceCopies, 1) << "equal chains copy the whole resource";
  // A Texture built directly, not through CreateTexture, has no device texture, and the copy is
  // refused whichever side it stands on.
  Texture noDevice(device_);
  EXPECT_EQ(noDevice.CopyFrom(*source), kImageDamaged);
  EXPECT_EQ(target->CopyFrom(noDevice), kImageDamaged);
  EXPECT_EQ(source->CopyFrom(*target), kImageDamaged) << "a shorter chain cannot fill a longer one";
}

TEST_F(TextureTest, SwapContentsExchangesTheContentsAndKeepsNameAndType) {
  const TextureRef a = Make(8, 8, 1, 0, 87, TEXFLAG_NOT_CACHED);
  // Made without the helper, because the test needs a name and type that differ from those of the
  // first texture.
  TextureRef b = CreateTexture(device_, ResourceName::FromName("t/b.edds"), 2, 4, 1, 1, 71, 0,
                               kTextureTypeNormal);
  // Both pointers are read before the swap; afterwards each must be found in the other object.
  DeviceTexture* const aDevice = a->GetDeviceTexture();
  DeviceTexture* const bDevice = b->GetDeviceTexture();
  a->SwapContents(*b);
  EXPECT_EQ(a->GetDeviceTexture(), bDevice);
  EXPECT_EQ(b->GetDeviceTexture(), aDevice);
  EXPECT_EQ(a->Width(), 2u);
  EXPECT_EQ(a->Height(), 4u);
  EXPECT_EQ(a->MipCount(), 1u);
  EXPECT_EQ(a->Format(), 71u);
  // Caching flags travel with the contents, while name and type belong to the object and stay.
  // Anyone who looks a texture up by name thus gets the new contents.
  EXPECT_FALSE(a->HasFlags(TEXFLAG_NOT_CACHED));
  EXPECT_STREQ(a->Name().Name(), "t/test.edds");
  EXPECT_EQ(a->Type(), kTextureTypeDefault);
  EXPECT_EQ(b->Type(), kTextureTypeNormal);
}

}  // namespace
}  // namespace zrn
