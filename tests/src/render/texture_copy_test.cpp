// Copies of slot 0's target: a viewport over part of it copies that
// rectangle, a multisampled one resolves, and a whole copy needs two
// textures of one layout; anything else copies nothing.

#include <algorithm>

#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Drives CopyTexture against a recording device and checks which device call it ends in. A case
// makes its textures through Target, pushes one into slot 0 as the source, passes another as the
// destination, and then reads the counters the device kept. Slot 0 is popped again at the end of a
// case, because targets_ gives up its references when the fixture is destroyed.
class TextureCopies : public RenderFixture {
 protected:
  TextureCopies() : renderer_(WithDevice()) {}
  RenderTarget* Target(uint32_t size, uint32_t format = 87, uint32_t multisample = 0) {
    const uint32_t depth = multisample != 0 ? 0 : 20;
    RenderTarget* const target =
        renderer_.CreateRenderTarget(size, size, format, depth, multisample, 0, 0, "CopyTarget");
    // The fixture takes over the reference, so a case may use the returned pointer until targets_
    // is cleared and must not release it itself.
    targets_.emplace_back(target);
    return target;
  }
  // Adds up the three calls a copy could end in; zero shows that no route was taken, which a false
  // return alone would not.
  size_t DeviceCopies() const {
    return handles_.device->CallCount("CopyResource") +
           handles_.device->CallCount("CopySubresourceRegionBox") +
           handles_.device->CallCount("ResolveSubresource");
  }

  struct Released {
    void operator()(RenderTarget* target) const { target->Release(); }
  };
  IRenderer& renderer_;
  std::vector<std::unique_ptr<RenderTarget, Released>> targets_;
};

TEST_F(TextureCopies, AWholeTargetIsCopiedIntoATextureOfItsLayout) {
  RenderTarget& source = *Target(16);
  RenderTarget& destination = *Target(16);
  // A reference into the source's recorded storage, so the fill changes what the device copies.
  // Without the pattern both textures could hold equal bytes and the comparison below would prove
  // nothing.
  auto& bytes = RecordingDevice::Of(source).At(0).bytes;
  std::fill(bytes.begin(), bytes.end(), 0xAB);
  renderer_.PushRenderTarget(0, &source, 0, 0, 0);
  EXPECT_TRUE(renderer_.CopyTexture(&destination, 0, 0));
  EXPECT_EQ(Device().resourceCopies, 1);
  EXPECT_EQ(RecordingDevice::Of(destination).At(0).bytes, bytes) << "from the source, not to it";
  renderer_.PopRenderTarget(0);
}

TEST_F(TextureCopies, APartViewportCopiesItsRectangleWithinTheSource) {
  RenderTarget& source = *Target(16);
  RenderTarget& destination = *Target(16);
  renderer_.PushRenderTarget(0, &source, 0, 0, 0);
  // Right and bottom are x + width and y + height, cut at the source's edge: 2 + 5 = 7 and 3 + 4 =
  // 7, while 8 + 16 = 24 becomes 16.
  const struct {
    StateViewport viewport;
    DeviceBox box;
  } cases[] = {
      {{2, 3, 5, 4, 0, 1}, {2, 3, 0, 7, 7, 1}},
      {{8, 8, 16, 16, 0, 1}, {8, 8, 0, 16, 16, 1}},
  };
  for (const auto& c : cases) {
    renderer_.SetViewport(0, c.viewport);
    ASSERT_TRUE(renderer_.CopyTexture(&destination, 0, 0));
    const DeviceBox& box = Device().lastBoxValue;
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right) << c.viewport.width;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.viewport.height;
    EXPECT_EQ(box.front, 0u);
    EXPECT_EQ(box.back, 1u);
  }
  EXPECT_EQ(Device().resourceCopies, 0);
  // Starts at x = 16, the first column past a source 16 wide, so no part of the rectangle is left
  // to copy.
  renderer_.SetViewport(0, {16, 0, 4, 4, 0, 1});
  EXPECT_FALSE(renderer_.CopyTexture(&destination, 0, 0)) << "a box outside the source";
  renderer_.PopRenderTarget(0);
}

TEST_F(TextureCopies, AMultisampledTargetIsResolved) {
  Device().multisampleFormats[87] = 8;
  renderer_.SetWantedMultisample(4, 0);
  RenderTarget& source = *Target(16, 87, 1);
  // With a single sample the copy would not need a resolve, and the counts below would test the
  // wrong route.
  ASSERT_GT(source.SampleCount(), 1u);
  RenderTarget& destination = *Target(16);
  renderer_.PushRenderTarget(0, &source, 0, 0, 0);
  EXPECT_TRUE(renderer_.CopyTexture(&destination, 0, 0));
  EXPECT_EQ(Device().resolves, 1);
  EXPECT_EQ(Device().resourceCopies, 0);
  renderer_.PopRenderTarget(0);
}

TEST_F(TextureCopies, MismatchedOrMissingTexturesCopyNothing) {
  RenderTarget& source = *Target(16);
  EXPECT_FALSE(renderer_.CopyTexture(Target(16), 0, 0)) << "no target in slot 0";
  renderer_.PushRenderTarget(0, &source, 0, 0, 0);
  const struct {
    Texture* destination;
    uint32_t face;
    uint32_t mip;
    const char* why;
  } cases[] = {
      {nullptr, 0, 0, "no destination"},
      {Target(8), 0, 0, "another size"},
      {Target(16, 91), 0, 0, "sRGB beside linear"},
      {Target(16, 2), 0, 0, "another pixel size"},
      {Target(16), 0, 1, "a mip past the destination's"},
      {Target(16), 1, 0, "a face past the destination's"},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(renderer_.CopyTexture(c.destination, c.face, c.mip)) << c.why;
  EXPECT_EQ(DeviceCopies(), 0u);
  renderer_.PopRenderTarget(0);

  targets_.clear();
  IRenderer& server = WithoutDevice();
  EXPECT_FALSE(server.CopyTexture(nullptr, 0, 0));
}

}  // namespace
}  // namespace zrn::render_test
