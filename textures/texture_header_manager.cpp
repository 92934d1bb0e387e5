/*
 * Keeps texture headers in memory by exact name and carries them to and from a binary stream.
 * Entries live in buckets chosen by a byte-wise hash, while a second table of slots, keyed by a
 * different hash, leads a look-up straight to an entry's bucket and index. Slots hold places and
 * pointers to name text, so whatever moves entries must repair or rebuild the slots before the
 * next look-up. Loading runs from Load through Add and TransferEntry to Insert or Remove; saving
 * runs through Write and the same TransferEntry, so both directions share one layout.
 */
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
// Loading multiplies this by the level count to see whether the stream can still hold that many,
// before memory is taken for them.
constexpr int32_t kLevelBytes = 12;

// The first `length` bytes of both alike, eight at a time where there are
// eight; the last word may overlap the one before it.
bool SameBytes(const char* a, const char* b, size_t length) {
  if (length < 8) {
    for (size_t i = 0; i < length; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  const auto word = [](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  // For 13 bytes this compares bytes 0 to 7 and the return below bytes 5 to 12; for exactly 8 the
  // loop does not run at all.
  for (size_t i = 0; i + 8 < length; i += 8) {
    if (word(a + i) != word(b + i)) return false;
  }
  return word(a + length - 8) == word(b + length - 8);
}

// Only the text is lowered, so the prefix must be lower case already. An empty text counts as
// lacking the prefix.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return !text.empty() && text.size() >= prefix.size() &&
         LowerCaseName(text.substr(0, prefix.size()).c_str()) == prefix;
}

// Decides whether two entries of one name describe the same file. Palette, flags and usage class
// are not compared.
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
  // The formats travel as unsigned bytes. A loaded byte above 127 comes back negative and is then
  // refused by LevelInRange.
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
  // After an error the palette or the fields behind it may be unread, so nothing more is taken
  // from the stream.
  if (s.GetError() != LSOK) return;
  int32_t levelCount = static_cast<int32_t>(h.levels.size());
  s.Transfer(levelCount);
  if (s.IsLoading()) {
    // The count is checked before the resize, so a damaged one cannot ask for a huge block.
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

// The old size_ tells which storage holds the descriptors now, so it is replaced only at the end.
void TextureHeaderLevels::resize(size_t count) {
  if (count <= kInline) {
    if (size_ > kInline) {
      // Coming back from the vector, the first count descriptors return to the inline array. The
      // old size was above kInline, so that many exist.
      std::copy_n(more_.data(), count, inline_);
      more_.clear();
    } else {
      // Growing from 3 to 5 resets places 3 and 4, which may still hold descriptors from before an
      // earlier shrink. Shrinking gives an empty range and touches nothing.
      std::fill(inline_ + std::min(size_, count), inline_ + count, PacLevelMem());
    }
  } else {
    // Going from 13 to 14 moves the inline descriptors over first, because data() reads only the
    // vector from then on.
    if (size_ <= kInline) more_.assign(inline_, inline_ + size_);
    more_.resize(count);
  }
  size_ = count;
}

// The range must not lie in this object: emptying and resizing reset the descriptors before the
// copy reads them.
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
  // The name is lowered because FindTexture searches for lowered names and the match is exact. The
  // levels must hold at least mipCount_ descriptors; a negative count gives none.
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

// The order of the calls is the file layout, so a field moved here changes the format for reading
// and writing alike. The valid and mustBeInBank flags are not part of it.
void TextureHeaderManager::TransferHeaderState(SerializeBinStream& s, TextureHeader& h) {
  const auto refuse = [&s] { s.SetError(LSStructure); };
  PacPalette& p = h.palette;
  s.Transfer(p.count);
  if (s.IsLoading() &&
      (p.count < 0 || p.count > PacPalette::kMaxEntries || !s.CountFits(p.count, 4))) {
    return refuse();
  }
  // When saving, the stream gets a copy of each colour; when loading, the colour read is put in
  // place through Set.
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

// Computes h * 33 + byte modulo 2^32: "ab" gives 97 * 33 + 98 = 3299, which falls in bucket 14 of
// 15. Reading unsigned bytes keeps the result the same where char is signed.
uint32_t TextureHeaderManager::Hash(const char* name) {
  uint32_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
    h = h * 33 + *c;
  return h;
}

// The three vectors run in parallel, so one index must leave all of them together.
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

// FindTexture builds the same key while it lowers a name, so the seed, the step width and the tail
// must stay alike in both. A name of 11 bytes takes one full word and a tail of 3.
uint32_t TextureHeaderManager::LookupKey(const char* name, size_t length) {
  LookupKeyMix mix(length);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, name + i, 8);
    mix.Add(word);
  }
  if (i < length) {
    uint64_t tail = 0;
    for (size_t j = 0; i + j < length; ++j)
      tail |= uint64_t{static_cast<unsigned char>(name[i + j])} << (8 * j);
    mix.Add(tail);
  }
  return mix.Key();
}

// The pointer leads into a bucket's vector, so it holds only until entries are next inserted,
// removed or rehashed.
TextureHeader* TextureHeaderManager::FindKeyed(const char* name, uint32_t key, size_t length) {
  if (slots_.empty() || bucketCount_ <= 0) return nullptr;
  // At most half the slots are taken: a run always ends in an empty one.
  for (size_t at = HomeSlot(key);; at = (at + 1) & slotMask_) {
    const Slot& slot = slots_[at];
    if (slot.name == nullptr) return nullptr;
    // Different names can share a key, so the bytes decide; key and length come first because they
    // need no access to the text.
    if (slot.key == key && slot.length == length && SameBytes(slot.name, name, length))
      return &buckets_[slot.bucket].entries[slot.index];
  }
}

// There must be a free slot and no slot yet for this entry, as neither is checked here.
void TextureHeaderManager::AddSlot(uint32_t bucket, uint32_t index) {
  const char* const name = buckets_[bucket].names[index].CStr();
  const size_t length = std::strlen(name);
  const uint32_t key = LookupKey(name, length);
  size_t at = HomeSlot(key);
  while (slots_[at].name != nullptr) at = (at + 1) & slotMask_;
  slots_[at] = Slot{name, key, static_cast<uint32_t>(length), bucket, index};
}

// Reads count_ and the buckets, so both must be up to date before the call.
void TextureHeaderManager::IndexAll() {
  slots_.clear();
  if (buckets_.empty()) {
    slots_.shrink_to_fit();
    slotShift_ = 31;
    slotMask_ = 0;
    return;
  }
  // Room for one more entry below half full: the table doubles as the
  // entries do, between a quarter and half full.
  size_t size = 32;
  int bits = 5;
  while (size < 2 * static_cast<size_t>(count_) + 2) {
    size *= 2;
    ++bits;
  }
  slots_.assign(size, Slot());
  // The shift keeps the top bits of the multiplied key as the slot number. With 16 entries the
  // table needs 34 slots and gets 64, so the shift is 26 and homes run from 0 to 63.
  slotShift_ = 32 - bits;
  slotMask_ = size - 1;
  for (size_t b = 0; b < buckets_.size(); ++b) {
    for (size_t i = 0; i < buckets_[b].entries.size(); ++i)
      AddSlot(static_cast<uint32_t>(b), static_cast<uint32_t>(i));
  }
}

// Walks the run of the entry's own name but matches by place, so the bucket's names must still
// stand at their old indices.
TextureHeaderManager::Slot* TextureHeaderManager::SlotAt(uint32_t bucket, uint32_t index) {
  const char* const name = buckets_[bucket].names[index].CStr();
  size_t at = HomeSlot(LookupKey(name, std::strlen(name)));
  for (size_t tried = 0; tried < slots_.size() && slots_[at].name != nullptr; ++tried) {
    Slot& slot = slots_[at];
    if (slot.bucket == bucket && slot.index == index) return &slot;
    at = (at + 1) & slotMask_;
  }
  return nullptr;
}

void TextureHeaderManager::EmptySlot(size_t hole) {
  for (size_t at = (hole + 1) & slotMask_; slots_[at].name != nullptr; at = (at + 1) & slotMask_) {
    // A slot whose home lies after the hole (up to the slot itself) must
    // stay; any other fills the hole, leaving its own.
    const size_t fromHome = (at - HomeSlot(slots_[at].key)) & slotMask_;
    // With the hole at 5, a slot at 6 whose home is 6 stays (0 against 1), while one at 7 whose
    // home is 5 moves (2 against 2) and the hole becomes 7. The mask keeps the distances right
    // when a run wraps past the end of the table.
    if (fromHome >= ((at - hole) & slotMask_)) {
      slots_[hole] = slots_[at];
      hole = at;
    }
  }
  slots_[hole] = Slot();
}

TextureHeader* TextureHeaderManager::FindMutable(const char* name) {
  if (name == nullptr) return nullptr;
  const size_t length = std::strlen(name);
  return FindKeyed(name, LookupKey(name, length), length);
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
  // on the stack eight bytes a step, each step also taken into the key.
  const size_t length = std::strlen(textureName);
  alignas(8) char lowered[256];
  // The longest name handled on the stack has 248 bytes; its closing eight zero bytes then fill
  // the buffer exactly.
  if (length + 8 > sizeof lowered) {
    const std::string name = LowerCaseName(textureName);
    wasLowerCase = name == textureName;
    return Find(name.c_str());
  }
  uint64_t upper = 0;
  LookupKeyMix mix(length);
  const auto step = [&](uint64_t word, size_t at) {
    const uint64_t upperBytes = platform::AsciiRangeBytes8(word, 'A', 'Z');
    upper |= upperBytes;
    // A mark in a byte's top bit, 0x80, becomes 0x20 here, which turns 'A' (0x41) into 'a' (0x61).
    word |= upperBytes >> 2;
    std::memcpy(lowered + at, &word, 8);
    mix.Add(word);
  };
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, textureName + i, 8);
    step(word, i);
  }
  // The last bytes with zeros after them, which lower to zeros, end the
  // name.
  uint64_t tail = 0;
  for (size_t j = 0; i + j < length; ++j)
    tail |= uint64_t{static_cast<unsigned char>(textureName[i + j])} << (8 * j);
  // A length that is a multiple of eight gets its zeros without a step, since LookupKey mixes no
  // tail then and an extra one would change the key.
  if (i < length) {
    step(tail, i);
  } else {
    std::memcpy(lowered + i, &tail, 8);
  }
  wasLowerCase = upper == 0;
  return const_cast<TextureHeaderManager&>(*this).FindKeyed(lowered, mix.Key(), length);
}

// The rule is at most 16 entries a bucket on average. With 15 buckets 240 entries fit; the 241st
// leads to 31, and 1000 entries asked for at once lead straight to 63.
void TextureHeaderManager::GrowFor(int64_t entries) {
  if (int64_t{16} * bucketCount_ >= entries) return;
  int64_t b = int64_t{bucketCount_} + 1;
  while (32 * b - 16 < entries) b *= 2;
  Rehash(static_cast<int32_t>(std::min<int64_t>(2 * b - 1, INT32_MAX)));
}

int32_t TextureHeaderManager::Insert(const TextureHeader& entry) {
  if (bucketCount_ <= 0) return -1;
  const uint32_t hash = Hash(entry.name.CStr());
  // Only the entry is replaced. The bucket's names keep the equal text from the first insertion,
  // which is the text the slot points to.
  if (TextureHeader* const present = FindMutable(entry.name.CStr())) {
    *present = entry;
    return static_cast<int32_t>(BucketIndex(hash));
  }
  // Growing may change the bucket count, so it must come before the bucket is chosen.
  GrowFor(int64_t{count_} + 1);
  if (buckets_.empty()) buckets_.resize(static_cast<size_t>(bucketCount_));
  const uint32_t bucket = BucketIndex(hash);
  Bucket& into = buckets_[bucket];
  into.Add(hash, entry);
  ++count_;
  // With 32 slots the 16th entry still takes one and the 17th brings a rebuild to 64. The rebuild
  // already covers the new entry, so AddSlot must not follow it.
  if (2 * static_cast<size_t>(count_) > slots_.size()) {
    IndexAll();
  } else {
    AddSlot(bucket, static_cast<uint32_t>(into.entries.size() - 1));
  }
  return static_cast<int32_t>(bucket);
}

void TextureHeaderManager::SetBucketCount(int32_t count) {
  bucketCount_ = count;
  // For a count of 1 the sum wraps to 0 and BucketIndex gives 0, as it should. For 4 it is 2^62,
  // and a hash of 6 leaves the fraction 2^63, which times 4 gives bucket 2.
  if (count > 0) bucketReciprocal_ = UINT64_MAX / static_cast<uint32_t>(count) + 1;
}

void TextureHeaderManager::Rehash(int32_t count) {
  // Without buckets only the count is noted, for the first insertion to use. With a count of zero
  // or less the entries stay where they are, but look-ups, Insert and Remove refuse until a
  // positive count is set.
  if (buckets_.empty() || count <= 0) {
    SetBucketCount(count);
    return;
  }
  std::vector<Bucket> rehashed(static_cast<size_t>(count));
  for (Bucket& bucket : buckets_) {
    for (size_t i = 0; i < bucket.entries.size(); ++i) {
      const uint32_t hash = bucket.hashes[i];
      // The modulo is written out because BucketIndex still works with the old count here.
      rehashed[hash % static_cast<uint32_t>(count)].Add(hash, std::move(bucket.entries[i]));
    }
  }
  buckets_ = std::move(rehashed);
  SetBucketCount(count);
  IndexAll();
}

bool TextureHeaderManager::Remove(const char* name) {
  if (buckets_.empty() || bucketCount_ <= 0 || name == nullptr) return false;
  const uint32_t hash = Hash(name);
  const uint32_t b = BucketIndex(hash);
  Bucket& bucket = buckets_[b];
  const int32_t index = IndexIn(bucket, name, hash);
  if (index < 0) return false;
  const auto place = static_cast<uint32_t>(index);
  // The slots are repaired while the bucket is unchanged, since SlotAt finds them by the old
  // indices. Removing entry 1 of 4 empties its slot, then turns indices 2 and 3 into 1 and 2, and
  // only then erases.
  if (Slot* const slot = SlotAt(b, place)) EmptySlot(static_cast<size_t>(slot - slots_.data()));
  // The entries after it in the bucket move down one place.
  for (uint32_t i = place + 1; i < bucket.entries.size(); ++i) {
    if (Slot* const slot = SlotAt(b, i)) slot->index = i - 1;
  }
  bucket.Erase(place);
  // Dropping the buckets with the last entry also brings the bucket count back to its initial
  // value.
  if (--count_ == 0) Clear(true);
  return true;
}

void TextureHeaderManager::Clear(bool resetCount) {
  buckets_.clear();
  buckets_.shrink_to_fit();
  count_ = 0;
  // With the buckets gone this also releases the slots, whose name pointers would otherwise
  // outlive the text.
  IndexAll();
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
  // The count must fit the bytes left at the smallest entry size, 67 bytes, so 1000 entries need
  // at least 67000.
  if (stream.GetError() != LSOK || count < 0 || !stream.CountFits(count, kMinEntryBytes)) {
    stream.SetError(LSStructure);
    return;
  }
  // Growing once for the whole file avoids repeated rehashing; names already present make this
  // more than is needed.
  GrowFor(int64_t{count_} + count);
  const std::string lowerPrefix = LowerCaseName(prefix);
  for (int32_t i = 0; i < count; ++i) {
    TextureHeader entry;
    entry.mustBeInBank = mustBeInBank ? 1 : 0;
    TransferEntry(stream, entry);
    // Entries merged before the error stay in the manager.
    if (stream.GetError() != LSOK) return;
    const std::string name = entry.name.CStr();
    if (!lowerPrefix.empty() && !StartsWithIgnoringCase(name, lowerPrefix)) {
      entry.name = RString((lowerPrefix + name).c_str());
      // The usage class read from the file belonged to the name without the prefix, so it is
      // worked out again.
      entry.usageClass = UsageClassFromFileName(entry.name.CStr());
    }
    const TextureHeader* const present = Find(entry.name.CStr());
    // An equal entry is dropped and the first one kept. A differing one removes both, so a third
    // of that name would be inserted afresh.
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
    // Transfer works on references it can write to, so a copy is handed over and the entry stays
    // const.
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
  // Clearing comes after the file check, so a missing file leaves the old entries alone, while a
  // damaged one has already replaced them.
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
  // Closing comes before the test so that a failure in the last writes is seen too.
  out.Close();
  return !out.IsFail() && stream.GetError() == LSOK;
}

bool TextureHeaderManager::CheckFiles() {
  bool noneChanged = true;
  for (Bucket& bucket : buckets_) {
    for (TextureHeader& entry : bucket.entries) {
      // A required file missing from the banks makes its entry invalid without changing the
      // result; only a differing size returns false. The valid flag is never set back to 1 here.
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
