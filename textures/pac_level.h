#pragma once
// One mip level of a PAA or PAC texture file: the 12-byte descriptor the
// header scan fills (and the header cache keeps), its loaders from the
// file into a level buffer, and the "LZW" ring coder of 16-bit levels.
// Every loader writes only inside the buffer it is given: a level whose
// data would run past the level's size fails instead.

#include <cstdint>
#include <memory>
#include <span>

#include "banks/fileserver/loaded_bytes.h"
#include "textures/pixel_format.h"

class PacLevelHeadersAhead;
class QIStream;

// A palette's colours (0x00RRGGBB, 0 where never set). Most textures have
// none, and a texture's source and its header cache entry hold the same
// ones: the colours are one block shared by every copy and copied only when
// a copy is written, so copying a palette is copying a pointer.
class PacPaletteEntries {
 public:
  static constexpr int32_t kCount = 256;

  uint32_t operator[](int32_t i) const { return block_ ? block_->values[i] : 0u; }
  // Sets one colour; the block becomes this copy's own first.
  void Set(int32_t i, uint32_t value) { Writable()[i] = value; }
  // Every colour 0 again, without touching other copies.
  void Reset() { block_.reset(); }
  // The same colours, whether shared or not.
  friend bool operator==(const PacPaletteEntries& a, const PacPaletteEntries& b) {
    for (int32_t i = 0; i < kCount; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

 private:
  struct Block {
    uint32_t values[kCount] = {};
  };
  uint32_t* Writable();
  std::shared_ptr<Block> block_;  // null: all 0
};

// The header information of one file: palette, colours and alpha flags.
struct PacPalette {
  static constexpr int32_t kMaxEntries = PacPaletteEntries::kCount;

  int32_t count = 0;
  float averageColor[4] = {0, 0, 0, 1};  // r, g, b, a in 0..1
  uint32_t averagePacked = 0xFF000000u;
  uint32_t maxColor = 0xFFFFFFFFu;
  int32_t flags = 0;
  int32_t transparentIndex = -1;
  uint8_t hasMaxColor = 0;
  uint8_t isAlpha = 0;
  uint8_t isTransparent = 0;
  uint8_t isAlphaNonOpaque = 0;
  PacPaletteEntries entries;
};

struct PacLevelMem {
  static constexpr int kMaxSide = 4096;

  int16_t width = 0;  // 0: not read yet
  int16_t height = 0;
  // Bytes a destination row takes (block formats: a row of pixels of the
  // block data, width / 2 for DXT1, width for DXT2 to DXT5).
  int16_t pitch = 0;
  int8_t srcFormat = 0;
  int8_t dstFormat = static_cast<int8_t>(PacFormat::ARGB1555);
  int32_t start = -1;  // file offset of the level's header

  // Sets the destination format and the tight pitch of it.
  void SetDestFormat(PacFormat format);
  // The buffer a load into dstFormat needs at this pitch.
  size_t DestinationBytes() const;

  // Reads the level's header during the header scan: 0 (level known), 1
  // (end marker) or -1 (fatal, reported).
  int Init(QIStream& stream, PacFormat format);
  // The same with the file's size known (the scan asks it once), taking
  // the header from `ahead` when it was read there at this position.
  int Init(QIStream& stream, PacFormat format, uint64_t fileSize,
           PacLevelHeadersAhead* ahead = nullptr);

  // The scan's steps: a size outside 2 to kMaxSide is reported and
  // refused; an accepted level is kept and the stream moved to its end (at
  // most the file's).
  bool AcceptSize(int w, int h);
  void Enter(QIStream& stream, uint64_t at, int w, int h, uint64_t dataEnd);

  // Loads the level from its header on: 0, 1 at an end marker, negative on
  // an error (reported).
  int LoadPaa(QIStream& stream, std::span<uint8_t> dst) const;
  int LoadPac(QIStream& stream, std::span<uint8_t> dst, const PacPalette& palette) const;
  int LoadPaaBin16(QIStream& stream, std::span<uint8_t> dst) const;
  int LoadPaaDXT(QIStream& stream, std::span<uint8_t> dst) const;
  int LoadObsoletePalette(QIStream& stream, std::span<uint8_t> dst,
                          const PacPalette& palette) const;

  // A pixel of the level's data in dstFormat (rows of width pixels) as
  // ARGB8888; u and v in 0..1 pick the nearest pixel, clamped to the level.
  uint32_t GetPixel(std::span<const uint8_t> data, int x, int y) const;
  uint32_t GetPixelUV(std::span<const uint8_t> data, float u, float v) const;
};
static_assert(sizeof(PacLevelMem) == 12, "the header cache keeps levels as 12-byte records");

// The headers of a DXT file's later levels, read together from where they
// lie when every level holds its plain blocks: scanned one by one, nearly
// every level's header is on a page of its own. A header is used only
// where the scan reaches exactly its position, so a file laid out another
// way reads as before and costs only the one look-up.
class PacLevelHeadersAhead {
 public:
  static constexpr int kHeaderBytes = 7;

  // After the first level's header, with the stream where the second's
  // begins; `levels` is the most the scan reads. Nothing is read for
  // other formats, a packed first level, or data not in memory.
  void Guess(const QIStream& stream, const PacLevelMem& first, PacFormat format, uint64_t fileSize,
             int levels);
  // The header's bytes when one was read at the position, else null;
  // positions are asked in the order of the file.
  const uint8_t* At(uint64_t position);

 private:
  static constexpr int kMaxGuesses = 12;
  // The first count_ of each are set; the rest is left as it is.
  LoadedBytesWanted wanted_[kMaxGuesses];
  uint8_t bytes_[kMaxGuesses][kHeaderBytes];
  int count_ = 0;
  int next_ = 0;  // the first guess not behind the scan
};

// Unpacks count bytes of the ring coder into dst, rows of rowBytes output
// bytes pitch bytes apart, each byte through palette16 when given; then
// checks the checksum word. 0, or -1 (reported) when the stream fails, the
// checksum differs or the rows would not fit in dst. count < 1 reads
// nothing.
int LZWDecode(QIStream& stream, std::span<uint8_t> dst, int64_t count, int rowBytes, int pitch,
              const uint16_t* palette16 = nullptr);
