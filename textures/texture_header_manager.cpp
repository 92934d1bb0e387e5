#include "textures/texture_header_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/texture_source_pac.h"
#include "textures/texture_usage.h"

namespace {

constexpr int32_t kFileVersion = 1;
constexpr int32_t kEntryVersion = 1;
constexpr int32_t kMaxLevels = 64;
// The fewest bytes an entry takes: its fixed fields and an empty name.
constexpr int32_t kMinEntryBytes = 4 + 4 + 16 + 16 + 4 + 4 + 4 + 2 + 1 + 4 + 4 + 4;
constexpr int32_t kLevelBytes = 12;

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return !text.empty() && text.size() >= prefix.size() &&
         LowerCaseName(text.substr(0, prefix.size()).c_str()) == prefix;
}

bool SameLevels(const TextureHeader& a, const TextureHeader& b) {
  if (a.levels.size() != b.levels.size() || a.fileSize != b.fileSize) return false;
  for (size_t i = 0; i < a.levels.size(); ++i) {
    const PacLevelMem& x = a.levels[i];
    const PacLevelMem& y = b.levels[i];
    if (x.width != y.width || x.height != y.height || x.pitch != y.pitch || x.start != y.start ||
        x.srcFormat != y.srcFormat || x.dstFormat != y.dstFormat) {
      return false;
    }
  }
  return true;
}

void TransferLevel(SerializeBinStream& s, PacLevelMem& level) {
  s.Transfer(level.width);
  s.Transfer(level.height);
  s.Transfer(level.pitch);
  uint8_t src = static_cast<uint8_t>(level.srcFormat);
  uint8_t dst = static_cast<uint8_t>(level.dstFormat);
  s.Transfer(src);
  s.Transfer(dst);
  level.srcFormat = static_cast<int8_t>(src);
  level.dstFormat = static_cast<int8_t>(dst);
  s.Transfer(level.start);
}

bool LevelInRange(const PacLevelMem& level) {
  return level.width >= 0 && level.width <= PacLevelMem::kMaxSide && level.height >= 0 &&
         level.height <= PacLevelMem::kMaxSide && level.srcFormat >= 0 &&
         level.srcFormat <= static_cast<int8_t>(PacFormat::DXT5) && level.dstFormat >= 0 &&
         level.dstFormat <= static_cast<int8_t>(PacFormat::DXT5);
}

// One entry in both directions; a loaded entry outside the limits sets the
// stream's error.
void TransferEntry(SerializeBinStream& s, TextureHeader& h) {
  const auto refuse = [&s] { s.SetError(LSStructure); };
  int32_t version = kEntryVersion;
  s.Transfer(version);
  TextureHeaderManager::TransferHeaderState(s, h);
  if (s.GetError() != LSOK) return;
  int32_t levelCount = static_cast<int32_t>(h.levels.size());
  s.Transfer(levelCount);
  if (s.IsLoading()) {
    if (levelCount < 0 || levelCount > kMaxLevels || !s.CountFits(levelCount, kLevelBytes)) {
      return refuse();
    }
    h.levels.resize(static_cast<size_t>(levelCount));
  }
  for (PacLevelMem& level : h.levels) {
    TransferLevel(s, level);
    if (s.IsLoading() && !LevelInRange(level)) return refuse();
  }
  s.Transfer(h.fileSize);
}

}  // namespace

void TextureHeaderLevels::resize(size_t count) {
  if (count <= kInline) {
    if (size_ > kInline) {
      std::copy_n(more_.data(), count, inline_);
      more_.clear();
    } else {
      std::fill(inline_ + std::min(size_, count), inline_ + count, PacLevelMem());
    }
  } else {
    if (size_ <= kInline) more_.assign(inline_, inline_ + size_);
    more_.resize(count);
  }
  size_ = count;
}

void TextureHeaderLevels::assign(const PacLevelMem* first, const PacLevelMem* last) {
  const size_t count = static_cast<size_t>(last - first);
  resize(0);
  resize(count);
  std::copy(first, last, data());
}

void TextureHeaderLevels::push_back(const PacLevelMem& level) {
  const PacLevelMem copy = level;  // the level may be one of these
  resize(size_ + 1);
  data()[size_ - 1] = copy;
}

TextureHeaderManager& TextureHeaders() {
  static TextureHeaderManager manager;
  return manager;
}

TextureHeader TextureHeaderManager::HeaderOf(const TextureSourcePacBase& source,
                                             const PacLevelMem* levels, int32_t fileSize) {
  TextureHeader header = StateOf(source);
  header.name = RString(LowerCaseName(source.name_.CStr()).c_str());
  header.levels.assign(levels, levels + std::max(source.mipCount_, 0));
  header.fileSize = fileSize;
  return header;
}

TextureHeader TextureHeaderManager::StateOf(const TextureSourcePacBase& source) {
  TextureHeader header;
  header.palette = source.palette_;
  header.mipCount = source.mipCount_;
  header.format = static_cast<int32_t>(source.format_);
  header.initialized = source.initialized_ ? 1 : 0;
  header.isPaa = source.isPaa_ ? 1 : 0;
  header.name = source.name_;
  header.usageClass = source.usageClass_;
  return header;
}

void TextureHeaderManager::TransferHeaderState(SerializeBinStream& s, TextureHeader& h) {
  const auto refuse = [&s] { s.SetError(LSStructure); };
  PacPalette& p = h.palette;
  s.Transfer(p.count);
  if (s.IsLoading() &&
      (p.count < 0 || p.count > PacPalette::kMaxEntries || !s.CountFits(p.count, 4))) {
    return refuse();
  }
  for (int32_t i = 0; i < p.count; ++i) {
    uint32_t colour = p.entries[i];
    s.Transfer(colour);
    if (s.IsLoading()) p.entries.Set(i, colour);
  }
  for (float& channel : p.averageColor) s.Transfer(channel);
  s.Transfer(p.averagePacked);
  s.Transfer(p.maxColor);
  s.Transfer(p.flags);
  s.Transfer(p.transparentIndex);
  s.Transfer(p.hasMaxColor);
  s.Transfer(p.isAlpha);
  s.Transfer(p.isTransparent);
  s.Transfer(p.isAlphaNonOpaque);
  s.Transfer(h.mipCount);
  s.Transfer(h.format);
  s.Transfer(h.initialized);
  s.Transfer(h.isPaa);
  s.TransferString(h.name);
  s.Transfer(h.usageClass);
  if (s.IsLoading() &&
      (h.format < 0 || h.format > static_cast<int32_t>(PacFormat::DXT5) || h.mipCount < 0)) {
    refuse();
  }
}

uint32_t TextureHeaderManager::Hash(const char* name) {
  uint32_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
    h = h * 33 + *c;
  return h;
}

void TextureHeaderManager::Bucket::Erase(size_t index) {
  hashes.erase(hashes.begin() + static_cast<std::ptrdiff_t>(index));
  names.erase(names.begin() + static_cast<std::ptrdiff_t>(index));
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

int32_t TextureHeaderManager::IndexIn(const Bucket& bucket, const char* name, uint32_t hash) {
  const std::vector<uint32_t>& hashes = bucket.hashes;
  for (size_t i = 0; i < hashes.size(); ++i) {
    if (hashes[i] == hash && std::strcmp(bucket.names[i].CStr(), name) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

TextureHeader* TextureHeaderManager::FindHashed(const char* name, uint32_t hash) {
  if (buckets_.empty() || bucketCount_ <= 0) return nullptr;
  Bucket& bucket = BucketOf(hash);
  const int32_t index = IndexIn(bucket, name, hash);
  return index >= 0 ? &bucket.entries[static_cast<size_t>(index)] : nullptr;
}

TextureHeader* TextureHeaderManager::FindMutable(const char* name) {
  return name != nullptr ? FindHashed(name, Hash(name)) : nullptr;
}

const TextureHeader* TextureHeaderManager::Find(const char* name) const {
  return const_cast<TextureHeaderManager*>(this)->FindMutable(name);
}

const TextureHeader* TextureHeaderManager::FindTexture(const char* textureName) const {
  bool lowerCase = false;
  return FindTexture(textureName, lowerCase);
}

const TextureHeader* TextureHeaderManager::FindTexture(const char* textureName,
                                                       bool& wasLowerCase) const {
  wasLowerCase = false;
  if (count_ == 0 || textureName == nullptr) return nullptr;
  // Asked for every texture a source is made for: short names are lowered
  // on the stack and hashed, eight bytes a step, so that the hash's chain of
  // multiplications is an eighth as long. The sums are the byte-by-byte
  // hash's, in the same unsigned arithmetic (33^8 continues the chain).
  const size_t length = std::strlen(textureName);
  alignas(8) char lowered[256];
  if (length + 8 > sizeof lowered) {
    const std::string name = LowerCaseName(textureName);
    wasLowerCase = name == textureName;
    return Find(name.c_str());
  }
  // Powers of 33 modulo 2^32 after seven zeros.
  static constexpr uint32_t kPowers[15] = {0u,     0u,       0u,        0u,          0u,
                                           0u,     0u,       1u,        33u,         1089u,
                                           35937u, 1185921u, 39135393u, 1291467969u, 3963737313u};
  // One step of up to eight bytes, lowered in the word as it is stored:
  // byte j is multiplied by 33^(bytes - 1 - j).
  uint64_t upper = 0;
  uint32_t h = 0;
  const auto step = [&](uint64_t word, size_t at, size_t bytes) {
    const uint64_t upperBytes = UpperCaseBytes(word);
    upper |= upperBytes;
    word |= upperBytes >> 2;
    std::memcpy(lowered + at, &word, 8);
    const uint32_t* const k = kPowers + bytes + 6;
    const auto byte = [word](int j) { return static_cast<uint32_t>(word >> (8 * j)) & 0xFFu; };
    h = h * (bytes == 8 ? 1954312449u : kPowers[bytes + 7]) + byte(0) * k[0] + byte(1) * k[-1] +
        byte(2) * k[-2] + byte(3) * k[-3] + byte(4) * k[-4] + byte(5) * k[-5] + byte(6) * k[-6] +
        byte(7) * k[-7];
  };
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, textureName + i, 8);
    step(word, i, 8);
  }
  // The last bytes with zeros after them, which lower to zeros, end the
  // name and add nothing to the step.
  uint64_t tail = 0;
  for (size_t j = 0; i + j < length; ++j)
    tail |= uint64_t{static_cast<unsigned char>(textureName[i + j])} << (8 * j);
  if (i < length) {
    step(tail, i, length - i);
  } else {
    std::memcpy(lowered + i, &tail, 8);
  }
  wasLowerCase = upper == 0;
  return const_cast<TextureHeaderManager&>(*this).FindHashed(lowered, h);
}

void TextureHeaderManager::GrowFor(int64_t entries) {
  if (int64_t{16} * bucketCount_ >= entries) return;
  int64_t b = int64_t{bucketCount_} + 1;
  while (32 * b - 16 < entries) b *= 2;
  Rehash(static_cast<int32_t>(std::min<int64_t>(2 * b - 1, INT32_MAX)));
}

int32_t TextureHeaderManager::Insert(const TextureHeader& entry) {
  if (bucketCount_ <= 0) return -1;
  const uint32_t hash = Hash(entry.name.CStr());
  if (TextureHeader* const present = FindHashed(entry.name.CStr(), hash)) {
    *present = entry;
    return static_cast<int32_t>(BucketIndex(hash));
  }
  GrowFor(int64_t{count_} + 1);
  if (buckets_.empty()) buckets_.resize(static_cast<size_t>(bucketCount_));
  BucketOf(hash).Add(hash, entry);
  ++count_;
  return static_cast<int32_t>(BucketIndex(hash));
}

void TextureHeaderManager::SetBucketCount(int32_t count) {
  bucketCount_ = count;
  if (count > 0) bucketReciprocal_ = UINT64_MAX / static_cast<uint32_t>(count) + 1;
}

void TextureHeaderManager::Rehash(int32_t count) {
  if (buckets_.empty() || count <= 0) {
    SetBucketCount(count);
    return;
  }
  std::vector<Bucket> rehashed(static_cast<size_t>(count));
  for (Bucket& bucket : buckets_) {
    for (size_t i = 0; i < bucket.entries.size(); ++i) {
      const uint32_t hash = bucket.hashes[i];
      rehashed[hash % static_cast<uint32_t>(count)].Add(hash, std::move(bucket.entries[i]));
    }
  }
  buckets_ = std::move(rehashed);
  SetBucketCount(count);
}

bool TextureHeaderManager::Remove(const char* name) {
  if (buckets_.empty() || bucketCount_ <= 0 || name == nullptr) return false;
  const uint32_t hash = Hash(name);
  Bucket& bucket = BucketOf(hash);
  const int32_t index = IndexIn(bucket, name, hash);
  if (index < 0) return false;
  bucket.Erase(static_cast<size_t>(index));
  if (--count_ == 0) Clear(true);
  return true;
}

void TextureHeaderManager::Clear(bool resetCount) {
  buckets_.clear();
  buckets_.shrink_to_fit();
  count_ = 0;
  if (resetCount) SetBucketCount(kInitialBuckets);
}

void TextureHeaderManager::Add(SerializeBinStream& stream, bool mustBeInBank, const char* prefix) {
  if (stream.IsSaving()) return Write(stream);
  uint32_t magic = 0;
  stream.Transfer(magic);
  if (magic != kMagic) {
    stream.SetError(LSUnsupportedFormat);
    return;
  }
  int32_t version = kFileVersion;
  stream.Transfer(version);
  int32_t count = 0;
  stream.Transfer(count);
  if (stream.GetError() != LSOK || count < 0 || !stream.CountFits(count, kMinEntryBytes)) {
    stream.SetError(LSStructure);
    return;
  }
  GrowFor(int64_t{count_} + count);
  const std::string lowerPrefix = LowerCaseName(prefix);
  for (int32_t i = 0; i < count; ++i) {
    TextureHeader entry;
    entry.mustBeInBank = mustBeInBank ? 1 : 0;
    TransferEntry(stream, entry);
    if (stream.GetError() != LSOK) return;
    const std::string name = entry.name.CStr();
    if (!lowerPrefix.empty() && !StartsWithIgnoringCase(name, lowerPrefix)) {
      entry.name = RString((lowerPrefix + name).c_str());
      entry.usageClass = UsageClassFromFileName(entry.name.CStr());
    }
    const TextureHeader* const present = Find(entry.name.CStr());
    if (present == nullptr) {
      Insert(entry);
    } else if (!SameLevels(*present, entry)) {
      LstF(
          "Texture header \"%s\" already in the manager and new header is different! Removing "
          "header from the "
          "manager.",
          entry.name.CStr());
      Remove(entry.name.CStr());
    }
  }
}

void TextureHeaderManager::Write(SerializeBinStream& stream) const {
  uint32_t magic = kMagic;
  int32_t version = kFileVersion;
  int32_t count = count_;
  stream.Transfer(magic);
  stream.Transfer(version);
  stream.Transfer(count);
  ForEach([&stream](const TextureHeader& entry) {
    TextureHeader copy = entry;
    TransferEntry(stream, copy);
  });
}

bool TextureHeaderManager::Load(const char* fileName, bool merge, bool mustBeInBank,
                                const char* prefix) {
  if (!IsContainedDataName(fileName) || !FileExists(fileName)) {
    LstF("Failed to load TextureHeaderManager from file \"%s\" - failed to open the file.",
         fileName);
    return false;
  }
  QIFStreamB in;
  in.AutoOpen(fileName);
  in.PreRead(in.GetDataSize());
  if (!merge) Clear(true);
  SerializeBinStream stream(in);
  Add(stream, mustBeInBank, prefix);
  if (in.IsFail() || stream.GetError() != LSOK) {
    LstF("Failed to load TextureHeaderManager from file \"%s\" - invalid file structure.",
         fileName);
    return false;
  }
  return true;
}

bool TextureHeaderManager::Save(const char* path) const {
  QOFStream out(path);
  SerializeBinStream stream(out);
  Write(stream);
  out.Close();
  return !out.IsFail() && stream.GetError() == LSOK;
}

bool TextureHeaderManager::CheckFiles() {
  bool noneChanged = true;
  for (Bucket& bucket : buckets_) {
    for (TextureHeader& entry : bucket.entries) {
      if (entry.mustBeInBank != 0 && !FindFileInBanks(entry.name.CStr())) {
        entry.valid = 0;
      } else if (GetFileSizeInBanks(entry.name.CStr()) != static_cast<uint32_t>(entry.fileSize)) {
        entry.valid = 0;
        noneChanged = false;
      }
    }
  }
  return noneChanged;
}
