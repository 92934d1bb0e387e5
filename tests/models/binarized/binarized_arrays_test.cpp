/*
 * Checks the stored form of arrays and texts, and how the transfer functions meet input that does
 * not fit. Written collects the bytes of a write; a test compares them directly or passes them to
 * Reading, where the same function runs in the other direction. The arrays start with a four-byte
 * count, and a condensed array adds one flag byte before its elements. When a read fails, the
 * stream carries the error, the target array stays empty and the context of Reading receives a
 * reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "models/binarized/binarized_arrays.h"

namespace binarized_arrays_test {

using binarized::kMaxElements;

// out is declared before stream because the stream is built on it.
struct Written {
  QOStrStream out;
  SerializeBinStream stream{out};
  std::string Bytes() const { return std::string(out.GetData(), out.GetTotal()); }
};

// Keeps its own copy of the bytes it reads.
struct Reading {
  // data is declared before in, so the copy is complete when in takes its address; in points into
  // data and not into the parameter.
  explicit Reading(std::string bytes) : data(std::move(bytes)), in(data.data(), static_cast<int32_t>(data.size())) {
    stream.SetContext(&context);
  }
  std::string data;
  QIStrStream in;
  SerializeBinStream stream{in};
  binarized::ReadContext context;
};

// Copies the integer as it lies in memory, so the result is little-endian on a little-endian
// machine.
std::string Le32(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

TEST(BinarizedArrays, AThousandEqualClipFlagsCondensedTakeNineBytes) {
  CondensedArray<uint32_t> flags;
  for (int i = 0; i < 1000; ++i) flags.Add(0x00400000u);
  // Condensing is a step the caller takes before writing. The bytes are then 4 for the count, 1
  // for the flag and 4 for the single value.
  flags.CondenseIfUniform();
  Written written;
  binarized::TransferCondensed(written.stream, flags, true, kMaxElements, "clip flags");
  EXPECT_EQ(written.Bytes(), Le32(1000) + std::string(1, '\1') + Le32(0x00400000));

  Reading reading(written.Bytes());
  CondensedArray<uint32_t> back;
  binarized::TransferCondensed(reading.stream, back, true, kMaxElements, "clip flags");
  EXPECT_TRUE(back.IsCondensed());
  EXPECT_EQ(back.Size(), 1000);
  EXPECT_EQ(back[999], 0x00400000u);
}

TEST(BinarizedArrays, WritingNeverCondensesAPlainArrayOfEqualElements) {
  CondensedArray<uint32_t> flags;
  for (int i = 0; i < 3; ++i) flags.Add(7);
  Written written;
  binarized::TransferCondensed(written.stream, flags, true, kMaxElements, "clip flags");
  // Flag 0 is followed by all three values, 17 bytes in total, although flag 1 and one value would
  // describe the same array.
  EXPECT_EQ(written.Bytes(), Le32(3) + std::string(1, '\0') + Le32(7) + Le32(7) + Le32(7));
}

TEST(BinarizedArrays, VectorBlocksAreCompressedFrom1024BytesOn) {
  for (const bool lzo : {false, true}) {
    // A vector takes 12 bytes, so 80 of them make 960 and stay raw, while 100 make 1200 and are
    // compressed.
    for (const int count : {80, 100}) {
      AutoArray<Vector3> positions;
      for (int i = 0; i < count; ++i) positions.Add(Vector3(static_cast<float>(i % 3), 1.0f, 2.0f));
      Written written;
      written.stream.SetUseLzo(lzo);
      binarized::TransferCounted(written.stream, positions, true, kMaxElements, "positions");
      const std::string bytes = written.Bytes();
      if (count == 80) {
        EXPECT_EQ(bytes.size(), 4u + 960u);
      } else {
        EXPECT_LT(bytes.size(), 4u + 1200u);
      }
      Reading reading(bytes);
      // Must match the writer's setting, as the test sets the method on both streams itself.
      reading.stream.SetUseLzo(lzo);
      AutoArray<Vector3> back;
      binarized::TransferCounted(reading.stream, back, true, kMaxElements, "positions");
      ASSERT_EQ(back.Size(), count);
      // The size of a compressed block is not known from the count, so this checks that decoding
      // consumed exactly what was written.
      EXPECT_EQ(reading.in.Tell(), bytes.size());
      for (int i = 0; i < count; ++i) EXPECT_EQ(back[i], positions[i]);
    }
  }
}

TEST(BinarizedArrays, IntegerArraysAreStoredElementByElementNeverCompressed) {
  AutoArray<int32_t> indices;
  // 400 integers take 1600 bytes, well above the size at which vector blocks are compressed, and
  // are still stored in full.
  for (int i = 0; i < 400; ++i) indices.Add(5);
  Written written;
  binarized::TransferIntArray(written.stream, indices, kMaxElements, "indices");
  EXPECT_EQ(written.Bytes().size(), 4u + 1600u);
  EXPECT_EQ(written.Bytes().substr(4, 4), Le32(5));
}

TEST(BinarizedArrays, CountsThatDoNotFitFailBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::string bytes;
    bool condensed;
  };
  // The counts are weighed against the bytes that follow. Ten vectors need 120 bytes where 12 are
  // left, and 60000 would have to decode to 720000 bytes from just 16.
  const Case cases[] = {
      {"a negative count", Le32(-1), false},
      {"a count above the limit", Le32(kMaxElements + 1), false},
      {"a raw block past the end", Le32(10) + std::string(12, '\0'), false},
      {"a compressed block past what it could decode from", Le32(60000) + std::string(16, '\0'), false},
      {"a condensed count above the limit", Le32(kMaxElements + 1) + std::string(1, '\1') + Le32(0), true},
      {"a condensed flag other than 0 and 1", Le32(2) + std::string(1, '\2') + Le32(0), true},
  };
  for (const Case& c : cases) {
    Reading reading(c.bytes);
    if (c.condensed) {
      CondensedArray<uint32_t> target;
      binarized::TransferCondensed(reading.stream, target, true, kMaxElements, "flags");
      EXPECT_EQ(target.Size(), 0) << c.what;
    } else {
      AutoArray<Vector3> target;
      binarized::TransferCounted(reading.stream, target, true, kMaxElements, "positions");
      EXPECT_EQ(target.Size(), 0) << c.what;
    }
    EXPECT_EQ(reading.stream.GetError(), LSUnsupportedFormat) << c.what;
    EXPECT_FALSE(reading.context.reason.IsEmpty()) << c.what;
  }
}

TEST(BinarizedArrays, ACompressedBlockThatDecodesShortFails) {
  AutoArray<Vector3> positions;
  for (int i = 0; i < 200; ++i) positions.Add(Vector3(static_cast<float>(i), 0.0f, 0.0f));
  Written written;
  written.stream.SetUseLzo(true);
  binarized::TransferCounted(written.stream, positions, true, kMaxElements, "positions");
  // Takes 20 bytes off the end of the compressed block. The count in front stays whole and
  // promises 200 vectors, so the failure has to come from the decoding.
  const std::string cut = written.Bytes().substr(0, written.Bytes().size() - 20);
  Reading reading(cut);
  reading.stream.SetUseLzo(true);
  AutoArray<Vector3> back;
  binarized::TransferCounted(reading.stream, back, true, kMaxElements, "positions");
  // Accepts any error code, unlike the count checks above, which insist on LSUnsupportedFormat.
  EXPECT_NE(reading.stream.GetError(), LSOK);
  EXPECT_EQ(back.Size(), 0);
}

TEST(BinarizedArrays, TextsStopAt64KiBWithAnError) {
  // One character more than allowed. The limit does not include the terminating zero: below,
  // exactly 65536 characters and their terminator are read without error.
  const std::string longText(64 * 1024 + 1, 'a');
  Reading reading(longText + std::string(1, '\0'));
  RString text;
  binarized::TransferString(reading.stream, text);
  EXPECT_EQ(reading.stream.GetError(), LSUnsupportedFormat);

  Reading fits(std::string(64 * 1024, 'b') + std::string(1, '\0'));
  binarized::TransferString(fits.stream, text);
  EXPECT_EQ(fits.stream.GetError(), LSOK);
  EXPECT_EQ(text.GetLength(), 64u * 1024u);
}

}  // namespace binarized_arrays_test
