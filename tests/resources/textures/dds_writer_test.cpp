/*
 * Saves textures as DDS files and checks the result twice: field by field against the header
 * bytes, and by decoding the file through the manager's image loader and comparing the levels.
 * Patterned fills a texture in the recording device, Written or SaveTextureDDS turns it into
 * bytes, and ExpectReadsBack compares the decoded image with that same texture. The device can pad
 * its rows, so the tests also show that padding stays out of the file. Further cases cover refused
 * paths and formats, a stream that runs full, and a staging copy read level by level.
 */
#include "resources/textures/dds_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "resources/images/image_loader.h"
#include "resources/images/texture_formats.h"
#include "resources/textures/texture_image_data.h"
#include "src/system/streams.h"
#include "tests/resources/textures/texture_fixture.h"
#include "tests/src/render/recording_device.h"

namespace zrn {
namespace {

// Copies the bytes because an offset need not be aligned for a direct uint32_t read. The value
// comes out in host byte order, so the expected numbers assume a little-endian host. There is no
// range check: offset + 4 must lie within the file, so assert the size before calling.
uint32_t Word(const std::vector<unsigned char>& file, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, file.data() + offset, 4);
  return value;
}

// Header field offsets in the file (after the four magic bytes).
constexpr size_t kFlags = 8, kHeight = 12, kWidth = 16, kPitch = 20, kMips = 28, kCode = 84,
                 kBits = 88, kCaps = 108, kCaps2 = 112, kDx10 = 128;

// RecordingDeviceHolder must stay the first base: bases are built in order and destroyed in
// reverse, so device_ exists before TextureFilesTest hands its address to the manager, and it
// outlives that manager.
class DdsWriterTest : protected render_test::RecordingDeviceHolder,
                      public texture_test::TextureFilesTest {
 protected:
  DdsWriterTest() : TextureFilesTest(&device_) {}

  // A texture holding a pattern in every level of every face.
  TextureRef Patterned(uint32_t width, uint32_t height, uint32_t mips, uint32_t format,
                       uint32_t flags) {
    TextureRef texture = CreateTexture(device_, ResourceName::FromName("t/saved.edds"), width,
                                       height, 1, mips, format, flags, 0);
    // ASSERT macros can only leave a void function, so a failure is reported here and the null
    // reference is returned by hand.
    EXPECT_TRUE(texture);
    if (!texture) return texture;
    for (uint32_t slice = 0; slice < texture->Slices(); ++slice)
      for (uint32_t mip = 0; mip < texture->MipCount(); ++mip) {
        auto& level =
            render_test::RecordingDevice::Of(*texture).At(texture->SubresourceIndex(slice, mip));
        // Byte 10 of slice 2, mip 1 is 70 + 2 + 1 = 73; the cast keeps the low eight bits of
        // larger sums.
        for (size_t i = 0; i < level.bytes.size(); ++i)
          level.bytes[i] = static_cast<unsigned char>(i * 7 + slice + mip);
      }
    return texture;
  }

  // The buffer is fixed at 4 MiB and does not grow, so a texture saved through here must fit in
  // it, headers included.
  std::vector<unsigned char> Written(Texture& texture) {
    std::vector<unsigned char> file(4 << 20);
    CUserMemoryOutputStream stream(file.data(), static_cast<uint32_t>(file.size()));
    EXPECT_TRUE(WriteTextureFile(stream, texture, kTextureFileDDS, 0));
    file.resize(stream.Tell());
    return file;
  }

  // Reads the file back through the image loader and compares every level
  // with the texture's.
  void ExpectReadsBack(const std::vector<unsigned char>& file, Texture& texture) {
    CBufferInputStream stream(file.data(), file.size());
    MemoryImageData image;
    ImageInfo info;
    // These asserts leave only this helper, not the calling test. They come before the loops
    // because the loops index the texture with the image's own face and mip numbers.
    ASSERT_EQ(manager_->GetImageLoader().LoadImage(stream, info, 0, 0, 0, image), kImageOk);
    ASSERT_EQ(image.Format(), texture.Format());
    ASSERT_EQ(image.Width(), texture.Width());
    ASSERT_EQ(image.MipCount(), texture.MipCount());
    ASSERT_EQ(image.FaceCount(), texture.Slices());
    for (uint32_t face = 0; face < image.FaceCount(); ++face)
      for (uint32_t mip = 0; mip < image.MipCount(); ++mip) {
        ImageLock level;
        ASSERT_TRUE(image.GetLevelData(face, mip, level));
        // Packed gives the rows without device padding, which is how the file stores them, so a
        // whole level compares as one run of bytes.
        EXPECT_EQ(
            std::vector<unsigned char>(level.data, level.data + level.levelBytes),
            render_test::RecordingDevice::Of(texture).Packed(texture.SubresourceIndex(face, mip)))
            << "face " << face << " mip " << mip;
      }
  }
};

TEST_F(DdsWriterTest, A256SquareNineMipTextureWritesTheClassicHeaderAndNineLevels) {
  device_.pitchPadding = 12;  // the levels are packed from a padded pitch
  TextureRef texture = Patterned(256, 256, 9, 87, 0);
  ASSERT_TRUE(SaveTextureDDS("x.DDS", *texture, kTextureFileByPath));
  const std::string saved = vorn::test::TempDir::Read(temp_.File("x.DDS"));
  const std::vector<unsigned char> file(saved.begin(), saved.end());
  uint64_t levels = 0;
  // Adds 4 bytes per pixel for sides 256, 128 and so on down to 1: 4 * 87381 = 349524, which makes
  // the file 349652 bytes. Halving 1 gives 0 and ends the loop.
  for (uint32_t side = 256; side >= 1; side /= 2) levels += 4 * side * side;
  ASSERT_EQ(file.size(), 4 + 124 + levels);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "DDS ");
  EXPECT_EQ(Word(file, 4), 124u);
  // Caps, height, width and pitch make 0xF; pixel format adds 0x1000 and mip count 0x20000.
  EXPECT_EQ(Word(file, kFlags), 0x2100Fu);
  EXPECT_EQ(Word(file, kHeight), 256u);
  EXPECT_EQ(Word(file, kWidth), 256u);
  // 256 pixels of 4 bytes; the 12 bytes of device padding must not be counted.
  EXPECT_EQ(Word(file, kPitch), 1024u);
  EXPECT_EQ(Word(file, kMips), 9u);
  EXPECT_EQ(Word(file, kCode), 0u);
  EXPECT_EQ(Word(file, kBits), 32u);
  // Texture is 0x1000; complex 0x8 and mipmap 0x400000 join it because there is a mip chain.
  EXPECT_EQ(Word(file, kCaps), 0x401008u);
  EXPECT_EQ(Word(file, kCaps2), 0u);
  ExpectReadsBack(file, *texture);
}

TEST_F(DdsWriterTest, APathWithoutDdsWritesNothingAndFails) {
  TextureRef texture = Patterned(8, 8, 1, 87, 0);
  EXPECT_FALSE(SaveTextureDDS("x.png", *texture, kTextureFileByPath));
  EXPECT_TRUE(std::filesystem::exists(temp_.File("x.png"))) << "the file was opened";
  EXPECT_EQ(std::filesystem::file_size(temp_.File("x.png")), 0u);
  std::vector<unsigned char> file(256);
  // One stream serves all three calls below, so the final Tell() of 0 shows that none of them left
  // even a header behind.
  CUserMemoryOutputStream stream(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_FALSE(WriteTextureFile(stream, *texture, kTextureFileOther3, 0));
  EXPECT_TRUE(WriteTextureFile(stream, *texture, 7, 0))
      << "an unknown kind writes nothing and succeeds";
  EXPECT_FALSE(WriteTextureFile(stream, *texture, kTextureFileDDS, 61))
      << "a format of another unit size";
  EXPECT_EQ(stream.Tell(), 0u);
}

TEST_F(DdsWriterTest, Bc7GetsTheDx10Header) {
  // A mip count of 0 asks for the full chain, here sides 16, 8, 4, 2 and 1.
  TextureRef texture = Patterned(16, 16, 0, 98, 0);
  const std::vector<unsigned char> file = Written(*texture);
  ASSERT_GE(file.size(), kDx10 + 20);
  EXPECT_EQ(std::string(file.begin() + kCode, file.begin() + kCode + 4), "DX10");
  // For a block format the pitch bit 0x8 gives way to the linear size bit 0x80000, and the field
  // at kPitch holds the whole top level: 4 * 4 blocks of 16 bytes = 256.
  EXPECT_EQ(Word(file, kFlags), 0xA1007u) << "linear size";
  EXPECT_EQ(Word(file, kPitch), 256u) << "the top level's surface size";
  EXPECT_EQ(Word(file, kDx10), 98u);
  EXPECT_EQ(Word(file, kDx10 + 4), 3u) << "two-dimensional";
  EXPECT_EQ(Word(file, kDx10 + 8), 0u);
  EXPECT_EQ(Word(file, kDx10 + 12), 1u) << "array size";
  // A block covers 4x4 pixels and cannot be split, so the levels of side 4, 2 and 1 take 16 bytes
  // each. In all, 148 bytes of headers and 368 of pixels.
  EXPECT_EQ(file.size(), kDx10 + 20 + 256 + 64 + 16 + 16 + 16);
  ExpectReadsBack(file, *texture);
}

TEST_F(DdsWriterTest, BlockCubeAndRowTexturesReadBackWithTheirPixels) {
  device_.pitchPadding = 4;
  struct Case {
    uint32_t width, height, mips, format, flags;
    // The four-character code expected in the header; null skips that check.
    const char* code;
  } const cases[] = {
      {8, 8, 0, 71, 0, "DXT1"},
      {8, 4, 2, 77, 0, "DXT5"},
      {4, 4, 3, 87, TEXFLAG_CUBE, nullptr},
      {16, 16, 1, 61, 0, nullptr},
  };
  for (const Case& c : cases) {
    TextureRef texture = Patterned(c.width, c.height, c.mips, c.format, c.flags);
    const std::vector<unsigned char> file = Written(*texture);
    ASSERT_GT(file.size(), 128u) << c.format;
    if (c.code != nullptr) {
      EXPECT_EQ(std::string(file.begin() + kCode, file.begin() + kCode + 4), c.code);
    }
    if ((c.flags & TEXFLAG_CUBE) != 0) {
      // The cube map bit 0x200 plus the six face bits 0xFC00.
      EXPECT_EQ(Word(file, kCaps2), 0xFE00u);
      EXPECT_EQ(Word(file, kCaps) & 0x8, 0x8u);
    }
    ExpectReadsBack(file, *texture);
  }
}

TEST_F(DdsWriterTest, AStagingCopyReadsLevelByLevelAndCountsItsOwnSize) {
  TextureRef texture = Patterned(8, 8, 0, 87, TEXFLAG_CUBE);
  TextureImageData copy(device_, "copy");
  ASSERT_EQ(copy.Create(8, 8, 1, 4, 87, TEXFLAG_CPU_READ | TEXFLAG_CUBE, kTextureTypeProcedural),
            kImageOk);
  EXPECT_TRUE(copy.GetTexture()->HasFlags(TEXFLAG_STAGING));
  EXPECT_EQ(copy.GetMemorySize(), TextureImageData::kOwnSize + copy.GetTexture()->MemorySize());
  ASSERT_EQ(copy.GetTexture()->CopyFrom(*texture), kImageOk);
  EXPECT_EQ(copy.FaceCount(), 6u);
  EXPECT_EQ(copy.Depth(), 0u);
  EXPECT_EQ(copy.Data(), nullptr);
  ImageLock level;
  // Faces run from 0 to 5 and mips from 0 to 3, so each of these two is one past the end.
  EXPECT_FALSE(copy.LockLevel(6, 0, level));
  EXPECT_FALSE(copy.LockLevel(0, 4, level));
  ASSERT_TRUE(copy.LockLevel(2, 1, level));
  EXPECT_EQ(level.pitch, render_test::RecordingDevice::Of(*copy.GetTexture())
                             .At(copy.GetTexture()->SubresourceIndex(2, 1))
                             .rowPitch);
  EXPECT_EQ(level.data[0],
            render_test::RecordingDevice::Of(*texture).Packed(texture->SubresourceIndex(2, 1))[0]);
  copy.UnlockLevel(2, 1);
  // Bit 1 is still set after the unlock: the mask tells which mips of the face have been locked,
  // not which are locked now.
  EXPECT_EQ(copy.LockedMips(2), 0b10u);
  copy.Release();
  EXPECT_EQ(copy.GetMemorySize(), TextureImageData::kOwnSize);
}

TEST_F(DdsWriterTest, AStreamThatCannotTakeALevelFailsTheWrite) {
  TextureRef texture = Patterned(16, 16, 1, 87, 0);
  // The whole file would need 128 + 1024 bytes. In 200 the headers fit and 72 bytes of pixels
  // follow, so the failure comes after output has begun.
  std::vector<unsigned char> file(200);
  CUserMemoryOutputStream stream(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_FALSE(WriteTextureFile(stream, *texture, kTextureFileDDS, 0));
  EXPECT_EQ(stream.Tell(), 200u) << "what was written stays";
}

}  // namespace
}  // namespace zrn
