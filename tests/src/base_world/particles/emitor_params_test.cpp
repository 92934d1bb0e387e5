/*
 * Checks how the fixed-size parameter blocks of emitters are packed into the pages of an atlas. An
 * emitter gets a slot id on its first upload, rewrites that slot on later uploads and gives it
 * back on release. The page image changes at once, while its copy to the device waits until the
 * texture is asked for. The last test goes to the atlas directly and walks through the whole id
 * space. In each test the system is declared before its emitters and so outlives them.
 */
#include "src/base_world/particles/emitor_params.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/src/base_world/particles/particle_fixtures.h"

namespace zrn {
namespace {

// One repeated byte makes a block easy to recognise in the page image, so a test can tell whose
// rows it is looking at.
std::array<uint8_t, kParamsBlockBytes> Block(uint8_t fill) {
  std::array<uint8_t, kParamsBlockBytes> block;
  block.fill(fill);
  return block;
}

// A device that makes textures and counts uploads.
class CountingDevice final : public ParamsTextureDevice {
 public:
  std::shared_ptr<ParamsTexture> CreateTexture() override {
    ++created;
    return std::make_shared<ParamsTexture>();
  }
  void UploadImage(ParamsTexture&, std::span<const uint8_t> image) override {
    // The span only borrows the image, so the bytes are copied to stay valid after the call.
    uploads.emplace_back(image.begin(), image.end());
  }
  int created = 0;
  std::vector<std::vector<uint8_t>> uploads;
};

TEST(EmitorParamsPages, SlotsFillPagesOfEightyFive) {
  ParticleSystem system;
  std::vector<std::unique_ptr<ParticleEmitor>> emitors;
  for (int i = 0; i < 86; ++i) {
    emitors.push_back(std::make_unique<ParticleEmitor>());
    emitors.back()->system = &system;
    emitors.back()->UploadParams(Block(static_cast<uint8_t>(i)));
  }
  EXPECT_EQ(emitors[0]->paramsSlot, 0);
  EXPECT_EQ(emitors[0]->paramsV, 0);
  EXPECT_EQ(emitors[1]->paramsSlot, 1);
  // A slot takes 3 of the 256 rows, so slot i starts at v = 3i / 256, and 85 slots use 255 rows.
  EXPECT_FLOAT_EQ(emitors[1]->paramsV, 3.0f / 256);
  EXPECT_EQ(emitors[84]->paramsSlot, 84);
  // An id is page * 256 + slot. Page 1 therefore starts at 256, and the ids 85 to 255 name no
  // slot.
  EXPECT_EQ(emitors[85]->paramsSlot, 256) << "the 86th opens page 1";
  EXPECT_EQ(emitors[85]->paramsV, 0);
  ASSERT_EQ(system.ParamsAtlas().PageCount(), 2u);
  // Slot 2's rows 6, 7 and 8 hold its block.
  const std::span<const uint8_t> image = system.ParamsAtlas().Page(0)->Image();
  // A row is 1024 bytes: slot 2 covers bytes 6144 to 9215, and byte 9216 is the first of slot 3.
  EXPECT_EQ(image[6 * 1024], 2);
  EXPECT_EQ(image[9 * 1024 - 1], 2);
  EXPECT_EQ(image[9 * 1024], 3);
  EXPECT_TRUE(system.ParamsAtlas().Page(0)->Dirty());
  EXPECT_EQ(system.GetParamsTexture(0), nullptr) << "no device on the server";

  // Rewriting keeps the id and changes the rows in place.
  emitors[2]->UploadParams(Block(200));
  EXPECT_EQ(emitors[2]->paramsSlot, 2);
  EXPECT_EQ(system.ParamsAtlas().Page(0)->Image()[6 * 1024], 200);
}

TEST(EmitorParamsPages, AnEmptiedPageDropsItsImageAndStartsAgainAtSlotZero) {
  ParticleSystem system;
  CountingDevice device;
  system.SetTextureDevice(&device);
  std::vector<std::unique_ptr<ParticleEmitor>> emitors;
  for (int i = 0; i < 85; ++i) {
    emitors.push_back(std::make_unique<ParticleEmitor>());
    emitors.back()->system = &system;
    emitors.back()->UploadParams(Block(1));
  }
  // The texture is made while blocks are written, before anyone asks for it, and one serves all 85
  // slots.
  EXPECT_EQ(device.created, 1);
  // The argument is a slot id, not a page number; 40 lies in page 0.
  ASSERT_NE(system.GetParamsTexture(40), nullptr);
  ASSERT_EQ(device.uploads.size(), 1u) << "a dirty page is uploaded when asked for";
  system.GetParamsTexture(40);
  EXPECT_EQ(device.uploads.size(), 1u) << "and only then";

  for (auto& emitor : emitors) emitor->ReleaseParams();
  EXPECT_EQ(emitors[0]->paramsSlot, kNoParamsSlot);
  // This reference is used again after the refill below, so the emptied page object has to stay
  // where it is.
  const EmitorParamsPage& page = *system.ParamsAtlas().Page(0);
  EXPECT_FALSE(page.HasImage());
  EXPECT_EQ(system.GetParamsTexture(0), nullptr);
  EXPECT_EQ(system.ParamsAtlas().PageCount(), 1u) << "the page keeps its place";

  ParticleEmitor next;
  next.system = &system;
  next.UploadParams(Block(7));
  EXPECT_EQ(next.paramsSlot, 0);
  EXPECT_TRUE(page.HasImage());
  EXPECT_EQ(page.Image()[0], 7);
  EXPECT_EQ(page.Image()[3 * 1024], 0) << "the new image starts clean";
  // The first texture went with the dropped image, so the refill needs a second one.
  EXPECT_EQ(device.created, 2);

  // A slot given back twice is given back once.
  ParticleEmitor other;
  other.system = &system;
  other.UploadParams(Block(8));
  system.ParamsAtlas().Release(other.paramsSlot);
  system.ParamsAtlas().Release(other.paramsSlot);
  EXPECT_EQ(page.FreeCount(), EmitorParamsPage::kSlots - 1);
  // The slot was released behind the emitter's back, so its stale id is cleared before the emitter
  // is destroyed.
  other.paramsSlot = kNoParamsSlot;
}

TEST(EmitorParamsPages, BeyondTheLastAddressablePageEmittersGetNoSlot) {
  ParticleSystem system;
  particle_test::LogLines log;
  EmitorParamsAtlas& atlas = system.ParamsAtlas();
  const auto block = Block(1);
  // 256 pages of 85 slots make 21760 blocks.
  const uint32_t capacity = EmitorParamsAtlas::kMaxPages * EmitorParamsPage::kSlots;
  uint16_t last = 0;
  for (uint32_t i = 0; i < capacity; ++i) last = atlas.Write(kNoParamsSlot, block);
  EXPECT_EQ(last, 255 * 256 + 84);
  EXPECT_EQ(atlas.Write(kNoParamsSlot, block), kNoParamsSlot);
  EXPECT_EQ(atlas.Write(kNoParamsSlot, block), kNoParamsSlot);
  // Two writes were refused, but the message is logged once.
  EXPECT_EQ(log.Count("EmitorParams: all 256 pages are full"), 1u);
  EXPECT_EQ(atlas.Write(0x12F0, block), kNoParamsSlot) << "an id of a slot beyond 84";
  // 300 is 1 * 256 + 44, that is slot 44 of page 1.
  atlas.Release(300);
  EXPECT_EQ(atlas.Write(kNoParamsSlot, block), 300) << "a freed slot is taken again";
  atlas.Clear();
  EXPECT_EQ(atlas.PageCount(), 0u);
}

}  // namespace
}  // namespace zrn
