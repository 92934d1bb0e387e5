/*
 * Loads EDDS files, which are DDS headers followed by a table of levels and then one separately
 * packed block per level, smallest level first. Load picks the range of levels to keep, creates
 * the image, skips the smaller blocks it does not need and gives each remaining block to a decoder
 * through a bounded stream. The decoder writes straight into the locked image where the row
 * layouts agree and otherwise goes through a scratch buffer shared by the levels. Block sizes from
 * the table, not the decoders, decide where the next block starts.
 */
#include "resources/images/edds_loader.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "banks/lz4_frame_reader.h"
#include "banks/lzo_decoder.h"
#include "core/zrn/buffered_stream_reader.h"
#include "core/zrn/input_stream.h"
#include "resources/images/dds_header.h"
#include "resources/images/image_stream.h"
#include "resources/images/texture_formats.h"

namespace zrn {
namespace {

// As a table size this means that the block runs to the end of the stream.
constexpr uint32_t kBlockToEnd = 0x7FFFFFFF;
constexpr uint32_t kCopyKind = FourCC('C', 'O', 'P', 'Y');
constexpr uint32_t kLz4Kind = FourCC('L', 'Z', '4', ' ');
constexpr uint32_t kLzoKind = FourCC('L', 'Z', 'O', ' ');
constexpr uint32_t kZlibKind = FourCC('Z', 'L', 'I', 'B');
constexpr uint32_t kInflateInput = 8192;

// One row of the level table, in file order: how the block is packed, then its packed size in
// bytes.
struct LevelEntry {
  uint32_t kind = 0;
  uint32_t size = 0;
};

// A side stays at least 1, so the row division in Load has no zero divisor: 6 gives 6, 3, 1, 1.
// Shifts of 32 or more are undefined and need the test.
uint32_t EddsHalved(uint32_t size, uint32_t times) {
  const uint32_t halved = times >= 32 ? 0 : size >> times;
  return halved == 0 ? 1 : halved;
}

// One level being decoded: its sizes, what a face holds in the file and
// how the file lays out its rows.
struct LevelJob {
  uint32_t mip = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
  uint32_t faces = 1;
  uint64_t faceBytes = 0;  // expected bytes of one face
  uint64_t rowBytes = 0;   // file bytes of one row (block row)
};

// Inflates a zlib stream from the block into caller buffers, piece by piece.
class BlockInflater {
 public:
  explicit BlockInflater(CInputStream& block) : block_(block) {
    stream_.zalloc = Z_NULL;
    stream_.zfree = Z_NULL;
    stream_.opaque = Z_NULL;
    // Remembered so that Fill refuses to work, and the destructor does not end a stream that was
    // never set up.
    ok_ = inflateInit(&stream_) == Z_OK;
  }
  ~BlockInflater() {
    if (ok_) inflateEnd(&stream_);
  }
  // A copy would end the same zlib state twice.
  BlockInflater(const BlockInflater&) = delete;
  BlockInflater& operator=(const BlockInflater&) = delete;

  // Fills exactly count bytes; false when the stream ends or is damaged
  // first. The output is bounded by count, so nothing is written past it.
  bool Fill(unsigned char* to, uint64_t count) {
    if (!ok_) return false;
    while (count > 0) {
      // Input is fetched only once the last piece is used up. What is left over stays for the next
      // call, so successive calls continue one stream across rows and faces.
      if (stream_.avail_in == 0 && !ended_) {
        const uint32_t read = block_.Read(input_, kInflateInput);
        stream_.next_in = input_;
        stream_.avail_in = read;
        // The block ran out before zlib saw the end of its stream.
        if (read == 0) return false;
      }
      // The stream ended in an earlier round while bytes are still wanted. Ending exactly on the
      // last byte leaves the loop and succeeds.
      if (ended_) return false;
      // zlib counts output in a 32-bit type, so larger requests go in pieces of at most 1 GiB.
      const uInt piece = static_cast<uInt>(std::min<uint64_t>(count, 1u << 30));
      stream_.next_out = to;
      stream_.avail_out = piece;
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) return false;
      const uint64_t produced = piece - stream_.avail_out;
      to += produced;
      count -= produced;
      if (result == Z_STREAM_END) ended_ = true;
      // No output with input still waiting means no progress, and the loop would not end. No
      // output with the input used up is normal and leads to another read.
      if (produced == 0 && stream_.avail_in > 0 && result != Z_STREAM_END) return false;
    }
    return true;
  }

 private:
  CInputStream& block_;
  z_stream stream_{};
  unsigned char input_[kInflateInput];
  bool ok_ = false;
  bool ended_ = false;
};

class EddsLevelDecoder {
 public:
  EddsLevelDecoder(const ImageInfo& info, ImageData& target, uint64_t scratchBytes)
      : info_(info), target_(target), scratchBytes_(scratchBytes) {}

  // Chooses the way by the table's kind word; an unknown kind fails this level only. 24-bit zlib
  // data takes its own way because its 3-byte pixels must grow to 4 bytes in the image, which
  // inflating in place cannot do.
  bool Decode(uint32_t kind, CInputStream& block, const LevelJob& job) {
    switch (kind) {
      case kCopyKind: return Copy(block, job);
      case kLz4Kind: return Packed(block, job, &EddsLevelDecoder::ReadLz4);
      case kLzoKind: return Packed(block, job, &EddsLevelDecoder::ReadLzo);
      case kZlibKind: return info_.bitsPerPixel == 24 ? Zlib24(block, job) : Zlib(block, job);
      default: return false;
    }
  }

 private:
  using Reader = bool (*)(CInputStream& block, unsigned char* to, uint64_t size);

  static bool ReadLz4(CInputStream& block, unsigned char* to, uint64_t size) {
    // The frame reader counts in 32-bit signed numbers, so a larger size would change in the cast
    // below.
    if (size > INT32_MAX) return false;
    return Lz4FrameReader(block, to, static_cast<int32_t>(size)) == static_cast<int32_t>(size);
  }
  static bool ReadLzo(CInputStream& block, unsigned char* to, uint64_t size) {
    // The reader may take no more than the block holds, and its limit is a 32-bit signed number.
    const uint64_t budget = std::min<uint64_t>(block.Remaining(), INT32_MAX);
    auto reader = std::make_unique<BufferedStreamReader>(block, static_cast<int32_t>(budget));
    size_t length = size;
    // A stream that decodes without error but to another length is refused as well.
    return Lzo1xDecodeStream(*reader, to, length) == kLzoOk && length == size;
  }

  // Each successful lock must be matched by UnlockLevel on the same face and mip, on failing paths
  // too.
  bool Lock(uint32_t face, const LevelJob& job, ImageLock& lock) {
    return target_.GetLevelData(face, job.mip, lock);
  }

  // Reads the faces one after another from a single stream, so the order of the loop is the order
  // in the file.
  bool CopyFaces(CInputStream& from, const LevelJob& job) {
    for (uint32_t face = 0; face < job.faces; ++face) {
      ImageLock lock;
      if (!Lock(face, job, lock)) return false;
      const bool copied = CopySurface(lock, info_, job.width, job.height, job.depth, from);
      // Unlocks before the result is tested, so a failed copy does not leave the level locked.
      target_.UnlockLevel(face, job.mip);
      if (!copied) return false;
    }
    return true;
  }

  bool Copy(CInputStream& block, const LevelJob& job) {
    // Unpacked data must have exactly the expected size: a cube with 2048 bytes a face needs a
    // block of 12288.
    if (block.Remaining() != job.faces * job.faceBytes) return false;
    return CopyFaces(block, job);
  }

  unsigned char* Scratch() {
    // Takes the full size at once, so the buffer is not moved or grown by later levels. Callers
    // compare their need with scratchBytes_ first.
    if (scratch_.empty()) scratch_.resize(scratchBytes_);
    return scratch_.data();
  }

  // LZ4 and LZO decode to one unbroken run. That run can go straight into the image only for a
  // single face whose rows have the file's length; otherwise it is decoded to scratch and
  // CopySurface spreads it over the faces and rows.
  bool Packed(CInputStream& block, const LevelJob& job, Reader read) {
    if (job.faces == 1) {
      ImageLock lock;
      if (!Lock(0, job, lock)) return false;
      if (lock.pitch == job.rowBytes && job.faceBytes <= lock.levelBytes) {
        const bool decoded = read(block, lock.data, job.faceBytes);
        target_.UnlockLevel(0, job.mip);
        return decoded;
      }
      // Released here because CopyFaces locks the same level again.
      target_.UnlockLevel(0, job.mip);
    }
    const uint64_t all = job.faces * job.faceBytes;
    if (all > scratchBytes_) return false;
    unsigned char* const scratch = Scratch();
    if (!read(block, scratch, all)) return false;
    CBufferInputStream decoded(scratch, all);
    return CopyFaces(decoded, job);
  }

  // The scratch buffer receives the 3-byte pixels as the file has them; CopySurface then adds the
  // alpha byte while copying.
  bool Zlib24(CInputStream& block, const LevelJob& job) {
    const uint64_t all = job.faces * job.faceBytes;
    if (all > scratchBytes_) return false;
    BlockInflater inflater(block);
    unsigned char* const scratch = Scratch();
    if (!inflater.Fill(scratch, all)) return false;
    CBufferInputStream decoded(scratch, all);
    return CopyFaces(decoded, job);
  }

  // One inflate stream fills the faces in turn, straight into the image.
  bool Zlib(CInputStream& block, const LevelJob& job) {
    BlockInflater inflater(block);
    for (uint32_t face = 0; face < job.faces; ++face) {
      ImageLock lock;
      if (!Lock(face, job, lock)) return false;
      bool filled = true;
      if (lock.pitch == job.rowBytes) {
        filled = job.faceBytes <= lock.levelBytes && inflater.Fill(lock.data, job.faceBytes);
      } else if (job.rowBytes == 0 || job.rowBytes > lock.pitch) {
        // Rows longer than the pitch would overlap in the image, and a zero length would divide by
        // zero below.
        filled = false;
      } else {
        // Counts the rows of each slice together. With 2048 bytes in rows of 128 there are 16, and
        // under a pitch of 256 row 3 is written at offset 768.
        const uint64_t rows = job.faceBytes / job.rowBytes;
        for (uint64_t row = 0; row < rows && filled; ++row) {
          const uint64_t offset = row * lock.pitch;
          filled = offset + job.rowBytes <= lock.levelBytes && inflater.Fill(lock.data + offset, job.rowBytes);
        }
      }
      target_.UnlockLevel(face, job.mip);
      if (!filled) return false;
    }
    return true;
  }

  const ImageInfo& info_;
  ImageData& target_;
  uint64_t scratchBytes_;
  // Made on first use and kept for the load's other levels.
  std::vector<unsigned char> scratch_;
};

}  // namespace

int32_t DDSCompLoaderHandler::Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader,
                                   ImageInfo& info) {
  DDSHeader header;
  DX10Header dx10;
  if (const int32_t code = ReadDDSHeaders(stream, header, dx10); code != kImageOk) return code;
  // Tested before the header is parsed, so a plain DDS file is declined with the stream rewound
  // and not reported as damaged.
  if (header.reserved2 != kEddsMarker) {
    stream.Seek(0);
    return kImageNotMine;
  }
  if (const int32_t code = ParseDDSHeader(header, dx10, info); code != kImageOk) return code;
  loader = std::make_unique<DDSCompLoader>();
  return kImageOk;
}

// Works on three level counts: fileLevels in the table, levels that remain under the size limit,
// and wanted levels of the image. Damage in one block does not stop the others from being decoded,
// but the call then reports the image as damaged.
int32_t DDSCompLoader::Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags,
                            uint32_t maximumSize, ImageData& target) {
  const uint32_t edge = IsDDSBlockFormat(info.format) ? 4 : 1;
  // A block format cannot store less than one 4x4 block, so smaller sides are raised to 4.
  uint32_t width = std::max(info.width, edge);
  uint32_t height = std::max(info.height, edge);
  uint32_t depth = std::max<uint32_t>(info.depth, 1);
  const uint32_t fileLevels = info.mipCount;
  uint32_t levels = fileLevels;
  // A mips of 0 asks for the whole chain, and the flag overrides any number.
  uint32_t wanted = (flags & kImageLargestLevelOnly) != 0 ? 1 : (mips == 0 ? info.mipCount : mips);
  const uint32_t maximum = maximumSize < 5 ? 4 : maximumSize;
  // A request for a single level ignores the size limit and gets the full-size one.
  if (wanted != 1) {
    // Each round gives up the largest level left. With 13 levels of a 4096x4096 image and a limit
    // of 1024 two rounds leave 11. It stops once width or height reaches 4, or at the last level,
    // even if another side is still too large.
    while ((width > maximum || height > maximum || depth > maximum) && width > 4 && height > 4 && levels > 1) {
      --levels;
      width = std::max<uint32_t>(width / 2, 1);
      height = std::max<uint32_t>(height / 2, 1);
      depth = std::max<uint32_t>(depth / 2, 1);
    }
  }
  wanted = std::min(wanted, levels);
  const bool cube = info.cube != 0;
  const uint32_t createFlags = flags | (cube ? kImageCube : 0);
  if (wanted == 0 || !ImageWithinLimits(width, height, depth, wanted, info.format, createFlags)) return kImageDamaged;
  if (const int32_t code = target.Create(width, height, depth, wanted, info.format, createFlags, 0); code != kImageOk) {
    return code;
  }
  // The table lists every level of the file: each entry is 8 bytes, so a
  // count the stream cannot hold is damage, not an allocation.
  if (uint64_t{fileLevels} * 8 > stream.Remaining()) return kImageDamaged;
  std::vector<LevelEntry> table(fileLevels);
  for (LevelEntry& entry : table) {
    if (!ReadImageU32(stream, entry.kind) || !ReadImageU32(stream, entry.size)) return kImageDamaged;
  }
  auto blockSize = [&](const LevelEntry& entry) {
    // The remaining size is only right while the stream stands at the start of that block, so this
    // must be called just before skipping or reading it.
    return entry.size == kBlockToEnd ? stream.Remaining() : uint64_t{entry.size};
  };
  // Entries run from the smallest level up. With 13 in the file, 11 under the limit and 5 wanted,
  // 0 to 5 are skipped, 6 to 10 become mips 4 to 0, and 11 and 12 are not reached.
  const uint32_t first = levels - wanted;
  for (uint32_t k = 0; k < first; ++k) stream.Skip(blockSize(table[k]));

  const uint32_t faces = cube ? 6 : 1;
  const uint64_t largestKept = DDSLevelSize(info.format, info.bitsPerPixel, width, height, depth);
  // Room for every face of the largest level kept, so one buffer serves the smaller levels too.
  EddsLevelDecoder decoder(info, target, faces * largestKept + 128);
  bool allDecoded = true;
  for (uint32_t k = first; k < levels; ++k) {
    LevelJob job;
    job.mip = levels - 1 - k;
    job.width = EddsHalved(width, job.mip);
    job.height = EddsHalved(height, job.mip);
    job.depth = EddsHalved(depth, job.mip);
    job.faces = faces;
    job.faceBytes = DDSLevelSize(info.format, info.bitsPerPixel, job.width, job.height, job.depth);
    // Bytes of one row, or of one row of blocks; small block levels still
    // hold one row of blocks.
    const uint64_t rows = edge == 4 ? (uint64_t{job.height} + 3) / 4 : job.height;
    // Divides the face over its slices and rows: 2048 bytes at height 64 and depth 1 in a block
    // format are 16 block rows of 128 bytes.
    job.rowBytes = job.faceBytes / (rows * job.depth);
    const uint64_t size = blockSize(table[k]);
    // Noted before decoding, since a decoder may read less than the block holds, or stop early on
    // damage.
    const uint64_t start = stream.Tell();
    {
      // Keeps the decoder inside its own block, so damaged data cannot make it read on into the
      // next one.
      BoundedInputStream block(stream, size);
      if (!decoder.Decode(table[k].kind, block, job)) allDecoded = false;
    }
    // The next block starts where this one's size says, whatever its
    // decoder read.
    stream.Seek(start + size);
  }
  return allDecoded ? kImageOk : kImageDamaged;
}

}  // namespace zrn
