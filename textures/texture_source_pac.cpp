/*
 * Opens PAC and PAA textures: finds their format, colours, palette and levels, and loads level
 * data on demand. Init first tries the shared header cache and only on a miss opens the file and
 * scans it. The scan runs in stream order, type tag, then sections and palette, then level
 * headers, and each step relies on the position and format the one before it left. The base class
 * does this work on any stream, while the derived types supply OpenStream from a file or from
 * memory. Level requests open a fresh stream each time and use the offsets the scan or the cache
 * put into the levels.
 */
#include "textures/texture_source_pac.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <utility>

#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "resources/images/paa_loader.h"
#include "textures/lower_case_name.h"
#include "textures/qi_stream_input.h"
#include "textures/texture_header_manager.h"
#include "textures/texture_usage.h"

namespace {

// The first character lands in the lowest byte, so 'C', 'G', 'V', 'A' gives 0x41564743. The casts
// through uint8_t keep a negative char from spreading its sign over the other bytes.
constexpr int32_t FourCC(char a, char b, char c, char d) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                              static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr int32_t kAverageColor = FourCC('C', 'G', 'V', 'A');
constexpr int32_t kFlags = FourCC('G', 'A', 'L', 'F');
constexpr int32_t kMaxColor = FourCC('C', 'X', 'A', 'M');
constexpr int32_t kOffsets = FourCC('S', 'F', 'F', 'O');

// Compared with palette entries packed first byte lowest, so the second one matches the file bytes
// FF FF 00.
constexpr uint32_t kKeyColors[] = {0xFF00FFu, 0x00FFFFu};

// The type tag's format; Unknown when the two bytes are not a tag.
PacFormat PacTagToFormat(int tag) {
  switch (tag) {
    case 0x1555:
      return PacFormat::ARGB1555;
    case 0x4444:
      return PacFormat::ARGB4444;
    case 0x8080:
      return PacFormat::AI88;
    case 0xFF01:
      return PacFormat::DXT1;
    case 0xFF02:
      return PacFormat::DXT2;
    case 0xFF03:
      return PacFormat::DXT3;
    case 0xFF04:
      return PacFormat::DXT4;
    case 0xFF05:
      return PacFormat::DXT5;
    default:
      return PacFormat::Unknown;
  }
}

// Used when a file has no average colour section. Both values have an alpha of at least 0x80, so a
// default never marks a texture as non-opaque in ReadTags.
uint32_t DefaultAverageColor(PacFormat format) {
  return format == PacFormat::AI88 || format == PacFormat::ARGB4444 || format == PacFormat::ARGB8888
             ? 0x80C02020u
             : 0xFF802020u;
}

bool InitFailed() {
  ErrF("Texture init failed.");
  return false;
}

}  // namespace

void TextureSourcePacBase::SetName(RString name) {
  name_ = std::move(name);
  usageClass_ = UsageClassFromFileName(name_.CStr());
}

// FLT_MAX means no limit: only usage classes 0 and 1 pass the caller's limit on.
float TextureSourcePacBase::LimitByUsage(float limit) const {
  return usageClass_ == 0 || usageClass_ == 1 ? limit : FLT_MAX;
}

// A file that brought its own maximum colour is left as it is.
void TextureSourcePacBase::ForceAlpha() {
  if (palette_.isAlpha == 0 && palette_.hasMaxColor == 0) palette_.isAlpha = 1;
}

// Expects the stream just behind the type tag, or at 0 when there was none, and leaves it at the
// first level header. Entries of offsets that the file does not name keep the caller's values.
bool TextureSourcePacBase::ReadTags(QIStream& stream, int32_t (&offsets)[kMaxOffsets]) {
  PacPalette& p = palette_;
  p.averagePacked = DefaultAverageColor(format_);
  p.maxColor = 0xFFFFFFFFu;
  p.flags = 0;
  p.hasMaxColor = 0;
  QIStreamInput input(stream);
  const uint64_t fileSize = stream.GetDataSize();
  const bool walked =
      zrn::WalkPaaSectionsIn(input, kMaxSections, [&](uint32_t name, uint32_t length) {
        // The colour and flag sections are one int32, whatever their length
        // says.
        switch (static_cast<int32_t>(name)) {
          case kAverageColor:
            p.averagePacked = static_cast<uint32_t>(stream.ReadInt32());
            break;
          case kFlags: {
            const int32_t flags = stream.ReadInt32();
            if ((flags & 1) != 0) p.isAlpha = 1;
            if ((flags & 2) != 0) p.isTransparent = 1;
            break;
          }
          case kMaxColor:
            p.maxColor = static_cast<uint32_t>(stream.ReadInt32());
            p.hasMaxColor = 1;
            break;
          case kOffsets: {
            // Capped to what the local buffer and the table hold. A length that is not a multiple
            // of 4 loses its remainder: 10 bytes give 2 offsets.
            const uint32_t count = std::min<uint32_t>(length / 4, kMaxOffsets);
            uint8_t bytes[4 * kMaxOffsets];
            stream.Read(bytes, 4 * count);
            for (uint32_t i = 0; i < count; ++i) {
              const uint8_t* const at = bytes + 4 * i;
              // Built byte by byte, lowest first. A negative result becomes a huge number when
              // widened to uint64_t, so the one comparison below refuses it along with offsets
              // past the end.
              const int32_t offset = static_cast<int32_t>(
                  static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                  static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
              // An offset outside the file is no level.
              offsets[i] = static_cast<uint64_t>(offset) < fileSize ? offset : -1;
            }
            break;
          }
          default:
            break;
        }
        return !stream.IsFail();
      });
  if (!walked) return InitFailed();
  const uint32_t average = p.averagePacked;
  // Roughly 1 / 255, so 0xFF becomes 1.0 and 0x80 about 0.502.
  constexpr float kToUnit = 0.003921569f;
  p.averageColor[0] = static_cast<float>((average >> 16) & 0xFF) * kToUnit;
  p.averageColor[1] = static_cast<float>((average >> 8) & 0xFF) * kToUnit;
  p.averageColor[2] = static_cast<float>(average & 0xFF) * kToUnit;
  p.averageColor[3] = static_cast<float>(average >> 24) * kToUnit;
  // Asked only after the walk, because the flags and the average colour are separate sections and
  // either may come first.
  if (p.isAlpha != 0 && (average >> 24) < 0x80) p.isAlphaNonOpaque = 1;
  unsigned char countBytes[2] = {0xFF, 0xFF};
  stream.Read(countBytes, 2);
  const int count = countBytes[0] | countBytes[1] << 8;
  // The count is checked before any entry is stored. Zero is valid and simply skips both palette
  // loops.
  if (stream.IsFail() || count > PacPalette::kMaxEntries) return InitFailed();
  p.count = count;
  for (int i = 0; i < count; ++i) {
    unsigned char entry[3] = {};
    stream.Read(entry, 3);
    p.entries.Set(i, static_cast<uint32_t>(entry[0] | entry[1] << 8 | entry[2] << 16));
  }
  if (stream.IsFail()) return InitFailed();
  // When several entries match a key colour, the last one becomes the transparent index.
  for (int i = 0; i < count; ++i) {
    if (p.entries[i] == kKeyColors[0] || p.entries[i] == kKeyColors[1]) {
      p.transparentIndex = i;
      p.isTransparent = 1;
    }
  }
  // The key colour itself is dropped from the palette: with an average of 0xFF802020 the entry
  // becomes 0x802020, and only the index still marks it.
  if (p.transparentIndex >= 0) p.entries.Set(p.transparentIndex, p.averagePacked & 0xFFFFFFu);
  return true;
}

bool TextureSourcePacBase::ScanLevels(QIStream& stream, const int32_t (&offsets)[kMaxOffsets],
                                      PacLevelMem* levels, int maxLevels) {
  const uint64_t fileSize = stream.GetDataSize();
  // Levels beyond the offset table count as having no offset.
  auto offsetAt = [&](int i) { return i < kMaxOffsets ? offsets[i] : -1; };
  const bool dxt = IsDxtFormat(static_cast<int32_t>(format_));
  PacLevelHeadersAhead ahead;
  int i = 0;
  while (i < maxLevels) {
    PacLevelMem& level = levels[i];
    level.width = level.height = 0;
    level.start = offsetAt(i);
    // A level with a known offset takes its size from level 0, so a width of 256 gives 32 at level
    // 3.
    if (i > 0 && offsetAt(i) > 0) {
      level.width = static_cast<int16_t>(levels[0].width >> i);
      level.height = static_cast<int16_t>(levels[0].height >> i);
    }
    const int result = level.Init(stream, format_, fileSize, &ahead);
    if (result < 0) {
      // A failure clears the sizes of every level tried so far, so the caller is not left with a
      // partly valid chain.
      for (int k = 0; k <= i; ++k) {
        levels[k].width = levels[k].height = 0;
        levels[k].start = offsetAt(k);
      }
      return false;
    }
    // Leaves before the increment, so the level that reported the end is not counted.
    if (result == 1) break;
    if (i == 0 && dxt && offsets[0] <= 0) ahead.Guess(stream, level, format_, fileSize, maxLevels);
    ++i;
    // Here i is already the next level: offsets 128, 5000, -1 stop the scan with two levels.
    if (offsets[0] > 0 && offsetAt(i) < 1) break;
    // The small level has been counted by now: a 16 x 16 DXT texture can keep 16, 8 and 4, and
    // nothing below.
    if (dxt && (level.width < 5 || level.height < 5)) break;
  }
  mipCount_ = i;
  return true;
}

void TextureSourcePacBase::RestoreHeader(const TextureHeader& header, bool sameName) {
  // The colours are shared with the entry, not copied.
  palette_ = header.palette;
  mipCount_ = header.mipCount;
  format_ = static_cast<PacFormat>(header.format);
  initialized_ = header.initialized != 0;
  isPaa_ = header.isPaa != 0;
  // The bank's names are the entries' (lower case): the same text is kept
  // without trading one shared block for another.
  if (!sameName && std::strcmp(name_.CStr(), header.name.CStr()) != 0) name_ = header.name;
  usageClass_ = header.usageClass;
}

void TextureSourcePacBase::SerializeHeader(SerializeBinStream& stream) {
  TextureHeader header = TextureHeaderManager::StateOf(*this);
  TextureHeaderManager::TransferHeaderState(stream, header);
  // The stream fills a local copy, so a failed load leaves this source unchanged.
  if (stream.IsLoading() && stream.GetError() == LSOK) RestoreHeader(header);
}

bool TextureSourcePacBase::InitFromHeader(PacLevelMem* levels, int maxLevels) {
  const TextureHeaderManager& headers = TextureHeaders();
  if (!headers.Enabled()) return false;
  bool sameName = false;
  const TextureHeader* const entry = headers.FindTexture(name_.CStr(), sameName);
  if (entry == nullptr) return false;
  // Either refusal answers false: the cheap one is asked first.
  if (entry->valid == 0) return false;
  // An entry tied to a bank is refused when the banks lack its file; the caller then falls back to
  // opening the texture.
  if (entry->mustBeInBank != 0 && !FindFileInBanks(entry->name.CStr())) return false;
  // An entry never gives more levels than it holds.
  const int count = std::min({maxLevels, entry->mipCount, static_cast<int>(entry->levels.size())});
  std::copy_n(entry->levels.data(), count, levels);
  RestoreHeader(*entry, sameName);
  // Must follow RestoreHeader, which sets the entry's full count even when fewer levels were
  // copied.
  mipCount_ = count;
  return true;
}

bool TextureSourcePacBase::Init(PacLevelMem* levels, int maxLevels) {
  if (InitFromHeader(levels, std::max(maxLevels, 0))) return true;
  const std::unique_ptr<QIStream> stream = OpenStream();
  if (stream == nullptr) return false;
  return ScanHeader(*stream, levels, maxLevels);
}

bool TextureSourcePacBase::ScanHeader(QIStream& stream, PacLevelMem* levels, int maxLevels) {
  isPaa_ = IsPaaName(name_.CStr()) != 0;
  // The mask keeps a tag such as 0xFF01 from arriving as a negative number and missing its case.
  const PacFormat tagged = PacTagToFormat(stream.ReadInt16() & 0xFFFF);
  if (tagged == PacFormat::Unknown) {
    // The two bytes were not a tag but belong to what follows, so they are read again.
    stream.Seek(0);
    format_ = isPaa_ ? PacFormat::ARGB4444 : PacFormat::P8;
  } else {
    format_ = tagged;
  }
  initialized_ = true;
  // ReadTags only switches the alpha and transparency marks on, so a second scan would keep the
  // old ones without this reset.
  palette_ = PacPalette();
  int32_t offsets[kMaxOffsets];
  std::fill(std::begin(offsets), std::end(offsets), -1);
  if (!ReadTags(stream, offsets)) return false;
  return ScanLevels(stream, offsets, levels, std::max(maxLevels, 0));
}

bool TextureSourcePacBase::GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int,
                                         int) {
  const std::unique_ptr<QIStream> stream = OpenStream();
  if (stream == nullptr) return false;
  const uint64_t size = stream->GetDataSize();
  // A level without an offset, or with one past the end, is sought at the end of the file, where
  // no level bytes remain.
  stream->Seek(level.start < 0 ? size
                               : std::min<uint64_t>(static_cast<uint64_t>(level.start), size));
  const int result = isPaa_ ? level.LoadPaa(*stream, dst) : level.LoadPac(*stream, dst, palette_);
  return result == 0;
}

bool TextureSourcePacBase::RequestMipmapData(const PacLevelMem* levels, int levelIndex, int,
                                             int priority) {
  const std::unique_ptr<QIStream> stream = OpenStream();
  if (stream == nullptr) return false;
  const uint64_t size = stream->GetDataSize();
  // Asks for everything from the level to the end of the file, not just that level: start 300 of
  // 1000 bytes requests 700. No request object is passed, so the return value is the only answer.
  const uint64_t start =
      std::min<uint64_t>(levels[levelIndex].start < 0 ? size : levels[levelIndex].start, size);
  return stream->PreloadBuffer(nullptr, nullptr, priority, start, size - start);
}

bool TextureSourcePac::OpenFile(QIFStreamB& stream) const {
  // The name is checked before anything is opened. A missing file and an empty one are then both
  // refused by their size of zero.
  if (!IsContainedDataName(name_.CStr())) return false;
  stream.AutoOpen(name_.CStr());
  return stream.GetDataSize() != 0;
}

std::unique_ptr<QIStream> TextureSourcePac::OpenStream() {
  auto stream = std::make_unique<QIFStreamB>();
  if (!OpenFile(*stream)) return nullptr;
  return stream;
}

// Follows the same path as the base Init, but with a stream on the stack instead of one from
// OpenStream.
bool TextureSourcePac::Init(PacLevelMem* levels, int maxLevels) {
  if (InitFromHeader(levels, std::max(maxLevels, 0))) return true;
  // Every texture's first question scans its file: the stream lives here.
  QIFStreamB stream;
  return OpenFile(stream) && ScanHeader(stream, levels, maxLevels);
}

std::unique_ptr<QIStream> TextureSourcePacMemory::OpenStream() {
  if (bytes_.empty()) return nullptr;
  return std::make_unique<QIStrStream>(bytes_.data(), static_cast<int32_t>(bytes_.size()));
}
