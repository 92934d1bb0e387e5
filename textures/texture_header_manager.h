#pragma once
// The program-wide cache of PAA/PAC texture headers. Banks carry
// "texHeaders.bin" files with the header state of their textures; loaded at
// start-up, they let a texture source answer its size, format and colours
// without opening its file. Entries are keyed by the exact name, hashed
// into buckets that grow with the entry count; an entry whose file changed
// since is marked invalid and its texture reads its own file.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/strings/rstring.h"
#include "textures/pac_level.h"

class SerializeBinStream;
class TextureSourcePacBase;

// An entry's level descriptors. As many as a 4096 x 4096 texture has lie in
// the entry itself, so that an answer copies them from the lines it has
// just read instead of from a block of their own; more (which a headers
// file may list) are kept in one.
class TextureHeaderLevels {
 public:
  static constexpr size_t kInline = 13;

  TextureHeaderLevels() = default;
  TextureHeaderLevels(std::initializer_list<PacLevelMem> levels) {
    assign(levels.begin(), levels.end());
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const PacLevelMem* data() const { return size_ <= kInline ? inline_ : more_.data(); }
  PacLevelMem* data() { return size_ <= kInline ? inline_ : more_.data(); }
  const PacLevelMem& operator[](size_t i) const { return data()[i]; }
  PacLevelMem& operator[](size_t i) { return data()[i]; }
  const PacLevelMem* begin() const { return data(); }
  const PacLevelMem* end() const { return data() + size_; }
  PacLevelMem* begin() { return data(); }
  PacLevelMem* end() { return data() + size_; }

  // New descriptors are fresh ones.
  void resize(size_t count);
  void assign(const PacLevelMem* first, const PacLevelMem* last);
  void push_back(const PacLevelMem& level);

 private:
  PacLevelMem inline_[kInline];
  std::vector<PacLevelMem> more_;  // every descriptor, when there are more than kInline
  size_t size_ = 0;
};

// What a look-up reads comes first: the name, the flags that decide whether
// the entry may be used and the header state, then the levels and the
// palette, whose colours are shared with the sources initialised from it.
struct TextureHeader {
  RString name;
  // Used only while the file is found in a bank.
  int32_t mustBeInBank = 0;
  int32_t valid = 1;
  int32_t mipCount = 0;
  int32_t format = 0;
  uint8_t initialized = 0;
  uint8_t isPaa = 0;
  int32_t usageClass = 0;
  int32_t fileSize = 0;
  TextureHeaderLevels levels;
  PacPalette palette;
};

class TextureHeaderManager {
 public:
  static constexpr int32_t kInitialBuckets = 15;
  static constexpr uint32_t kMagic = 0x54484430;  // "0DHT"

  // Reads one headers file through the banks; false (reported) when it
  // cannot be opened or is damaged. Without merge the manager is emptied
  // first. A non-empty prefix is put before names that lack it.
  bool Load(const char* fileName, bool merge, bool mustBeInBank, const char* prefix);
  // Writes every entry in the file's layout.
  bool Save(const char* path) const;
  // The one routine of the file's layout: loading merges the entries read,
  // saving writes every entry.
  void Add(SerializeBinStream& stream, bool mustBeInBank, const char* prefix);
  void Write(SerializeBinStream& stream) const;

  // The entry a scanned source gives, its levels and the file's size.
  static TextureHeader HeaderOf(const TextureSourcePacBase& source, const PacLevelMem* levels,
                                int32_t fileSize);
  // A source's header state as it is (name unchanged, no levels).
  static TextureHeader StateOf(const TextureSourcePacBase& source);
  // The part of an entry a source's header state fills, from the palette to
  // the usage class; a loaded state out of range sets the stream's error.
  static void TransferHeaderState(SerializeBinStream& stream, TextureHeader& header);

  // The entry of exactly that name, null when there is none.
  const TextureHeader* Find(const char* name) const;
  // Find of the lower-cased name.
  const TextureHeader* FindTexture(const char* textureName) const;
  // The same, telling whether the name was lower case already (and so the
  // entry's name the same text).
  const TextureHeader* FindTexture(const char* textureName, bool& wasLowerCase) const;
  // Adds a copy, or overwrites the entry of the same name; the bucket, -1
  // when there are no buckets.
  int32_t Insert(const TextureHeader& entry);
  bool Remove(const char* name);
  void Clear(bool resetCount);
  void Rehash(int32_t count);
  // Every entry, bucket by bucket.
  template <class Fn>
  void ForEach(Fn fn) const {
    for (const Bucket& bucket : buckets_) {
      for (const TextureHeader& entry : bucket.entries) fn(entry);
    }
  }
  // Marks entries whose file left the banks or changed size invalid; false
  // when any changed size.
  bool CheckFiles();

  int32_t BucketCount() const { return bucketCount_; }
  int32_t Count() const { return count_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  // A bucket's entries with each one's full name hash and name (sharing
  // the entry's text) beside it, so that a look-up compares the hashes in
  // one run of memory and the name of only the entry whose hash matches,
  // without reaching into the entries before it has found one.
  struct Bucket {
    std::vector<uint32_t> hashes;
    std::vector<RString> names;
    std::vector<TextureHeader> entries;
    void Add(uint32_t hash, TextureHeader entry) {
      hashes.push_back(hash);
      names.push_back(entry.name);
      entries.push_back(std::move(entry));
    }
    void Erase(size_t index);
  };

  // The way a look-up takes to an entry: open addressing on a key of the
  // name's own, at most half full, beside the buckets (which keep the order
  // entries are listed and written in, and the hash that places them). A
  // slot holds the entry's place and its name's text, which lives as long
  // as the entry does; an empty slot has no name.
  struct Slot {
    const char* name = nullptr;
    uint32_t key = 0;
    uint32_t length = 0;  // the name's, so that names compare as known runs of bytes
    uint32_t bucket = 0;
    uint32_t index = 0;
  };
  // The key mixes the name eight bytes a step (the last step's bytes past
  // the name zero), where the placing hash takes a byte at a time.
  class LookupKeyMix {
   public:
    explicit LookupKeyMix(size_t length) : mixed_(length * 0x9E3779B97F4A7C15ull) {}
    void Add(uint64_t word) { mixed_ = (mixed_ ^ word) * 0xFF51AFD7ED558CCDull; }
    uint32_t Key() const { return static_cast<uint32_t>(mixed_ ^ (mixed_ >> 32)); }

   private:
    uint64_t mixed_;
  };
  static uint32_t LookupKey(const char* name, size_t length);
  size_t HomeSlot(uint32_t key) const {
    return static_cast<size_t>((key * 0x9E3779B1u) >> slotShift_) & slotMask_;
  }
  // The entry at that place gets a slot.
  void AddSlot(uint32_t bucket, uint32_t index);
  // Rebuilds the slots for the entries as they now lie.
  void IndexAll();
  // The slot of the entry at that place, null when it has none.
  Slot* SlotAt(uint32_t bucket, uint32_t index);
  // Empties a slot, moving later ones of its run back so that every entry
  // stays reachable from its home slot.
  void EmptySlot(size_t at);
  // The entry of the name of that key and length (the name's strlen).
  TextureHeader* FindKeyed(const char* name, uint32_t key, size_t length);

  // Grows the buckets so that `entries` fit, by the growth rule.
  void GrowFor(int64_t entries);
  static uint32_t Hash(const char* name);
  // The hash modulo the bucket count, by a multiplication with the count's
  // stored reciprocal instead of a division (exact for every 32-bit hash).
  uint32_t BucketIndex(uint32_t hash) const {
    __extension__ using Wide = unsigned __int128;
    const uint64_t fraction = bucketReciprocal_ * hash;
    return static_cast<uint32_t>(
        (static_cast<Wide>(fraction) * static_cast<uint32_t>(bucketCount_)) >> 64);
  }
  void SetBucketCount(int32_t count);
  // The index in its bucket of the entry of that name and hash, -1 when
  // there is none.
  static int32_t IndexIn(const Bucket& bucket, const char* name, uint32_t hash);
  TextureHeader* FindMutable(const char* name);

  std::vector<Bucket> buckets_;  // empty until the first insertion
  std::vector<Slot> slots_;      // a power of two of them, empty while buckets_ is
  int slotShift_ = 31;           // 32 less the power (31, harmless, without slots)
  size_t slotMask_ = 0;          // the count of slots less one, 0 without slots
  int32_t bucketCount_ = kInitialBuckets;
  // 2^64 / bucketCount_ rounded up, while the count is positive.
  uint64_t bucketReciprocal_ = UINT64_MAX / kInitialBuckets + 1;
  int32_t count_ = 0;
  bool enabled_ = true;
};

// The one manager of the program.
TextureHeaderManager& TextureHeaders();
