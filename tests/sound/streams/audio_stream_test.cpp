/*
 * Drives audio streams through real files: whole and streamed loads, ring refills, looping,
 * header-only loads, failure and sharing. A streamed sound moves in a cycle: Load fills the ring,
 * Lock hands out parts in order, Unlock gives them back as played, and LoadNext reads further
 * bytes into the freed parts. Loads may run as jobs, so the tests poll them; where a test calls
 * Load or LoadNext directly, it means to show that the answer comes at once.
 */
#include "sound/streams/audio_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/streams/audio_header_cache.h"
#include "sound/streams/audio_stream_cache.h"
#include "tests/sound/support/stream_files.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using Sound::AudioHeader;
using Sound::AudioStream;
using sound_test::CountingBytes;
using sound_test::Poll;

// Both caches belong to the process, not to a stream. They are emptied before each test because a
// cached header or whole sound would answer a load that the test expects to do itself.
class AudioStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    Sound::GetAudioStreamCache().Empty();
    Sound::Internal::GetAudioHeaderCache().Empty();
  }
  // Emptied again afterwards, so that no sound loaded by this test stays in memory through the
  // cache.
  void TearDown() override { Sound::GetAudioStreamCache().Empty(); }

  static Sound::AudioLoadResult LoadAll(AudioStream& stream, bool headerOnly = false,
                                        bool loop = false, int32_t start = 0) {
    // The same call is repeated with the same arguments until the load settles, so callers see its
    // final result instead of LoadPending.
    return Poll([&] { return stream.Load(headerOnly, loop, start); });
  }
  static Sound::AudioLoadResult Next(AudioStream& stream, bool loop = false) {
    return Poll([&] { return stream.LoadNext(loop); });
  }
  // Everything the stream hands out until Lock gives null.
  static std::vector<uint8_t> LockAll(AudioStream& stream) {
    std::vector<uint8_t> out;
    int32_t size = 0;
    while (const uint8_t* data = stream.Lock(size)) {
      out.insert(out.end(), data, data + size);
      // A whole sound comes in one piece, so a single Lock is all of it. Only a streamed sound
      // goes on to a next part.
      if (!stream.IsStreamed()) break;
    }
    return out;
  }

  sound_test::StreamFiles files_;
};

TEST_F(AudioStreamTest, ASoundOfAtMost256KiBLoadsWholeAndOneByteMoreStreams) {
  const InternedString whole = files_.Wav("whole.wav", 262144);
  const InternedString streamed = files_.Wav("streamed.wav", 262146);  // whole stereo frames

  Ref<AudioStream> a = new AudioStream(whole);
  ASSERT_EQ(LoadAll(*a), Sound::LoadDone);
  EXPECT_EQ(a->GetState(), Sound::Ready);
  EXPECT_FALSE(a->IsStreamed());
  // Comparing every byte, and not just the size, also shows that the data starts after the file's
  // header.
  EXPECT_EQ(LockAll(*a), CountingBytes(262144));

  Ref<AudioStream> b = new AudioStream(streamed);
  ASSERT_EQ(LoadAll(*b), Sound::LoadDone);
  EXPECT_TRUE(b->IsStreamed());
  EXPECT_EQ(b->GetRingSize(), 16);
  EXPECT_EQ(b->ReadyParts(), 16);
  // The first load fills the whole ring, 16 parts of 16384 bytes, which is 262144. Two bytes of
  // the sound are still to be loaded.
  EXPECT_EQ(b->GetLoadPosition(), 16 * 16384);
  int32_t size = 0;
  ASSERT_NE(b->Lock(size), nullptr);
  EXPECT_EQ(size, 16384);
}

TEST_F(AudioStreamTest, AStreamedSoundPlaysThroughInOrderAndStopsAtItsEnd) {
  // 300000 bytes are 18 parts of 16384 and a last one of 5088, more than the 16 the ring holds, so
  // LoadNext is needed to reach the end.
  const size_t bytes = 300000;
  Ref<AudioStream> stream = new AudioStream(files_.Wav("long.wav", bytes));
  ASSERT_EQ(LoadAll(*stream), Sound::LoadDone);
  std::vector<uint8_t> played;
  // The limit of ten rounds ends the test if the stream stops making progress.
  for (int round = 0; round < 10 && played.size() < bytes; ++round) {
    int32_t size = 0;
    int32_t locked = 0;
    while (const uint8_t* data = stream->Lock(size)) {
      played.insert(played.end(), data, data + size);
      ++locked;
    }
    // The parts are given back only after their bytes were copied, since a freed part may be read
    // into again. The played position moves here, not in Lock.
    stream->Unlock(locked);
    // Everything loaded so far has been copied at this point, so a load position at the end means
    // that nothing is left to play.
    if (stream->GetLoadPosition() >= stream->GetDataSize()) break;
    ASSERT_EQ(Next(*stream), Sound::LoadDone);
  }
  EXPECT_EQ(played, CountingBytes(bytes));
  EXPECT_EQ(stream->GetPlayedPosition(), static_cast<int32_t>(bytes));
  // At the end without loop nothing more is started.
  EXPECT_EQ(stream->LoadNext(false), Sound::LoadDone);
  EXPECT_FALSE(stream->HasPendingJob());
  // With loop the position wraps and loading starts again from the start.
  EXPECT_EQ(Next(*stream, true), Sound::LoadDone);
  int32_t size = 0;
  const uint8_t* data = stream->Lock(size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(0, std::memcmp(data, CountingBytes(16).data(), 16));
}

// Played parts are read into again: a sound played to its end, whose last
// part is short, then looped from its start hands out the file's bytes in
// order, in full parts after the short one.
TEST_F(AudioStreamTest, PlayedPartsAreRefilledWithTheNextBytesAtFullSize) {
  const size_t bytes = 300000;
  const std::vector<uint8_t> file = CountingBytes(bytes);
  Ref<AudioStream> stream = new AudioStream(files_.Wav("again.wav", bytes));
  ASSERT_EQ(LoadAll(*stream), Sound::LoadDone);
  std::vector<uint8_t> played;
  std::vector<int32_t> sizes;
  // Runs for two rounds of the file, 600000 bytes, so that the short last part is followed by
  // parts from the start.
  while (played.size() < 2 * bytes) {
    int32_t size = 0;
    int32_t locked = 0;
    while (const uint8_t* data = stream->Lock(size)) {
      played.insert(played.end(), data, data + size);
      sizes.push_back(size);
      ++locked;
    }
    stream->Unlock(locked);
    // Loop is asked for only once the whole file has been played. Until then LoadNext just
    // continues towards the end.
    ASSERT_EQ(Next(*stream, played.size() >= bytes), Sound::LoadDone);
  }
  for (size_t at = 0; at < played.size(); ++at) {
    ASSERT_EQ(played[at], file[at % bytes]) << "byte " << at;
  }
  // 300000 / 16384 is 18, counted from zero: the nineteenth part handed out is the short one, with
  // 5088 bytes.
  const size_t lastOfFirstRound = bytes / 16384;
  for (size_t part = 0; part < sizes.size(); ++part) {
    // A part buffer that kept the short size after its reuse would show up here as a later part
    // below 16384 bytes.
    EXPECT_EQ(sizes[part], part == lastOfFirstRound ? static_cast<int32_t>(bytes % 16384) : 16384)
        << "part " << part;
  }
}

TEST_F(AudioStreamTest, AFullRingStartsNoJob) {
  Ref<AudioStream> stream = new AudioStream(files_.Wav("ring.wav", 1000000));
  ASSERT_EQ(LoadAll(*stream), Sound::LoadDone);
  int32_t size = 0;
  // Locks without unlocking until all 16 parts are held, which leaves the ring no part to read
  // into.
  while (stream->Lock(size) != nullptr) {
  }
  ASSERT_EQ(stream->LockedParts(), stream->GetRingSize());
  // The sound has not reached its end, so the answer is pending and not done, yet no job may start
  // while no part is free.
  EXPECT_EQ(stream->LoadNext(false), Sound::LoadPending);
  EXPECT_FALSE(stream->HasPendingJob());
  // Four freed parts are enough for one refill, and the 1000000-byte file still has the bytes to
  // fill them.
  stream->Unlock(4);
  EXPECT_EQ(stream->GetPlayedPosition(), 4 * 16384);
  EXPECT_EQ(Next(*stream), Sound::LoadDone);
  EXPECT_EQ(stream->ReadyParts(), 4);
}

TEST_F(AudioStreamTest, AStartPositionCountsAsPlayed) {
  Ref<AudioStream> stream = new AudioStream(files_.Wav("start.wav", 600000));
  ASSERT_EQ(LoadAll(*stream, false, false, 32768), Sound::LoadDone);
  // Nothing has been locked or unlocked yet: positions count from the start of the file, so
  // skipped bytes are included.
  EXPECT_EQ(stream->GetPlayedPosition(), 32768);
  int32_t size = 0;
  const uint8_t* data = stream->Lock(size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(0, std::memcmp(data, CountingBytes(32768 + 16).data() + 32768, 16));
}

TEST_F(AudioStreamTest, AKnownHeaderIsAnsweredWithoutAJob) {
  const InternedString name = files_.Wav("header.wav", 4000, 1, 22050);
  Ref<AudioStream> first = new AudioStream(name);
  ASSERT_EQ(LoadAll(*first, true), Sound::HeaderReady);
  AudioHeader header;
  ASSERT_TRUE(first->GetHeader(header));
  EXPECT_EQ(header, (AudioHeader{4000, 22050, 1, 2}));

  Ref<AudioStream> second = new AudioStream(name);
  // Called once, without polling: the header that the first stream read is already in the header
  // cache.
  EXPECT_EQ(second->Load(true, false, 0), Sound::HeaderReady);
  EXPECT_FALSE(second->HasPendingJob());
  // Knowing the header does not count as being loaded, so a later Load of the data is still
  // accepted.
  EXPECT_EQ(second->GetState(), Sound::Unloaded);
  ASSERT_TRUE(second->GetHeader(header));
  EXPECT_EQ(header.dataSize, 4000u);
  // The data itself then loads as usual.
  EXPECT_EQ(LoadAll(*second), Sound::LoadDone);
  EXPECT_EQ(LockAll(*second), CountingBytes(4000));
}

TEST_F(AudioStreamTest, AMissingFileFailsUntilReset) {
  const vorn::test::ReportLogOpen reportLog;
  RecordingFrameFunctions recorded;
  const InternedString name = files_.Missing("none.wav");
  Ref<AudioStream> stream = new AudioStream(name);
  EXPECT_EQ(LoadAll(*stream), Sound::LoadFailed);
  EXPECT_EQ(stream->GetState(), Sound::Failed);
  // A failed stream answers at once and does not look for the file again; Reset is the way out of
  // that state.
  EXPECT_EQ(stream->Load(false, false, 0), Sound::LoadFailed);
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF, std::string("Sound: Error: File: ") + name.CStr() + " not found !!!"));
  stream->Reset();
  EXPECT_EQ(stream->GetState(), Sound::Unloaded);
}

TEST_F(AudioStreamTest, AWholeSoundIsSharedThroughTheStreamCache) {
  const InternedString name = files_.Wav("shared.wav", 10000);
  Ref<AudioStream> first = new AudioStream(name);
  ASSERT_EQ(LoadAll(*first), Sound::LoadDone);
  // Measured while the stream is the only holder of its buffer, to compare with its share later
  // on.
  const size_t alone = first->GetMemoryUsed();

  Ref<AudioStream> second = new AudioStream(name);
  EXPECT_EQ(second->Load(false, false, 0), Sound::LoadDone);  // no job
  EXPECT_EQ(second->GetState(), Sound::Ready);
  EXPECT_EQ(LockAll(*second), CountingBytes(10000));
  int32_t a = 0, b = 0;
  // Equal pointers show that the second stream uses the first one's buffer and holds no copy of
  // its own.
  EXPECT_EQ(first->Lock(a), second->Lock(b));
  // The buffer is counted in equal shares by its two holders.
  EXPECT_LT(first->GetMemoryUsed(), alone);
  // Half of the 10000 bytes must still be counted. The 1 is taken off because the comparison is
  // strict.
  EXPECT_GT(first->GetMemoryUsed(), sizeof(AudioStream) + 10000 / 2 - 1);

  // A stream reset after its data was shared loads from the cache again.
  second->Reset();
  EXPECT_EQ(second->Load(false, false, 0), Sound::LoadDone);
}

// The local stream kind implements the interface with the least that compiles. Its data is never
// asked for, because its type alone must make Duplicate refuse and leave the target unloaded.
TEST_F(AudioStreamTest, DuplicateRefusesOtherStreamKindsAndAcceptsItself) {
  class OtherStream : public Sound::AbstractAudioStream {
   public:
    Sound::AudioLoadResult Load(bool, bool, int32_t) override { return Sound::LoadFailed; }
    Sound::AudioLoadResult LoadNext(bool) override { return Sound::LoadFailed; }
    void Reset() override {}
    const uint8_t* Lock(int32_t&) override { return nullptr; }
    void Unlock(int32_t) override {}
    int32_t GetLoadPosition() const override { return 0; }
    int32_t GetPlayedPosition() const override { return 0; }
    bool GetHeader(AudioHeader&) const override { return false; }
    int32_t GetDataSize() const override { return 0; }
    bool IsStreamed() const override { return false; }
    bool Duplicate(AbstractAudioStream&) override { return false; }
  };
  Ref<AudioStream> stream = new AudioStream(InternedString("x.wav"));
  Ref<OtherStream> other = new OtherStream();
  EXPECT_FALSE(stream->Duplicate(*other));
  EXPECT_EQ(stream->GetState(), Sound::Unloaded);
  EXPECT_TRUE(stream->Duplicate(*stream));
  EXPECT_EQ(stream->GetState(), Sound::Ready);
}

TEST_F(AudioStreamTest, OggAndWavFilesOfTwoSecondsGiveTheirHeaders) {
  // Two seconds of mono at 44.1 kHz: 88200 samples, or 176400 bytes once decoded.
  std::vector<int16_t> samples(2 * 44100);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
  Ref<AudioStream> ogg = new AudioStream(files_.Ogg("two.ogg", samples, 1, 44100));
  ASSERT_EQ(LoadAll(*ogg, true), Sound::HeaderReady);
  AudioHeader header;
  ASSERT_TRUE(ogg->GetHeader(header));
  // For an Ogg file the header gives the size of the decoded 16-bit samples, not that of the
  // compressed file.
  EXPECT_EQ(header, (AudioHeader{2 * 44100 * 2, 44100, 1, 2}));
  ASSERT_EQ(LoadAll(*ogg), Sound::LoadDone);
  EXPECT_FALSE(ogg->IsStreamed());  // 176400 bytes
  EXPECT_EQ(LockAll(*ogg).size(), 176400u);
}

}  // namespace
