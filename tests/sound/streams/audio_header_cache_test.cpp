/*
 * Pins down how the header cache limits its size and chooses what to drop. Each test builds its
 * own cache, so the order of calls inside a test alone decides which name is oldest. Lookups are
 * not neutral probes here: a Find that succeeds also renews the name, which the eviction test
 * relies on.
 */
#include "sound/streams/audio_header_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using Sound::AudioHeader;
using Sound::Internal::AudioHeaderCache;

const AudioHeader kStereo{1000, 44100, 2, 4};

InternedString Name(int i) {
  return InternedString(("sounds/h" + std::to_string(i) + ".wav").c_str());
}

// The size is i + 1 because a header without data bytes would be refused. Afterwards Name(0) is
// the oldest entry and Name(count - 1) the newest.
void Fill(AudioHeaderCache& cache, int count) {
  for (int i = 0; i < count; ++i)
    cache.Add(Name(i), AudioHeader{static_cast<uint32_t>(i + 1), 44100, 1, 2});
}

TEST(AudioHeaderCache, TheLeastRecentlyUsedNameLeavesForThe2049th) {
  AudioHeaderCache cache;
  Fill(cache, AudioHeaderCache::kCapacity);
  // Finding the oldest makes it the newest: the second oldest goes instead.
  ASSERT_NE(cache.Find(Name(0)), nullptr);
  cache.Add(Name(5000), kStereo);
  EXPECT_EQ(cache.Count(), AudioHeaderCache::kCapacity);
  EXPECT_EQ(cache.ListCount(), AudioHeaderCache::kCapacity);
  EXPECT_NE(cache.Find(Name(0)), nullptr);
  EXPECT_EQ(cache.Find(Name(1)), nullptr);
  ASSERT_NE(cache.Find(Name(5000)), nullptr);
  EXPECT_EQ(*cache.Find(Name(5000)), kStereo);
}

TEST(AudioHeaderCache, InvalidHeadersAreNotCached) {
  const AudioHeader invalid[] = {
      {1000, 44100, 2, 2}, {0, 44100, 1, 2}, {1000, 192001, 1, 2}, {0x80000000u, 44100, 1, 2}};
  AudioHeaderCache cache;
  // All four go in under one name, so a single lookup and the count show whether any of them got
  // through.
  for (const AudioHeader& header : invalid) cache.Add(Name(1), header);
  EXPECT_EQ(cache.Find(Name(1)), nullptr);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(AudioHeaderCache, AddingAPresentNameKeepsTheFirstHeaderAndItsPlace) {
  AudioHeaderCache cache;
  cache.Add(Name(1), kStereo);
  cache.Add(Name(2), kStereo);
  // The different header makes an overwrite visible in the comparison below.
  cache.Add(Name(1), AudioHeader{7, 22050, 1, 2});
  ASSERT_NE(cache.Find(Name(1)), nullptr);
  EXPECT_EQ(*cache.Find(Name(1)), kStereo);
  // Names match by their interned text, not by the pointer a caller holds.
  EXPECT_NE(cache.Find(InternedString("sounds/h2.wav")), nullptr);
}

TEST(AudioHeaderCache, AnItemTheBankLostIsReportedAndEvictionEnds) {
  const vorn::test::ReportLogOpen reportLog;
  RecordingFrameFunctions recorded;
  AudioHeaderCache cache;
  Fill(cache, AudioHeaderCache::kCapacity);
  // Takes the name from the bank but not from the list, so the next eviction picks a name it
  // cannot find.
  ASSERT_TRUE(cache.Remove(Name(0)));  // behind the cache's back
  cache.Add(Name(5000), kStereo);
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF, "Sound: Error: Header cache inconsistency - item not found in list !!!"));
  EXPECT_EQ(cache.Count(), cache.ListCount());
  EXPECT_NE(cache.Find(Name(5000)), nullptr);
  // Name(1) is next in age and must not be evicted in place of the lost item.
  EXPECT_NE(cache.Find(Name(1)), nullptr);
}

}  // namespace
