// Inflating a zlib block through ZLibInputStream: any pattern of reads
// gives the block's bytes, the end and a bad block are told, and blocks
// inflated one after another on one state stay apart.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "resources/meshes/zlib_input_stream.h"

namespace zrn {
namespace {

// Bytes that compress, yet with long stretches no match covers.
std::string Plain(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>((i % 7 == 0) ? (state >> 24) : ('a' + (i / 64) % 5));
  }
  return bytes;
}

std::string Deflated(const std::string& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string packed(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                     reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size())),
            Z_OK);
  packed.resize(size);
  return packed;
}

// Reads the pattern's lengths in turn, repeating its last one until the end.
std::string ReadInSteps(ZLibInputStream& stream, const std::vector<uint32_t>& steps, size_t total) {
  std::string out;
  size_t step = 0;
  while (out.size() < total) {
    const uint32_t wanted = std::min<uint32_t>(steps[std::min(step, steps.size() - 1)],
                                               static_cast<uint32_t>(total - out.size()));
    ++step;
    std::string piece(wanted, '\0');
    if (stream.Read(piece.data(), wanted) != wanted) break;
    out += piece;
  }
  return out;
}

TEST(ZLibInputStreamTest, EveryPatternOfReadsGivesTheBlocksBytes) {
  const std::string plain = Plain(70000, 3);
  const std::string packed = Deflated(plain);
  const std::vector<std::vector<uint32_t>> patterns = {
      {1},                  // byte by byte
      {6, 12, 4, 100},      // a part's small arrays
      {70000},              // one read of the whole block
      {5, 9000, 3, 20000},  // small and direct reads mixed, across the ahead buffer
      {16383, 2, 16385},    // around the buffer's size
  };
  for (const std::vector<uint32_t>& steps : patterns) {
    CBufferInputStream source(packed.data(), packed.size());
    ZLibInputStream stream(source, static_cast<uint32_t>(packed.size()));
    EXPECT_EQ(ReadInSteps(stream, steps, plain.size()), plain) << steps.front();
    EXPECT_FALSE(stream.Failed()) << steps.front();
    char extra = 0;
    EXPECT_EQ(stream.Read(&extra, 1), 0u) << "nothing past the end";
    EXPECT_TRUE(stream.Failed());
    EXPECT_TRUE(stream.Ended()) << steps.front();
  }
}

TEST(ZLibInputStreamTest, SkippedBytesAreNotDelivered) {
  const std::string plain = Plain(30000, 5);
  const std::string packed = Deflated(plain);
  CBufferInputStream source(packed.data(), packed.size());
  ZLibInputStream stream(source, ZLibInputStream::kWholeSource);
  char head[10];
  ASSERT_EQ(stream.Read(head, sizeof head), sizeof head);
  EXPECT_EQ(stream.Skip(20000), 20000u);
  std::string rest(plain.size() - 20010, '\0');
  ASSERT_EQ(stream.Read(rest.data(), rest.size()), rest.size());
  EXPECT_EQ(rest, plain.substr(20010));
}

TEST(ZLibInputStreamTest, ABadOrShortBlockFailsOnlyTheReadThatNeedsTheMissingBytes) {
  const std::string plain = Plain(60000, 7);
  const std::string packed = Deflated(plain);
  struct Case {
    const char* what;
    std::string block;
  };
  std::string damaged = packed;
  for (size_t i = packed.size() * 3 / 4; i < packed.size(); ++i) damaged[i] = static_cast<char>(0xFF);
  const Case cases[] = {{"cut short", packed.substr(0, packed.size() / 2)}, {"damaged late", damaged}};
  for (const Case& c : cases) {
    CBufferInputStream source(c.block.data(), c.block.size());
    ZLibInputStream stream(source, static_cast<uint32_t>(c.block.size()));
    std::string first(100, '\0');
    ASSERT_EQ(stream.Read(first.data(), first.size()), first.size()) << c.what;
    EXPECT_EQ(first, plain.substr(0, 100)) << c.what;
    EXPECT_FALSE(stream.Failed()) << c.what << ": the bytes read were whole";
    std::string rest(plain.size() - 100, '\0');
    const uint32_t got = stream.Read(rest.data(), rest.size());
    EXPECT_TRUE(stream.Failed() || rest != plain.substr(100)) << c.what << ": never taken for the bytes";
    if (got < rest.size()) {
      EXPECT_TRUE(stream.Failed()) << c.what;
    }
  }
}

TEST(ZLibInputStreamTest, BlocksOnOneStateStayApart) {
  const std::string first = Plain(20000, 11);
  const std::string second = Plain(500, 13);
  const std::string packed = Deflated(first) + Deflated(second);
  const auto firstSize = static_cast<uint32_t>(Deflated(first).size());
  CBufferInputStream source(packed.data(), packed.size());
  ZLibInflateState state;
  {
    ZLibInputStream block(state, source, firstSize);
    // Only part of the first block is read: what was inflated ahead of it
    // must not reach the second.
    char some[40];
    ASSERT_EQ(block.Read(some, sizeof some), sizeof some);
  }
  source.Seek(firstSize);
  ZLibInputStream block(state, source, static_cast<uint32_t>(packed.size()) - firstSize);
  std::string out(second.size(), '\0');
  ASSERT_EQ(block.Read(out.data(), out.size()), out.size());
  EXPECT_EQ(out, second);
  EXPECT_TRUE(block.Ended());
}

}  // namespace
}  // namespace zrn
