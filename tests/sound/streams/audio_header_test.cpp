/*
 * Checks the two pieces of arithmetic that streaming rests on: which headers are accepted, and how
 * buffer, ring and load sizes follow from a format and a data size. Both run as tables of plain
 * values, with no files or jobs, and a failing row is named by its `what` text.
 */
#include "sound/streams/audio_header.h"

#include <gtest/gtest.h>

namespace {

using Sound::AudioHeader;
using Sound::StreamingSizes;

struct ValidityCase {
  const char* what;
  AudioHeader header;
  bool valid;
};

TEST(AudioHeader, OnlySixteenBitMonoOrStereoWithDataIsValid) {
  const ValidityCase cases[] = {
      {"mono", {100, 44100, 1, 2}, true},
      {"stereo", {100, 22050, 2, 4}, true},
      {"stereo with mono block", {100, 44100, 2, 2}, false},
      {"8-bit mono", {100, 44100, 1, 1}, false},
      {"no data", {0, 44100, 1, 2}, false},
      {"six channels", {100, 44100, 6, 12}, false},
      {"192 kHz", {100, 192000, 2, 4}, true},
      {"above 192 kHz", {100, 192001, 2, 4}, false},
      {"no rate", {100, 0, 2, 4}, false},
      {"2^31 bytes", {0x80000000u, 44100, 2, 4}, false},
      {"2^31 - 1 bytes", {0x7fffffffu, 44100, 2, 4}, true},
  };
  for (const ValidityCase& c : cases) EXPECT_EQ(c.header.IsValid(), c.valid) << c.what;
}

// `totalBuffer` and `dataSize` are bytes; `ring`, `initialParts` and `refill` count parts. For
// 44.1 kHz stereo, two seconds are 352800 bytes, rounded up to 360448. That would be 22 parts of
// 16384 bytes, but the ring stops at 16.
struct SizesCase {
  const char* what;
  WaveFormat format;
  int32_t dataSize;
  int32_t totalBuffer, ring, initialParts, refill;
};

TEST(StreamingSizes, RingFirstLoadAndRefillFollowTheRate) {
  const SizesCase cases[] = {
      {"44.1 kHz stereo, long", WaveFormat::Pcm16(2, 44100), 10000000, 360448, 16, 16, 4},
      {"22.05 kHz mono, long", WaveFormat::Pcm16(1, 22050), 10000000, 98304, 12, 8, 2},
      // A short sound's buffer follows its own size, at least 32768 bytes.
      {"44.1 kHz mono, short", WaveFormat::Pcm16(1, 44100), 20000, 32768, 4, 2, 4},
      // Low-rate stereo still loads and refills a part at a time.
      {"8 kHz stereo, long", WaveFormat::Pcm16(2, 8000), 10000000, 65536, 4, 2, 1},
      {"4 kHz stereo, long", WaveFormat::Pcm16(2, 4000), 10000000, 32768, 2, 2, 1},
      // Above 512 KiB a second, one second rounded up to 8192 bytes.
      {"96 kHz 6-byte frames", WaveFormat{1, 2, 96000, 576000, 4, 16, 0}, 10000000, 581632, 16, 16,
       4},
  };
  for (const SizesCase& c : cases) {
    const StreamingSizes sizes = StreamingSizes::Of(c.format);
    EXPECT_EQ(sizes.TotalBufferBytes(c.dataSize), c.totalBuffer) << c.what;
    EXPECT_EQ(sizes.RingSize(c.dataSize), c.ring) << c.what;
    EXPECT_EQ(sizes.InitialParts(c.dataSize), c.initialParts) << c.what;
    EXPECT_EQ(sizes.RefillParts(c.ring, 0), c.refill) << c.what;
    // With as many parts in use as the ring holds there is nothing to refill. Zero and negative
    // counts both pass, so a caller has to test for less than one.
    EXPECT_LT(sizes.RefillParts(c.ring, c.ring), 1) << c.what;
  }
}

TEST(StreamingSizes, ChunksArePowersOfTwoBetweenTheirBounds) {
  EXPECT_EQ((StreamingSizes{1000, 1}.InitialChunkBytes()), 8192);
  EXPECT_EQ((StreamingSizes{1000, 1}.NextChunkBytes()), 8192);
  // 32772 bytes a second lies just above a power of two and gives 32768, not the next one up,
  // 65536.
  EXPECT_EQ((StreamingSizes{16386 * 2, 1}.InitialChunkBytes()), 32768);
  // At a high rate the upper bounds take over, and the first chunk may be twice as large as the
  // later ones.
  EXPECT_EQ((StreamingSizes{2000000, 2}.InitialChunkBytes()), 131072);
  EXPECT_EQ((StreamingSizes{2000000, 2}.NextChunkBytes()), 65536);
  // The first load never exceeds the sound.
  EXPECT_EQ((StreamingSizes{176400, 2}.InitialLoadBytes(5000)), 5000);
}

}  // namespace
