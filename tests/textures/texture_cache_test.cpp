// The texture bank's cache of textures nobody holds, the animations of
// numbered file sequences and the request queue.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "textures/lower_case_name.h"
#include "textures/texture.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Runs in a fresh folder, so that relative frame names find its files.
class InFolder {
 public:
  // The old folder is remembered before the change. The current folder belongs to the whole
  // process, so two of these must not be alive in different threads at once.
  InFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.Path());
  }
  // Goes back before the members are destroyed, so the process has already left the temporary
  // folder when folder_ ends.
  ~InFolder() { std::filesystem::current_path(previous_); }
  // One byte is enough: the sequence tests need the files to exist, not to hold an image.
  void Write(const std::string& name) const { folder_.Write(name, "x"); }

 private:
  TempDir folder_;
  std::filesystem::path previous_;
};

TEST(TextureCacheTest, ADroppedTextureIsCachedAndTheSameRecordComesBackOnce) {
  TextBankDummy bank;
  Ref<Texture> wall = bank.Load("data\\wall.paa");
  const Texture* const address = wall.Get();
  // Dropping the last reference moves the texture to the cache instead of deleting it, so the
  // address kept above can still be compared.
  wall = nullptr;
  EXPECT_EQ(bank.CachedCount(), 1);
  EXPECT_EQ(bank.BytesHeld(), Texture::kMemorySize);
  const Ref<Texture> again = bank.Load("data\\wall.paa");
  EXPECT_EQ(again.Get(), address);
  // A count of one means the cache kept no reference of its own when it gave the texture back.
  EXPECT_EQ(again->RefCounter(), 1);
  EXPECT_EQ(bank.CachedCount(), 0);
  EXPECT_EQ(bank.BytesHeld(), 0u);
  // FindCached takes only what is cached.
  EXPECT_EQ(bank.FindCached("data\\wall.paa").Get(), nullptr);
}

TEST(TextureCacheTest, FreeingOnDemandReleasesWholeTexturesOldestFirst) {
  TextBankDummy bank;
  // Each result is a temporary dropped at the end of its statement, so the three enter the cache
  // in the order a, b, c.
  for (const char* name : {"a.paa", "b.paa", "c.paa"}) bank.Load(name);
  ASSERT_EQ(bank.BytesHeld(), 3 * Texture::kMemorySize);
  // Textures are released whole: a request for 100 bytes frees one and reports its full size, not
  // 100.
  EXPECT_EQ(bank.Free(100), Texture::kMemorySize);
  EXPECT_EQ(bank.CachedCount(), 2);
  // The oldest, a.paa, went; b.paa taken and dropped is cached again.
  EXPECT_FALSE(bank.FindCached("a.paa"));
  EXPECT_TRUE(bank.FindCached("b.paa"));
  EXPECT_EQ(bank.FreeAll(), 2 * Texture::kMemorySize);
  // An empty cache reports zero bytes, which is how a caller can tell that nothing more can be
  // freed.
  EXPECT_EQ(bank.ReleaseOldest(), 0u);
  RString name;
  bank.GetName(name);
  EXPECT_STREQ(name.CStr(), "TexCache");
  EXPECT_FLOAT_EQ(bank.Priority(), 0.005f);
}

TEST(TextureCacheTest, AgeingKeepsTheOrderAndTheRecentBytes) {
  TextBankDummy bank;
  // Ageing an empty cache must work too, and it puts the first texture at a later frame than the
  // bank's start.
  bank.AgeOneFrame();
  bank.Load("between.paa");
  bank.AgeOneFrame();
  bank.AgeOneFrame();
  bank.Load("after.paa");
  EXPECT_EQ(bank.BytesHeld(), 2 * Texture::kMemorySize);
  // The older one is past the recent frames.
  EXPECT_EQ(bank.BytesHeldRecently(), Texture::kMemorySize);
  EXPECT_EQ(bank.ReleaseOldest(), Texture::kMemorySize);
  EXPECT_TRUE(bank.FindCached("after.paa"));
  EXPECT_FALSE(bank.FindCached("between.paa"));
}

TEST(TextureCacheTest, TheQualityGivesFourToThePowerOfMinusIt) {
  TextBankDummy bank;
  const struct {
    float value;
    float factor;
  } cases[] = {{0.0f, 1.0f}, {1.0f, 0.25f}, {2.0f, 0.0625f}, {-1.0f, 4.0f}};
  for (const auto& c : cases) {
    bank.SetQuality(c.value);
    EXPECT_FLOAT_EQ(bank.QualityBias(), c.value);
    // A quality of 2 gives 4 to the power of -2, that is 1/16 = 0.0625, and -1 gives 4, so
    // negative values raise the factor above one.
    EXPECT_NEAR(bank.MemoryFactor(), c.factor, 1e-5f) << c.value;
  }
}

TEST(TextureCacheTest, ATextureTakenBackWhileAnotherThreadDropsItIsNeverDeletedUnderItsHolder) {
  TextBankDummy bank;
  std::atomic<bool> stop{false};
  // This thread takes the count to zero again and again while the main thread asks for the same
  // name. The bank must let either the cache or a new holder win, with no moment in which a
  // texture just handed out is destroyed.
  std::thread dropper([&] {
    for (int i = 0; i < 20000; ++i) {
      Ref<Texture> held = bank.Load("contested.paa");
      held = nullptr;
    }
    stop = true;
  });
  while (!stop) {
    const Ref<Texture> taken = bank.Load("contested.paa");
    // Reading the texture after the other thread let go must be safe.
    ASSERT_STREQ(taken->GetName().CStr(), "contested.paa");
    EXPECT_GE(taken->RefCounter(), 1);
  }
  dropper.join();
  // Both threads have let go. Two records made for one name during the race would show here as a
  // count of two.
  EXPECT_EQ(bank.CachedCount(), 1);
}

TEST(TextureFramesTest, NumberedFileNamesSplitIntoPrefixNumberAndSuffix) {
  // A frame name needs a folder and a number standing alone between two dots, must not start with
  // '#', and the number must fit: thirteen digits are more than an int32_t holds.
  const struct {
    const char* name;
    bool frame;
    const char* prefix;
    int32_t number;
    const char* suffix;
  } cases[] = {
      {"data\\fire.03.paa", true, "data\\fire.", 3, ".paa"},
      {"data/smoke.120.x.paa", true, "data/smoke.", 120, ".x.paa"},
      {"data\\fire.paa", false, "", 0, ""},
      {"#sky.01.x", false, "", 0, ""},
      {"fire.01.paa", false, "", 0, ""},
      {"data\\fire.01x.paa", false, "", 0, ""},
      {"data\\fire..paa", false, "", 0, ""},
      {"data\\fire.1234567890123.paa", false, "", 0, ""},
      // The file part follows the last separator of either kind.
      {"data.01.x\\fire.02.paa", true, "data.01.x\\fire.", 2, ".paa"},
      {"data/x\\fire.04.paa", true, "data/x\\fire.", 4, ".paa"},
      {"data\\a.01.b/fire.paa", false, "", 0, ""},
      {"data/a.01.b\\fire.paa", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    FrameName frame;
    ASSERT_EQ(ParseFrameName(c.name, frame), c.frame) << c.name;
    // For a name that is no frame, only the answer false is checked; what the output then holds is
    // not part of the rule.
    if (!c.frame) continue;
    EXPECT_EQ(frame.prefix, c.prefix);
    EXPECT_EQ(frame.number, c.number);
    EXPECT_EQ(frame.suffix, c.suffix);
  }
  FrameName fire;
  ASSERT_TRUE(ParseFrameName("data\\fire.03.paa", fire));
  // The number is written with at least two digits and grows when it needs more: 7 becomes 07 and
  // 123 stays 123.
  EXPECT_EQ(FrameFileName(fire, 7), "data\\fire.07.paa");
  EXPECT_EQ(FrameFileName(fire, 123), "data\\fire.123.paa");
}

// 0xC1 and 0xDA are 'A' and 'Z' with the top bit set, so they catch code that ignores that bit.
// The literal is split after \xFF because the following D and a would otherwise be read as part of
// the hex escape.
TEST(TextureNamesTest, LowerCasingChangesOnlyAToZWhateverTheLength) {
  // Bytes next to the letters and above 0x7F stay; lengths cross the
  // eight-byte steps.
  const std::string mixed =
      "@AZ[`az{\x80\xC1\xDA\xFF"
      "Data\\Fire_CO.PAA";
  // The expected text is made one byte at a time, as a plain reference for the faster copy.
  std::string expected = mixed;
  for (char& c : expected) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  // Each length from 0 to the full 28 bytes is tried, so both whole steps and every size of
  // remainder occur.
  for (size_t length = 0; length <= mixed.size(); ++length) {
    std::string out(length, '\0');
    CopyLowerCase(mixed.data(), length, out.data());
    EXPECT_EQ(out, expected.substr(0, length)) << length;
  }
  EXPECT_EQ(LowerCaseName("@AZ[`\xC1"), "@az[`\xC1");
}

// Puts its own bank in place of the global one, so that LoadTexture reaches bank_. The destructor
// restores the earlier bank before bank_ is destroyed, so the global pointer is not left on a dead
// object. folder_ is declared first and therefore outlives the bank.
class AnimatedTextureTest : public ::testing::Test {
 protected:
  AnimatedTextureTest() { previous_ = InstallTextBank(&bank_); }
  ~AnimatedTextureTest() override { InstallTextBank(previous_); }

  InFolder folder_;
  TextBankDummy bank_;
  AbstractTextBank* previous_ = nullptr;
};

TEST_F(AnimatedTextureTest, AFrameOfASequenceGivesTheWholeSequenceOnce) {
  for (int i = 1; i <= 5; ++i) folder_.Write("anim/fire.0" + std::to_string(i) + ".paa");
  // Frame 3 is asked for, but the search runs down to 01 and up to 05, and the texture returned is
  // the first of the sequence.
  const Ref<Texture> first = LoadTexture("anim/fire.03.paa");
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->GetName().CStr(), "anim/fire.01.paa");
  ASSERT_EQ(first->FrameCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(first->Frame(i)->GetName(),
              RString(("anim/fire.0" + std::to_string(i + 1) + ".paa").c_str()));
  }
  // An index past the end gives the first frame. It neither wraps nor clamps, as either would give
  // index 4 for 9 in a sequence of five.
  EXPECT_EQ(first->Frame(9), first.Get());
  EXPECT_EQ(first->AnimatedParent(), first.Get());
  // Another frame of the same sequence must find the existing animation, not start a second one.
  const Ref<AnimatedTexture> again = bank_.FindOrCreateAnimated("anim/fire.04.paa");
  EXPECT_EQ(again.Get(), first->Animation());
  EXPECT_EQ(bank_.AnimationCount(), 1);
  // A plain texture is its own single frame.
  const Ref<Texture> plain = LoadTexture("anim/wall.paa");
  EXPECT_EQ(plain->FrameCount(), 1);
  EXPECT_EQ(plain->Frame(0), plain.Get());
  EXPECT_EQ(plain->AnimatedParent(), nullptr);
}

TEST_F(AnimatedTextureTest, AFrameWithoutFilesStandsAloneAndHashNamesHaveNone) {
  const Ref<Texture> alone = LoadTexture("anim/lonely.07.paa");
  ASSERT_TRUE(alone);
  // With no file found the name is kept as asked, so a missing texture is still reported under its
  // own name.
  EXPECT_STREQ(alone->GetName().CStr(), "anim/lonely.07.paa");
  EXPECT_EQ(alone->FrameCount(), 1);
  EXPECT_EQ(bank_.FindOrCreateAnimated("#sky.01.x").Get(), nullptr);
  // A name outside the data is never looked for on disk.
  const Ref<AnimatedTexture> outside = bank_.FindOrCreateAnimated("../anim/fire.01.paa");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->Count(), 1);
}

TEST_F(AnimatedTextureTest, ALongSequenceIsWalkedAtMost256FramesEachWayWithOneLine) {
  for (int i = 1; i <= 600; ++i) {
    char name[64];
    // Two digits at least, the form FrameFileName gives, so the files from 100 on have three.
    std::snprintf(name, sizeof name, "long/s.%02d.paa", i);
    folder_.Write(name);
  }
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  const Ref<AnimatedTexture> animation = bank_.FindOrCreateAnimated("long/s.300.paa");
  ASSERT_TRUE(animation);
  // 256 below the frame asked and 256 from it on.
  EXPECT_STREQ(animation->Name().CStr(), "long/s.44.paa");
  EXPECT_EQ(animation->Count(), 512);
  // One line for each cut walk.
  const std::vector<std::string> written = log.Texts(Slot::LstF);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[0].find("long/s.300.paa"), std::string::npos);
}

TEST_F(AnimatedTextureTest, FlushingKeepsAnAnimationWhoseFrameIsHeldElsewhere) {
  for (int i = 1; i <= 3; ++i) folder_.Write("held/a.0" + std::to_string(i) + ".paa");
  for (int i = 1; i <= 3; ++i) folder_.Write("free/b.0" + std::to_string(i) + ".paa");
  Ref<Texture> held = LoadTexture("held/a.01.paa");
  // A frame other than the first is kept, so the animation has to survive through any of its
  // frames and not just through the texture it was loaded as.
  const Ref<Texture> frame = held->Frame(2);
  held = nullptr;
  // The result is dropped at once, which leaves this animation with no holder outside the bank.
  LoadTexture("free/b.02.paa");
  ASSERT_EQ(bank_.AnimationCount(), 2);
  bank_.FlushCache();
  EXPECT_EQ(bank_.AnimationCount(), 1);
  // The kept frame still answers for its whole sequence after the flush.
  EXPECT_EQ(frame->FrameCount(), 3);
  // The other sequence's frames were released with it.
  EXPECT_EQ(bank_.CachedCount(), 0);
}

TEST_F(AnimatedTextureTest, TheServersBankAnswersNoFrameLoadedAndLevelsOneAbove) {
  for (int i = 1; i <= 3; ++i) folder_.Write("lv/c.0" + std::to_string(i) + ".paa");
  const Ref<Texture> first = LoadTexture("lv/c.02.paa");
  // Without a source a frame has no level to be loaded at: the frame asked.
  EXPECT_EQ(first->ReadyFrame(2), first->Frame(2));
  EXPECT_FALSE(first->RequestFrameLevel(1, 0));
  const Ref<Texture> plain = LoadTexture("lv/plain.paa");
  EXPECT_EQ(plain->ReadyFrame(5), plain.Get());
  EXPECT_TRUE(plain->RequestFrameLevel(0, 0));
}

TEST(TextureRequestQueueTest, ATextureIsQueuedOnceAndHeldUntilDrained) {
  TextBankDummy bank;
  Ref<Texture> texture = bank.Load("queued.paa");
  EXPECT_TRUE(bank.QueueRequest(*texture));
  EXPECT_FALSE(bank.QueueRequest(*texture));
  EXPECT_TRUE(texture->IsQueued());
  // One reference is the test's and one the queue's; the refused second request added none.
  EXPECT_EQ(texture->RefCounter(), 2);
  // The queue's reference keeps it out of the cache.
  texture = nullptr;
  EXPECT_EQ(bank.CachedCount(), 0);
  // Draining gives up the queue's reference, here the last one, and only then does the texture go
  // to the cache.
  EXPECT_EQ(bank.DrainRequests(), 1);
  EXPECT_EQ(bank.CachedCount(), 1);
  EXPECT_EQ(bank.DrainRequests(), 0);
  const Ref<Texture> again = bank.Load("queued.paa");
  // Draining also clears the queued mark, without which the texture could never be queued again.
  EXPECT_FALSE(again->IsQueued());
}

TEST(TextureRequestQueueTest, AQueuedTextureDyingLeavesTheQueueAndTheOthersStay) {
  TextBankDummy bank;
  std::vector<Ref<Texture>> textures;
  for (int i = 0; i < 3; ++i) {
    // Made directly and not through the bank, so dropping the last reference is expected to
    // destroy the texture.
    textures.push_back(new Texture(RString(("free" + std::to_string(i)).c_str())));
    bank.QueueRequest(*textures.back());
  }
  // The queue's reference given up without draining (as a drawing engine
  // that took it would): the texture's destructor takes it out.
  Texture* const middle = textures[1].Get();
  ASSERT_TRUE(middle->IsQueued());
  // Takes the count from two to one on the queue's behalf. The next line drops the last reference
  // while the texture is still listed, with a neighbour on either side.
  middle->Release();
  textures[1] = nullptr;
  // An entry left behind would be counted as a third and would lead the drain to a destroyed
  // texture.
  EXPECT_EQ(bank.DrainRequests(), 2);
}

TEST(TextureRequestQueueTest, ManyThreadsQueueOneTextureOnce) {
  TextBankDummy bank;
  const Ref<Texture> texture = bank.Load("racing.paa");
  std::atomic<int> queued{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // The sum counts the calls that answered true. Testing and setting the mark must be one
      // step, or two of the 4000 calls could both win.
      for (int i = 0; i < 1000; ++i) queued += bank.QueueRequest(*texture) ? 1 : 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(queued.load(), 1);
  EXPECT_EQ(bank.DrainRequests(), 1);
  // Back to the test's own reference: exactly one was taken and one returned.
  EXPECT_EQ(texture->RefCounter(), 1);
}

TEST(TextureRequestQueueTest, TheBanksEndDrainsItsQueue) {
  // Declared outside the block so that it outlives the bank, whose destructor must return the
  // reference and clear the mark.
  Ref<Texture> kept;
  {
    TextBankDummy bank;
    kept = bank.Load("kept.paa");
    bank.QueueRequest(*kept);
  }
  EXPECT_FALSE(kept->IsQueued());
  EXPECT_EQ(kept->RefCounter(), 1);
}

}  // namespace
