// The server's textures: headers read once from a source when one can be
// opened, the bank's weak slots, and textures taken and dropped at once
// from several threads.

#include "textures/texture_source.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/texture.h"

namespace {

// A source of square levels halving from `size`.
class SquareSource final : public ITextureSource {
 public:
  // The arguments are taken as given, and GetMipmapCount answers `levels` even when the smallest
  // levels have already reached one pixel. A source of size 2 with 4 levels therefore claims four
  // levels of 2, 1, 1 and 1.
  SquareSource(int32_t size, int32_t levels, int32_t format) : size_(size), levels_(levels), format_(format) {}
  // Fills no more entries than the caller has room for and leaves the rest untouched. The side is
  // held at 1 because the shift alone would reach 0: size 4 gives 4, 2, 1, then 1 again.
  bool Init(PacLevelMem* levels, int maxLevels) override {
    for (int i = 0; i < std::min(levels_, maxLevels); ++i) {
      levels[i].width = levels[i].height = static_cast<int16_t>(std::max(size_ >> i, 1));
      levels[i].srcFormat = static_cast<int8_t>(format_);
    }
    return true;
  }
  int32_t GetMipmapCount() const override { return levels_; }
  PacFormat GetFormat() const override { return static_cast<PacFormat>(format_); }
  int32_t GetUsageClass() const override { return 0; }
  int32_t GetKindCode() const override { return 7; }
  bool IsAlpha() const override { return false; }
  bool IsAlphaNonOpaque() const override { return false; }
  bool IsTransparent() const override { return false; }
  // These tests ask for headers only, so no pixels are ever delivered.
  bool GetMipmapData(std::span<uint8_t>, const PacLevelMem&, int, int) override { return false; }
  // Counts the calls through the pointer, because the test gives the source away and can no longer
  // reach its members afterwards.
  void ForceAlpha() override { ++*alternatives; }
  uint32_t GetAverageColor() const override { return average; }
  uint32_t GetMaxColor() const override { return maximum; }

  uint32_t average = 0xFFFFFFFFu;
  uint32_t maximum = 0xFFFFFFFFu;
  // Points at the source's own counter unless a test puts its own variable here, which must then
  // live as long as the source may be asked to force alpha.
  int* alternatives = &ownAlternatives;

 private:
  int32_t size_;
  int32_t levels_;
  int32_t format_;
  int ownAlternatives = 0;
};

// Accepts any name and makes the same source each time: side 64, twelve levels, format 2. It
// records how often it was asked and the level limit it was given, so a test can tell when and how
// a texture opens its source.
class SquareFactory final : public ITextureSourceFactory {
 public:
  bool Check(const char*) override { return true; }
  bool PreloadHeader(const char*, RequestableObject*,
                     std::unique_ptr<RequestableObject::RequestContext>) override {
    return true;
  }
  std::unique_ptr<ITextureSource> Create(const char* name, PacLevelMem* levels,
                                         int maxLevels) override {
    ++opened;
    lastMaxMips = maxLevels;
    auto source = std::make_unique<SquareSource>(64, 12, 2);
    // Create must hand back the levels already filled, so Init runs before the source leaves here.
    // With a limit of ten it writes 64, 32, 16, 8, 4, 2, 1, 1, 1, 1, while the source still claims
    // twelve.
    source->Init(levels, maxLevels);
    return source;
  }
  int32_t GetUsageClass(const char*) override { return 0; }
  int32_t GetKindCode(const char*) override { return 7; }
  int opened = 0;
  int32_t lastMaxMips = 0;
};

TEST(TextureDummyTest, WithoutASourceFactoryATextureStaysUninitialised) {
  const ReportLinesWhileSilenced lines;
  vorn::test::RecordingFrameFunctions log;
  TextBankDummy bank;
  const Ref<Texture> texture = bank.Load("data\\rock_co.nofactory");
  // The cast is unchecked and relies on this bank making TextureDummy objects.
  const auto& dummy = static_cast<const TextureDummy&>(*texture);
  EXPECT_EQ(dummy.Width(), 0);
  EXPECT_EQ(dummy.Height(), 0);
  EXPECT_EQ(dummy.SizeInPixels(), 0);
  EXPECT_EQ(dummy.MipCount(), 0);
  EXPECT_EQ(dummy.GetColor(), Color(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(dummy.GetConstantColor(), Color(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_FALSE(dummy.HasAlpha());
  EXPECT_FALSE(dummy.IsInitialised());
  // Without a source the format is the unknown one.
  EXPECT_EQ(dummy.PixelFormat(), static_cast<int32_t>(PacFormat::Unknown));
  // Asked many times, the name's extension is reported once.
  EXPECT_EQ(log.Texts(vorn::test::Slot::LstF),
            std::vector<std::string>{
                "Unrecognized texture type '.nofactory': 'data\\rock_co.nofactory'"});
}

TEST(TextureDummyTest, TheFirstQueryOpensTheSourceOfTheExtensionOnce) {
  SquareFactory factory;
  // The registration outlives this test, and the factory is a local, so the earlier one is kept to
  // be put back at the end.
  ITextureSourceFactory* const previous =
      RegisterTextureSourceFactory(TextureSourceKind::Pac, &factory);
  TextBankDummy bank;
  const Ref<Texture> texture = bank.Load("data\\Tile.PAC");
  const auto& dummy = static_cast<const TextureDummy&>(*texture);
  // Loading by name opens nothing: the header is read by the first query that needs it, the Width
  // call below.
  EXPECT_EQ(factory.opened, 0);
  EXPECT_EQ(dummy.Width(), 64);
  EXPECT_EQ(dummy.Height(), 64);
  EXPECT_EQ(dummy.SizeInPixels(), 64 * 64);
  // 64 down to 2: six levels; the source's twelve are cut to ten.
  EXPECT_EQ(dummy.MipCount(), 6);
  EXPECT_EQ(dummy.PixelFormat(), 2);
  // Five queries have been answered by now from that single opening.
  EXPECT_EQ(factory.opened, 1);
  EXPECT_EQ(factory.lastMaxMips, TextureDummy::kMaxMips);
  EXPECT_TRUE(dummy.IsInitialised());
  // Left registered, the pointer would refer to a destroyed local once the test returns.
  RegisterTextureSourceFactory(TextureSourceKind::Pac, previous);
}

TEST(TextureDummyTest, HeadersFromAGivenSource) {
  struct Case {
    int32_t size;
    int32_t levels;
    int32_t format;
    int32_t mips;
    int32_t headerFormat;
    int alternatives;
  };
  // Levels below 2 pixels are not counted, so side 1 gives 0 mips and side 4 with three levels
  // gives 2 (4 and 2). Format 0 is reported as 3 and the others unchanged. Formats 1, 4 and 5
  // force alpha once; 0, 2 and 7 do not.
  const Case cases[] = {{1, 1, 2, 0, 2, 0},   {4, 3, 0, 2, 3, 0},  {8, 2, 1, 2, 1, 1},
                        {16, 5, 4, 4, 4, 1},  {2, 4, 5, 1, 5, 1},  {32, 1, 7, 1, 7, 0}};
  TextBankDummy bank;
  for (const Case& c : cases) {
    int alternatives = 0;
    auto source = std::make_unique<SquareSource>(c.size, c.levels, c.format);
    // Set before the move below, which leaves `source` null.
    source->alternatives = &alternatives;
    // Every case uses the same name with a different source, so CreateTexture has to build from
    // the source it is given and not answer with an earlier "given".
    const Ref<Texture> texture = bank.CreateTexture(RString("given"), std::move(source));
    const auto& dummy = static_cast<const TextureDummy&>(*texture);
    EXPECT_TRUE(dummy.IsInitialised()) << c.size;
    EXPECT_EQ(dummy.MipCount(), c.mips) << c.size;
    // The width is that of the first level even where no mip counts, as for side 1.
    EXPECT_EQ(dummy.Width(), c.size) << c.size;
    EXPECT_EQ(dummy.PixelFormat(), c.headerFormat) << c.size;
    EXPECT_EQ(alternatives, c.alternatives) << c.size;
  }
}

TEST(TextureDummyTest, TheColourIsTheProductOfTheSourcesTwoColours) {
  TextBankDummy bank;
  auto source = std::make_unique<SquareSource>(4, 1, 2);
  // B, G, R, A from the lowest byte.
  source->average = 0x80FF0000u;
  // The average reads as blue 0, green 0, red 255, alpha 128, and the maximum as blue 255, green
  // 0, red 255, alpha 255. Blue shows that the two are multiplied: 0 times 1 stays 0, where a sum
  // or the larger value would give 1.
  source->maximum = 0xFFFF00FFu;
  const Ref<Texture> texture = bank.CreateTexture(RString("red"), std::move(source));
  const Color color = static_cast<const TextureDummy&>(*texture).GetColor();
  EXPECT_FLOAT_EQ(color.r, 1.0f);
  EXPECT_FLOAT_EQ(color.g, 0.0f);
  EXPECT_FLOAT_EQ(color.b, 0.0f);
  EXPECT_NEAR(color.a, 128.0f / 255.0f, 1e-6f);
}

TEST(TextBankDummyTest, ANameGivesTheSameTextureLiveOrCached) {
  TextBankDummy bank;
  Ref<Texture> first = bank.Load("data\\wall.paa");
  // Kept only to compare addresses; it holds no reference, so it does not keep the texture alive.
  const Texture* const firstAddress = first.Get();
  EXPECT_EQ(bank.Load("DATA\\WALL.PAA").Get(), firstAddress);
  const Ref<Texture> other = bank.Load("data\\floor.paa");
  ASSERT_EQ(bank.CopyList().size(), 2u);
  // Once dropped it waits in the cache, not among the live ones.
  first = nullptr;
  const std::vector<Ref<Texture>> list = bank.CopyList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Get(), other.Get());
  EXPECT_EQ(bank.CachedCount(), 1);
  const Ref<Texture> again = bank.Load("data\\wall.paa");
  EXPECT_EQ(again.Get(), firstAddress);
  // One reference, held by `again`: neither the bank nor its cache may add a count, or a texture
  // would never be dropped.
  EXPECT_EQ(again->RefCounter(), 1);
  EXPECT_EQ(bank.CachedCount(), 0);
  EXPECT_EQ(bank.CopyList().size(), 2u);
}

TEST(TextBankDummyTest, TexturesTakenAndDroppedFromManyThreadsAreNeverHandedOutDead) {
  TextBankDummy bank;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&bank] {
      // Each turn drops its texture before loading the other name, so the last release in one
      // thread keeps meeting a load of the same name in another. That is the moment at which a
      // dying texture could be handed out.
      for (int i = 0; i < 3000; ++i) {
        const Ref<Texture> texture = bank.Load(i % 2 == 0 ? "shared.paa" : "other.paa");
        // Inside the lambda a failed ASSERT returns from this thread's function only; the other
        // threads go on.
        ASSERT_NE(texture.Get(), nullptr);
        EXPECT_EQ(texture->Width(), 0);
      }
    });
  }
  // The threads use the bank by reference, and destroying a thread that was not joined ends the
  // program.
  for (std::thread& thread : threads) thread.join();
  // Textures outliving their bank are still released cleanly.
  const Ref<Texture> kept = bank.Load("kept.paa");
  // Three names were ever loaded, so more than three live textures would mean that a name was
  // given two.
  EXPECT_LE(bank.CopyList().size(), 3u);
}

}  // namespace
