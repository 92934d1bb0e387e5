/*
 * Drives procedural textures on the recording device and inspects both the calls their generator
 * receives and the pixels that arrive. MipNumbers gives each level a value of its own, so a level
 * that was skipped, swapped or built from the wrong predecessor is noticed. The last test covers
 * the parameter page, a texture filled from one CPU image instead of a generator.
 */
#include "resources/textures/procedural_texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "resources/textures/params_texture_device.h"
#include "tests/src/render/recording_device.h"

namespace zrn {
namespace {

// Each texel of a level is its mip index; below the top it also checks it
// was given the level above.
class MipNumbers final : public ProceduralTexture {
 public:
  using ProceduralTexture::ProceduralTexture;
  // Copies of the descriptions passed in. Once Generate has returned, the tests read their sizes
  // and mip index and whether previous is null, but do not follow the pointers.
  std::vector<ProceduralLevel> levels;

 protected:
  void GenerateLevel(const ProceduralLevel& level) override {
    levels.push_back(level);
    // sliceBytes * depth covers the whole level. Level 0 is filled with 1, level 1 with 2 and so
    // on, so the level above always holds the current level's mip number, which the check below
    // relies on.
    for (uint32_t i = 0; i < level.sliceBytes * level.depth; ++i)
      level.data[i] = static_cast<unsigned char>(level.mip + 1);
    if (level.previous != nullptr) {
      EXPECT_EQ(level.previous[0], level.mip) << "the previous level's buffer";
    }
  }
};

TEST(ProceduralTextureTest, AMipmappedTextureGeneratesEveryLevelFromTheOneAbove) {
  render_test::RecordingDevice device;
  MipNumbers texture(device, 8, 4, 1, 87, true, false, ResourceName::FromName("gen/mips.proc"));
  ASSERT_NE(texture.GetTexture(), nullptr);
  EXPECT_TRUE(texture.GetTexture()->HasFlags(TEXFLAG_PROCEDURAL));
  EXPECT_EQ(texture.GetTexture()->Type(), kTextureTypeProcedural);
  EXPECT_TRUE(texture.NeedsGeneration());
  ASSERT_TRUE(texture.Generate());
  // From 8x4 the chain is 8x4, 4x2, 2x1 and 1x1: a side that reaches 1 stays there while the other
  // goes on halving.
  ASSERT_EQ(texture.levels.size(), 4u);
  EXPECT_EQ(texture.levels[0].previous, nullptr);
  EXPECT_EQ(texture.levels[2].width, 2u);
  EXPECT_EQ(texture.levels[2].height, 1u);
  // 2 pixels of 4 bytes; the level above is 4 pixels wide and so has 16 bytes a row.
  EXPECT_EQ(texture.levels[2].rowBytes, 8u);
  EXPECT_EQ(texture.levels[2].previousWidth, 4u);
  EXPECT_EQ(texture.levels[2].previousRowBytes, 16u);
  // With a single slice the subresource index is the mip number itself.
  for (uint32_t mip = 0; mip < 4; ++mip)
    for (const unsigned char byte :
         render_test::RecordingDevice::Of(*texture.GetTexture()).Packed(mip))
      ASSERT_EQ(byte, mip + 1) << mip;
  // Generate records the texture's version, and NeedsGeneration turns false once it has done so.
  EXPECT_EQ(texture.GeneratedVersion(), texture.GetTexture()->Version());
  EXPECT_FALSE(texture.NeedsGeneration());
}

TEST(ProceduralTextureTest, ATextureWithoutMipsCallsItsGeneratorOncePerSlice) {
  render_test::RecordingDevice device;
  MipNumbers flat(device, 8, 8, 1, 87, false, false, ResourceName::FromName("gen/flat.proc"));
  ASSERT_TRUE(flat.Generate());
  EXPECT_EQ(flat.levels.size(), 1u);
  MipNumbers cube(device, 4, 4, 1, 87, false, true, ResourceName::FromName("gen/cube.proc"));
  EXPECT_TRUE(cube.GetTexture()->HasFlags(TEXFLAG_CUBE | TEXFLAG_NO_MIPS));
  ASSERT_TRUE(cube.Generate());
  // One call for each cube face, all at mip 0.
  EXPECT_EQ(cube.levels.size(), 6u);
  for (const ProceduralLevel& level : cube.levels) EXPECT_EQ(level.mip, 0u);
}

TEST(ParamsTextureDeviceTest, APageIsA256SquareTextureWrittenWholeFromItsImage) {
  render_test::RecordingDevice device;
  TextureParamsDevice params(device);
  const std::shared_ptr<ParamsTexture> page = params.CreateTexture();
  ASSERT_NE(page, nullptr);
  // The cast is unchecked; it holds because this page came from TextureParamsDevice.
  const Texture& texture = static_cast<TextureParamsTexture&>(*page).GetTexture();
  EXPECT_STREQ(texture.Name().Name(), "EmitorParams");
  EXPECT_EQ(texture.Width(), 256u);
  EXPECT_EQ(texture.Height(), 256u);
  EXPECT_EQ(texture.MipCount(), 1u);
  // The default flag is masked out so that only the flags the device asks for are compared.
  EXPECT_EQ(texture.Flags() & ~uint32_t{TEXFLAG_DEFAULT}, TextureParamsDevice::kFlags);
  EXPECT_EQ(texture.Type(), kTextureTypeProcedural);

  // 256 rows of 256 pixels at 4 bytes, the exact size of a page.
  std::vector<uint8_t> image(256 * 1024);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 1);
  params.UploadImage(*page, image);
  EXPECT_EQ(render_test::RecordingDevice::Of(texture).Packed(0),
            std::vector<unsigned char>(image.begin(), image.end()));
  const int updates = device.textureUpdates;
  // 1024 bytes are just one row. The update counter is compared because unchanged pixels alone
  // would not rule out a write of the same bytes.
  params.UploadImage(*page, std::span<const uint8_t>(image.data(), 1024));
  EXPECT_EQ(device.textureUpdates, updates) << "a short image writes nothing";
}

}  // namespace
}  // namespace zrn
