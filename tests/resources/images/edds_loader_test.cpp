// EDDS files: levels kept and dropped by the maximum size, every block
// kind decoded to the source's bytes, the marker, and damaged blocks.

#include "resources/images/edds_loader.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/zrn/input_stream.h"
#include "resources/images/image_loader.h"
#include "tests/resources/images/image_test_support.h"
#include "tools/texture_builder/texture_builder.h"

namespace edds_loader_test {
namespace {

using namespace zrn;
using texture_builder::SourceImage;

// Writes pattern images as EDDS files, loads them and compares each level with its source, then
// damages files to see the load or the open fail. An EDDS file here is a DDS header, a table with
// one entry per level and the packed blocks, both running from the smallest level to the largest.
// That order lets a load with a maximum size stop before the large blocks. BlockSpans and
// WithBlockKind rely on this layout to find or alter one level's block.
const std::vector<std::string> kEveryKind = {"COPY", "LZ4 ", "LZO ", "ZLIB"};

// The size is compared before the bytes, so memcmp never runs past either buffer. A level the
// image does not have counts as unequal.
bool LevelEquals(MemoryImageData& image, uint32_t face, uint32_t mip, const std::vector<uint8_t>& expected) {
  ImageLock lock;
  return image.GetLevelData(face, mip, lock) && lock.levelBytes == expected.size() &&
         std::memcmp(lock.data, expected.data(), expected.size()) == 0;
}

// Where each level's block starts and ends, largest level first, read
// back from the file's table.
struct BlockSpan {
  // Offsets from the start of the file; end is one past the block's last byte.
  uint64_t start, end;
};
// Each table entry is 8 bytes, a four-character kind and then the packed size, and the blocks
// follow the table without gaps. With 11 levels and the table at 128, the first block starts at
// 128 + 88 = 216.
std::vector<BlockSpan> BlockSpans(const std::vector<uint8_t>& file, uint32_t levels, uint64_t tableAt) {
  std::vector<uint64_t> sizes(levels);
  for (uint32_t k = 0; k < levels; ++k) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + tableAt + 8 * k + 4, 4);
    sizes[k] = size;
  }
  std::vector<BlockSpan> smallestFirst;
  uint64_t at = tableAt + 8 * uint64_t{levels};
  for (uint64_t size : sizes) {
    smallestFirst.push_back({at, at + size});
    at += size;
  }
  // Reversing the list makes the index the level number, so element 0 is the largest level's
  // block.
  return {smallestFirst.rbegin(), smallestFirst.rend()};
}

TEST(EddsLoader, AMaximumSizeDropsTheLargestLevelsWithoutReadingThem) {
  const SourceImage source = texture_builder::MakePatternImage(71, 16, 1024, 1024, 1, 11, false, 3);
  const std::vector<uint8_t> file = texture_builder::WriteEdds(source, kEveryKind, {});
  IImageLoader loader;
  image_test_support::CountingStream stream(file);
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(loader.LoadImage(stream, info, 2, 0, 0, image), kImageOk);
  EXPECT_EQ(image.Width(), 256u);
  EXPECT_EQ(image.Height(), 256u);
  EXPECT_EQ(image.MipCount(), 9u);
  // The table starts at 128, after the 4 magic bytes and the 124-byte header.
  const std::vector<BlockSpan> blocks = BlockSpans(file, 11, 128);
  // The two largest blocks lie at the end of the file and are never read.
  EXPECT_LE(stream.furthestRead, blocks[1].start);
  for (uint32_t mip = 0; mip < 9; ++mip) {
    EXPECT_TRUE(LevelEquals(image, 0, mip, source.faces[0][mip + 2])) << "level " << mip;
  }
}

TEST(EddsLoader, TheLargestLevelOnlyFlagReadsTheLastBlockAlone) {
  const SourceImage source = texture_builder::MakePatternImage(77, 32, 64, 32, 1, 7, false, 5);
  const std::vector<uint8_t> file = texture_builder::WriteEdds(source, {"ZLIB", "LZ4 "}, {});
  IImageLoader loader;
  image_test_support::CountingStream stream(file);
  MemoryImageData image;
  ImageInfo info;
  // The flag overrides the skip of 4: the image keeps the full width of 64 and holds that one
  // level.
  ASSERT_EQ(loader.LoadImage(stream, info, 4, 0, kImageLargestLevelOnly, image), kImageOk);
  EXPECT_EQ(image.Width(), 64u);
  EXPECT_EQ(image.MipCount(), 1u);
  EXPECT_TRUE(LevelEquals(image, 0, 0, source.faces[0][0]));
}

TEST(EddsLoader, EveryBlockKindGivesTheSourceBytesForEveryLayout) {
  struct Case {
    const char* what;
    uint32_t format, bits, width, height, mips;
    bool cube;
  };
  // The sizes include sides that are no multiple of four, such as 33 x 17, whose 24-bit rows are
  // 99 bytes long.
  const Case cases[] = {
      {"BC1", 71, 16, 128, 64, 8, false},
      {"24-bit colour", 88, 24, 33, 17, 6, false},
      {"32-bit colour", 87, 32, 40, 24, 6, false},
      {"BC3 cube", 77, 32, 32, 32, 6, true},
      {"grey", 61, 8, 300, 200, 4, false},
  };
  for (const Case& c : cases) {
    for (const std::string& kind : kEveryKind) {
      const SourceImage source =
          texture_builder::MakePatternImage(c.format, c.bits, c.width, c.height, 1, c.mips, c.cube, 9);
      // One kind per file means a failure points at a single decoder.
      const std::vector<uint8_t> file = texture_builder::WriteEdds(source, {kind}, {});
      std::string error;
      EXPECT_TRUE(texture_builder::ReadsBack(file, source, error)) << c.what << " in " << kind << ": " << error;
    }
  }
}

TEST(EddsLoader, ADdsWithoutTheMarkerGoesToTheDdsHandler) {
  const SourceImage source = texture_builder::MakePatternImage(71, 16, 16, 16, 1, 3, false, 1);
  const std::vector<uint8_t> file = texture_builder::WriteDds(source, {});
  DDSCompLoaderHandler edds;
  CBufferInputStream stream(file.data(), file.size());
  std::unique_ptr<ImageFormatLoader> formatLoader;
  ImageInfo info;
  // The EDDS handler is asked before the DDS one, so it has to decline a file without the marker
  // and rewind, or plain DDS files would never reach their own handler.
  EXPECT_EQ(edds.Open(stream, formatLoader, info), kImageNotMine);
  EXPECT_EQ(stream.Tell(), 0u);
  std::string error;
  EXPECT_TRUE(texture_builder::ReadsBack(file, source, error)) << error;
}

// Overwrites the kind of one table entry and leaves its size and block alone. The entry counts
// from the smallest level, and kind must have at least four characters. The file is taken by
// value, so the caller's copy stays as it was.
std::vector<uint8_t> WithBlockKind(std::vector<uint8_t> file, uint32_t tableEntry, const char* kind) {
  std::memcpy(file.data() + 128 + 8 * tableEntry, kind, 4);
  return file;
}

TEST(EddsLoader, DamagedBlocksFailTheLoadAndKeepTheLevelsBefore) {
  const SourceImage source = texture_builder::MakePatternImage(71, 16, 64, 64, 1, 5, false, 2);
  IImageLoader loader;
  MemoryImageData image;
  ImageInfo info;
  // An unknown kind in the largest level's entry.
  const std::vector<uint8_t> unknown = WithBlockKind(texture_builder::WriteEdds(source, {"COPY"}, {}), 4, "ABCD");
  CBufferInputStream unknownStream(unknown.data(), unknown.size());
  EXPECT_EQ(loader.LoadImage(unknownStream, info, 0, 0, 0, image), kImageDamaged);
  // Level 4, the smallest, was decoded before the bad block was met and stays readable after the
  // failed load.
  EXPECT_TRUE(LevelEquals(image, 0, 4, source.faces[0][4]));

  // A COPY block said to be LZ4: its bytes are no LZ4 sequence of the
  // level's size. Nothing is written past the level either way.
  for (const char* kind : {"LZ4 ", "LZO ", "ZLIB"}) {
    const std::vector<uint8_t> wrong = WithBlockKind(texture_builder::WriteEdds(source, {"COPY"}, {}), 4, kind);
    CBufferInputStream stream(wrong.data(), wrong.size());
    EXPECT_EQ(loader.LoadImage(stream, info, 0, 0, 0, image), kImageDamaged) << kind;
  }

  // An LZ4 sequence that claims more than the level holds.
  std::vector<uint8_t> claims = texture_builder::WriteEdds(source, {"LZ4 "}, {});
  const std::vector<BlockSpan> blocks = BlockSpans(claims, 5, 128);
  // A 64 x 64 BC1 level is 16 x 16 blocks of 8 bytes, 2048 in all, so this claims 2049, one byte
  // too many.
  const uint32_t more = 64 * 64 / 2 + 1;
  // An LZ4 block begins with a four-byte size, ahead of the packed data.
  std::memcpy(claims.data() + blocks[0].start, &more, 4);
  CBufferInputStream claimsStream(claims.data(), claims.size());
  EXPECT_EQ(loader.LoadImage(claimsStream, info, 0, 0, 0, image), kImageDamaged);

  // A truncated file.
  std::vector<uint8_t> cut = texture_builder::WriteEdds(source, {"ZLIB"}, {});
  // The cut falls at the end of the file, where the largest level lies, while the table still
  // states the full size.
  cut.resize(cut.size() - 40);
  CBufferInputStream cutStream(cut.data(), cut.size());
  EXPECT_EQ(loader.LoadImage(cutStream, info, 0, 0, 0, image), kImageDamaged);
}

TEST(EddsLoader, DX10CubeArraysTakeTheirDepthFromTheArraySize) {
  const SourceImage source = texture_builder::MakePatternImage(98, 0, 16, 16, 1, 1, true, 4);
  struct Case {
    uint32_t arraySize;
    int32_t code;
    uint32_t depth;
  };
  // An array size of 12 is reported as it stands, not as two cubes. 7 is refused because it is no
  // multiple of six, and both 6 and 1 mean a single cube with depth 1.
  const Case cases[] = {{12, kImageOk, 12}, {7, kImageDamaged, 0}, {6, kImageOk, 1}, {1, kImageOk, 1}};
  for (const Case& c : cases) {
    texture_builder::DdsOptions options;
    options.dx10 = true;
    options.arraySize = c.arraySize;
    const std::vector<uint8_t> file = texture_builder::WriteEdds(source, {"COPY"}, options);
    DDSCompLoaderHandler handler;
    CBufferInputStream stream(file.data(), file.size());
    std::unique_ptr<ImageFormatLoader> formatLoader;
    ImageInfo info;
    EXPECT_EQ(handler.Open(stream, formatLoader, info), c.code) << c.arraySize;
    if (c.code == kImageOk) {
      EXPECT_EQ(info.depth, c.depth) << c.arraySize;
      EXPECT_EQ(info.cube, 1);
      EXPECT_EQ(info.format, 98u);
    }
  }
}

// A header with both the cube and the volume caps: the levels would be
// sized by a depth the cube's six faces do not hold (a file of a few
// hundred bytes asked for gigabytes of scratch so).
TEST(EddsLoader, AHeaderClaimingACubeAndAVolumeIsDamaged) {
  const SourceImage source = texture_builder::MakePatternImage(71, 0, 16, 16, 1, 1, true, 4);
  std::vector<uint8_t> file = texture_builder::WriteEdds(source, {"COPY"}, {});
  // Offsets from the start of the file, magic included: the header's flags at 4, depth at 20 and
  // second caps word at 108 each move up by 4.
  constexpr size_t kFlagsAt = 8, kDepthAt = 24, kCaps2At = 112;
  // The bits are added to the word rather than replacing it, so the cube caps already written
  // remain beside the volume ones.
  auto orWord = [&](size_t at, uint32_t bits) {
    uint32_t word = 0;
    std::memcpy(&word, file.data() + at, 4);
    word |= bits;
    std::memcpy(file.data() + at, &word, 4);
  };
  // The unchanged file goes first and must open, which ties the second pass's failure to the added
  // volume claim. The edits stay in file, so the order matters.
  for (const bool volume : {false, true}) {
    if (volume) {
      orWord(kFlagsAt, 0x800000);
      orWord(kDepthAt, 46);
      orWord(kCaps2At, 0x200000);
    }
    DDSCompLoaderHandler handler;
    CBufferInputStream stream(file.data(), file.size());
    std::unique_ptr<ImageFormatLoader> formatLoader;
    ImageInfo info;
    EXPECT_EQ(handler.Open(stream, formatLoader, info), volume ? kImageDamaged : kImageOk)
        << volume;
    if (!volume) {
      EXPECT_EQ(info.cube, 1);
    }
  }
}

}  // namespace
}  // namespace edds_loader_test
