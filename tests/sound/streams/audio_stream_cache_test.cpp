/*
 * Checks which streams the cache keeps once their data sizes add up to more than its limit. The
 * streams carry headers only, so sizes of many megabytes cost no memory and need no files. Every
 * add may prune: above 64 MiB the oldest streams leave one by one until the total is below 32 MiB,
 * and a Get makes a stream the newest again.
 */
#include "sound/streams/audio_stream_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "sound/streams/audio_header_cache.h"

namespace {

using Sound::AudioHeader;
using Sound::AudioStream;
using Sound::AudioStreamCache;

// A stream that knows only its header, of `size` data bytes.
Ref<AudioStream> StreamOfSize(const std::string& name, uint32_t size) {
  const InternedString interned(name.c_str());
  // Must come before Load: a header-only load is answered at once from this process-wide cache, so
  // no file of that name has to exist.
  Sound::Internal::GetAudioHeaderCache().Add(interned, AudioHeader{size, 44100, 2, 4});
  Ref<AudioStream> stream = new AudioStream(interned);
  stream->Load(true, false, 0);
  return stream;
}

class AudioStreamCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    Sound::Internal::Threading::GetAudioJobManager().Start();
    // The header cache keeps the first header added for a name, so one left by an earlier test
    // would give a stream the wrong size.
    Sound::Internal::GetAudioHeaderCache().Empty();
  }
  bool Add(const Ref<AudioStream>& stream) { return cache_.Add(stream->GetName(), stream.Get()); }

  AudioStreamCache cache_;
};

constexpr uint32_t kMiB = 1048576;

TEST_F(AudioStreamCacheTest, SixtyFourMiBStayAndOneByteMorePrunesTheOldestBelowHalf) {
  const Ref<AudioStream> a = StreamOfSize("cache/a.wav", 16 * kMiB);
  const Ref<AudioStream> b = StreamOfSize("cache/b.wav", 16 * kMiB);
  const Ref<AudioStream> c = StreamOfSize("cache/c.wav", 16 * kMiB);
  // One byte short of 16 MiB, so that e's single byte brings the total to exactly the limit, which
  // is still allowed.
  const Ref<AudioStream> d = StreamOfSize("cache/d.wav", 16 * kMiB - 1);
  const Ref<AudioStream> e = StreamOfSize("cache/e.wav", 1);
  for (const Ref<AudioStream>& s : {a, b, c, d, e}) ASSERT_TRUE(Add(s));
  EXPECT_EQ(cache_.GetTotal(), AudioStreamCache::kLimitBytes);
  EXPECT_EQ(cache_.Count(), 5);

  const Ref<AudioStream> f = StreamOfSize("cache/f.wav", 1);
  ASSERT_TRUE(Add(f));
  // a, b and c leave: after b, 32 MiB and a byte remain, not yet below half.
  EXPECT_EQ(cache_.Count(), 3);
  // What stays is d, e and f: 16 MiB - 1, plus 1, plus 1.
  EXPECT_EQ(cache_.GetTotal(), 16 * kMiB + 1);
  EXPECT_TRUE(cache_.Get(a->GetName()).IsNull());
  EXPECT_EQ(cache_.Get(d->GetName()).Get(), d.Get());
}

TEST_F(AudioStreamCacheTest, AStreamGotFromTheCacheIsPrunedLast) {
  const Ref<AudioStream> a = StreamOfSize("cache/g.wav", 40 * kMiB);
  const Ref<AudioStream> b = StreamOfSize("cache/h.wav", 20 * kMiB);
  ASSERT_TRUE(Add(a));
  ASSERT_TRUE(Add(b));
  // This lookup is the step under test: it moves a behind b in the order of leaving.
  EXPECT_EQ(cache_.Get(a->GetName()).Get(), a.Get());
  // 40 + 20 + 10 MiB is 70, over the limit. Without b 50 MiB remain, still not below 32, so a has
  // to leave too.
  const Ref<AudioStream> c = StreamOfSize("cache/i.wav", 10 * kMiB);
  ASSERT_TRUE(Add(c));
  // b, now the oldest, goes first; then a, leaving c.
  EXPECT_TRUE(cache_.Get(b->GetName()).IsNull());
  EXPECT_EQ(cache_.Count(), 1);
  EXPECT_EQ(cache_.GetTotal(), 10 * kMiB);
}

TEST_F(AudioStreamCacheTest, NullAndPresentNamesAreRefused) {
  const Ref<AudioStream> a = StreamOfSize("cache/j.wav", 100);
  EXPECT_FALSE(cache_.Add(a->GetName(), nullptr));
  EXPECT_TRUE(Add(a));
  EXPECT_FALSE(Add(a));
  // The refused second add must not count the 100 bytes again.
  EXPECT_EQ(cache_.GetTotal(), 100u);
}

TEST_F(AudioStreamCacheTest, AStreamLargerThanTheCacheLeavesAtOnce) {
  Ref<AudioStream> huge = StreamOfSize("cache/huge.wav", 65 * kMiB);
  const InternedString name = huge->GetName();
  AudioStreamCache cache;
  // Adding it prunes it at once: only the caller's reference is left after.
  EXPECT_TRUE(cache.Add(name, huge.Get()));
  EXPECT_EQ(cache.Count(), 0);
  Ref<AudioStream> small = StreamOfSize("cache/small.wav", 10);
  ASSERT_TRUE(cache.Add(small->GetName(), small.Get()));
  // Drops the caller's reference, so from here the cache's own reference is what keeps the stream
  // alive for the Get below.
  small = nullptr;
  const Ref<AudioStream> got = cache.Get(InternedString("cache/small.wav"));
  ASSERT_FALSE(got.IsNull());
  EXPECT_EQ(got->GetDataSize(), 10);
}

}  // namespace
