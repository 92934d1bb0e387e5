// Reading configuration text into a ParamFile, after the preprocessor has
// resolved includes, macros and comments. Syntax errors are fatal; the
// parser still returns a result after each one and stops there, so that a
// caller whose fatal funnel comes back gets the tree as it stood before the
// faulty statement.

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/piece_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/evaluator.h"
#include "config/param_arena.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_owner.h"
#include "config/param_entry_index.h"
#include "config/param_file.h"
#include "config/param_preprocess.h"
#include "config/param_value.h"
#include "config/value_scan.h"
#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/strings/interned_string.h"
#include "core/strings/string_bank.h"

namespace {

// Class bodies and item lists nest by recursion; deeper text is refused
// rather than allowed to exhaust the stack.
constexpr int kMaxNesting = 128;
// "#line" numbers beyond this are refused, so that counting the lines after
// one never overflows.
constexpr int32_t kMaxLineNumber = 1 << 30;
// Every member added is checked against the names already there, and base
// classes are looked up through the enclosing classes: a class that grows
// past this many members gets a member index while its body is read.
constexpr int kIndexedBodySize = 32;

// Character classes as tables: the scans below test every byte of the text.
constexpr std::array<bool, 256> kSpaceChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c == ' ' || (c >= '\t' && c <= '\r');
  return table;
}();

// The end of input (-1) is no space.
bool IsSpace(int c) {
  return c >= 0 && kSpaceChars[static_cast<size_t>(c)];
}

constexpr std::array<bool, 256> kSpaceOrSemicolonChars = [] {
  std::array<bool, 256> table = kSpaceChars;
  table[';'] = true;
  return table;
}();

// What a quoted text runs over without a closer look.
constexpr std::array<bool, 256> kQuotedRunChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c != '"' && c != '\n' && c != '\r';
  return table;
}();

constexpr std::array<bool, 256> kWordChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return table;
}();

bool IsWordChar(int c) {
  return c >= 0 && kWordChars[static_cast<size_t>(c)];
}

// The end of the run of word characters, or of quoted-text characters, from
// at, no further than end. Sixteen bytes a step where they can be read: the
// run is most of what a statement holds.
#if defined(__SSE2__)
// The bytes of block between lo and hi, as one bit each.
__m128i InRange(__m128i block, char lo, char hi) {
  // Moved so that lo is the smallest signed byte: one signed comparison then
  // tells the range.
  const __m128i moved = _mm_add_epi8(block, _mm_set1_epi8(static_cast<char>(-128 - lo)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + (hi - lo) + 1)));
}

const char* WordRunEnd(const char* at, const char* end) {
  while (end - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Letters of either case in one range.
    const __m128i letter = InRange(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i word = _mm_or_si128(_mm_or_si128(letter, InRange(block, '0', '9')),
                                      _mm_cmpeq_epi8(block, _mm_set1_epi8('_')));
    const auto others = static_cast<unsigned>(~_mm_movemask_epi8(word)) & 0xFFFFu;
    if (others != 0) return at + __builtin_ctz(others);
    at += 16;
  }
  while (at < end && kWordChars[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

const char* QuotedRunEnd(const char* at, const char* end) {
  while (end - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                                       _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (found != 0) return at + __builtin_ctz(found);
    at += 16;
  }
  while (at < end && kQuotedRunChars[static_cast<unsigned char>(*at)]) ++at;
  return at;
}
// The end of the run of white space, and of semicolons too with
// kSemicolons, from at, no further than end.
template <bool kSemicolons>
[[gnu::always_inline]] inline const char* SpaceRunEnd(const char* at, const char* end) {
  while (end - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i space =
        _mm_or_si128(InRange(block, '\t', '\r'), _mm_cmpeq_epi8(block, _mm_set1_epi8(' ')));
    if constexpr (kSemicolons)
      space = _mm_or_si128(space, _mm_cmpeq_epi8(block, _mm_set1_epi8(';')));
    const auto others = static_cast<unsigned>(~_mm_movemask_epi8(space)) & 0xFFFFu;
    if (others != 0) return at + __builtin_ctz(others);
    at += 16;
  }
  const std::array<bool, 256>& run = kSemicolons ? kSpaceOrSemicolonChars : kSpaceChars;
  while (at < end && run[static_cast<unsigned char>(*at)]) ++at;
  return at;
}
// The end of the run of white space from at within the sixteen bytes
// there, which can be read; null when they are all white space.
[[gnu::always_inline]] inline const char* ShortSpaceRunEnd(const char* at) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i space =
      _mm_or_si128(InRange(block, '\t', '\r'), _mm_cmpeq_epi8(block, _mm_set1_epi8(' ')));
  const auto others = static_cast<unsigned>(~_mm_movemask_epi8(space)) & 0xFFFFu;
  return others != 0 ? at + __builtin_ctz(others) : nullptr;
}
#else
inline const char* ShortSpaceRunEnd(const char* at) {
  for (const char* const end = at + 16; at < end; ++at) {
    if (!kSpaceChars[static_cast<unsigned char>(*at)]) return at;
  }
  return nullptr;
}

template <bool kSemicolons>
[[gnu::always_inline]] inline const char* SpaceRunEnd(const char* at, const char* end) {
  const std::array<bool, 256>& run = kSemicolons ? kSpaceOrSemicolonChars : kSpaceChars;
  while (at < end && run[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

const char* WordRunEnd(const char* at, const char* end) {
  while (at < end && kWordChars[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

const char* QuotedRunEnd(const char* at, const char* end) {
  while (at < end && kQuotedRunChars[static_cast<unsigned char>(*at)]) ++at;
  return at;
}
#endif

// The characters that end an unquoted value; the zero byte never does.
class Terminators {
 public:
  constexpr explicit Terminators(const char* chars) {
    for (const char* t = chars; *t != 0; ++t) ends_[static_cast<unsigned char>(*t)] = true;
    lineEnds_ = ends_;
    lineEnds_['\n'] = true;
    lineEnds_['\r'] = true;
  }
  bool Has(int c) const { return c > 0 && ends_[static_cast<size_t>(c)]; }
  // A terminator or a line end.
  bool EndsRun(unsigned char c) const { return lineEnds_[c]; }

 private:
  std::array<bool, 256> ends_{};
  std::array<bool, 256> lineEnds_{};
};

constexpr Terminators kDirectiveEnd(" \t\r\n");
constexpr Terminators kEnumValueEnd(",}");
constexpr Terminators kExecEnd(")");
constexpr Terminators kLineEnd("\n");
constexpr Terminators kMemberValueEnd(";}\n\r");
constexpr Terminators kItemEnd(",;}");

// How a character is shown in a message; the end of input shows as code 255.
int Shown(int c) {
  return c < 0 ? 255 : c;
}

// Eight bytes from p, of which the first n (at most 8) are kept and the rest
// read as fill. With eight readable bytes at p they are loaded at once.
uint64_t LoadTail(const char* p, size_t n, bool eightReadable, uint64_t fill) {
  if (n == 0) return fill;
  uint64_t word = 0;
  if (eightReadable) {
    std::memcpy(&word, p, 8);
  } else {
    for (size_t i = 0; i < n; ++i)
      word |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  const uint64_t kept = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
  return (word & kept) | (fill & ~kept);
}

// Words and value texts: the first 1,024 bytes stay in place, longer texts
// grow on the heap. Always terminated, so that reading one costs nothing,
// and followed by eight readable bytes, so that hashing it reads whole words;
// its first sixteen bytes can always be read.
class TokenBuffer {
 public:
  static constexpr size_t kReadableAfter = 8;

  TokenBuffer() = default;
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;

  void Clear() {
    size_ = 0;
    chars_[0] = 0;
  }
  int Size() const { return static_cast<int>(size_); }
  // Whether the buffer holds exactly the keyword.
  template <size_t N>
  bool Is(const char (&keyword)[N]) const {
    return size_ == N - 1 && std::memcmp(chars_, keyword, N - 1) == 0;
  }
  void Add(int c) {
    if (size_ + 1 == capacity_) Grow(size_ + 2);
    chars_[size_++] = static_cast<char>(c);
    chars_[size_] = 0;
  }
  void Append(const char* chars, size_t n) {
    if (n == 0) return;
    if (size_ + n + 1 > capacity_) Grow(size_ + n + 1);
    std::memcpy(chars_ + size_, chars, n);
    size_ += n;
    chars_[size_] = 0;
  }
  // The same for a run that has at least 16 readable bytes from its start:
  // a short run is moved in two fixed steps rather than by a library call.
  [[gnu::always_inline]] void AppendFromLonger(const char* chars, size_t n) {
    if (n > 16 || size_ + 17 > capacity_) return Append(chars, n);
    char* const to = chars_ + size_;
    std::memcpy(to, chars, 8);
    std::memcpy(to + 8, chars + 8, 8);
    size_ += n;
    chars_[size_] = 0;
  }
  bool IsEmpty() const { return size_ == 0; }
  void TrimTrailingSpace() {
    while (size_ > 0 && IsSpace(static_cast<unsigned char>(chars_[size_ - 1]))) --size_;
    chars_[size_] = 0;
  }
  const char* CStr() const { return chars_; }

 private:
  void Grow(size_t needed) {
    size_t capacity = capacity_ * 2;
    while (capacity < needed) capacity *= 2;
    auto grown = std::make_unique<char[]>(capacity + kReadableAfter);
    std::memcpy(grown.get(), chars_, size_ + 1);
    heap_ = std::move(grown);
    chars_ = heap_.get();
    capacity_ = capacity;
  }

  char inline_[1024 + kReadableAfter]{};
  std::unique_ptr<char[]> heap_;
  char* chars_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = sizeof inline_ - kReadableAfter;
};

// The bytes of a word kept from its low end: the first n of eight.
constexpr std::array<uint64_t, 9> kLowBytes = [] {
  std::array<uint64_t, 9> masks{};
  for (size_t n = 0; n < 8; ++n) masks[n] = (uint64_t{1} << (8 * n)) - 1;
  masks[8] = ~uint64_t{0};
  return masks;
}();

// Whether any byte of the word is zero.
constexpr bool HasZeroByte(uint64_t word) {
  return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
}

// The hash of a name of up to 16 bytes from its length and head.
uint32_t HeadHash(size_t length, uint64_t head0, uint64_t head1) {
  uint64_t hash = length * 0x9E3779B97F4A7C15u;
  hash = (hash ^ head0) * 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 29;
  hash = (hash ^ head1) * 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

// The hash the value texts are pooled under; sawZero tells whether a zero
// byte was among them. With padded set, sixteen bytes from the text's start
// and eight past its end can be read. A text of up to 16 bytes, as most
// are, is hashed from its two words as a name is; a longer one eight bytes
// a step.
uint32_t LongValueTextHash(const char* text, size_t length, bool padded, bool& sawZero) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  uint64_t hash = length * 0x9E3779B97F4A7C15u;
  uint64_t zeros = 0;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, text + at, 8);
    zeros |= (word - kOnes) & ~word;
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 29;
  }
  if (at < length) {
    // The missing bytes read as 0x01, which no zero test catches, and are
    // hashed as zeros.
    const size_t rest = length - at;
    uint64_t word = LoadTail(text + at, rest, padded, kOnes);
    zeros |= (word - kOnes) & ~word;
    word &= (uint64_t{1} << (8 * rest)) - 1;
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
  }
  sawZero = (zeros & 0x8080808080808080u) != 0;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

[[gnu::always_inline]] inline uint32_t ValueTextHash(const char* text, size_t length, bool padded,
                                                     bool& sawZero) {
  if (length > 16) return LongValueTextHash(text, length, padded, sawZero);
  const uint64_t low = kLowBytes[std::min<size_t>(length, 8)];
  const uint64_t high = kLowBytes[length > 8 ? length - 8 : 0];
  uint64_t head0 = 0;
  uint64_t head1 = 0;
  if (padded) {
    std::memcpy(&head0, text, 8);
    std::memcpy(&head1, text + 8, 8);
  } else {
    head0 = LoadTail(text, std::min<size_t>(length, 8), false, 0);
    if (length > 8) head1 = LoadTail(text + 8, length - 8, false, 0);
  }
  head0 &= low;
  head1 &= high;
  // The bytes past the end read as 0xFF, which no zero test catches.
  sawZero = HasZeroByte(head0 | ~low) || HasZeroByte(head1 | ~high);
  return HeadHash(length, head0, head1);
}

// Whether the n bytes at a and at b, at least one word's worth, are the
// same: their first and last words, which overlap for n below two words.
template <class Word>
[[gnu::always_inline]] inline bool SameEnds(const char* a, const char* b, size_t n) {
  Word a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether the n bytes at a and at b are the same, reading none past either:
// a short text in at most two overlapping loads of each.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return SameEnds<uint64_t>(a, b, n);
  if (n >= 4) return SameEnds<uint32_t>(a, b, n);
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A name as the names one parse reads are filed: its hash and, for a name
// of up to 16 bytes (most of them), its bytes as two words with zeros after
// it, so that it is told apart from a name of that length in two
// comparisons, with no second reading of its bytes.
struct NameKey {
  static constexpr size_t kHeadBytes = 16;
  uint32_t hash = 0;
  uint64_t head[2] = {0, 0};
};

// Eight bytes past the name's end must be readable.
NameKey NameKeyOf(const char* name, size_t length) {
  NameKey key;
  if (length <= NameKey::kHeadBytes) {
    uint64_t word;
    std::memcpy(&word, name, 8);
    key.head[0] = word & kLowBytes[std::min<size_t>(length, 8)];
    if (length > 8) {
      std::memcpy(&word, name + 8, 8);
      key.head[1] = word & kLowBytes[length - 8];
    }
    key.hash = HeadHash(length, key.head[0], key.head[1]);
    return key;
  }
  uint64_t hash = length * 0x9E3779B97F4A7C15u;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, name + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 29;
  }
  hash = (hash ^ LoadTail(name + at, length - at, true, 0)) * 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 32;
  key.hash = static_cast<uint32_t>(hash);
  return key;
}

// The bytes a short word's one load needs from its start: its sixteen and
// the eight that NameKeyOf may read past a word of fifteen.
constexpr ptrdiff_t kShortWordReach = 32;

// A word of at most 15 characters from at (kShortWordReach bytes readable
// there), measured and keyed from one load of its bytes, as WordRunEnd and
// NameKeyOf would: nearly every name is that short. False, with nothing
// set, for a longer word.
#if defined(__SSE2__)
[[gnu::always_inline]] inline bool ShortWordAt(const char* at, size_t& length, NameKey& key) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i letter = InRange(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z');
  const __m128i word = _mm_or_si128(_mm_or_si128(letter, InRange(block, '0', '9')),
                                    _mm_cmpeq_epi8(block, _mm_set1_epi8('_')));
  const auto others = static_cast<unsigned>(~_mm_movemask_epi8(word)) & 0xFFFFu;
  if (others == 0) return false;
  length = static_cast<size_t>(__builtin_ctz(others));
  const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(block));
  key.head[0] = low & kLowBytes[std::min<size_t>(length, 8)];
  key.head[1] = 0;
  if (length > 8) {
    const auto high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(block, 8)));
    key.head[1] = high & kLowBytes[length - 8];
  }
  key.hash = HeadHash(length, key.head[0], key.head[1]);
  return true;
}
#else
bool ShortWordAt(const char* at, size_t& length, NameKey& key) {
  const char* const end = WordRunEnd(at, at + 16);
  if (end == at + 16) return false;
  length = static_cast<size_t>(end - at);
  key = NameKeyOf(at, length);
  return true;
}
#endif

// The bit of a body's member filter that a folded name hash sets: six bits
// of it mixed, as the case-folding hash of a short name leaves its top bits
// clear.
uint64_t BodyFilterBit(uint32_t foldedHash) {
  return uint64_t{1} << ((foldedHash * 0x9E3779B1u) >> 26);
}

// Open addressing over the entries one parse collects, each filed once under
// its hash. Entry keeps its length and hash and tells whether a text of the
// same length, with its NameKey, is its own (Matches).
template <class Entry>
class ParsedTable {
 public:
  // The entry for the text, made by make(entry) on first sight; entries stay
  // in place while the table lives.
  template <class Make>
  const Entry& Get(const char* text, size_t length, const NameKey& key, Make make) {
    if (slots_.empty()) Grow();
    const size_t mask = slots_.size() - 1;
    const uint32_t hash = key.hash;
    for (size_t at = Home(hash, mask);; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.entry == nullptr) return Add(at, length, hash, make);
      if (slot.hash != hash || slot.length != static_cast<uint32_t>(length)) continue;
      if (slot.entry->length == length && slot.entry->Matches(text, key)) return *slot.entry;
    }
  }

 private:
  // The entry (null: free) with its hash and length, so that a probe past
  // other entries does not read them, and a match reads the entry at once.
  struct Slot {
    Entry* entry = nullptr;
    uint32_t hash = 0;
    uint32_t length = 0;
  };

  static size_t Home(uint32_t hash, size_t mask) { return (hash * 0x9E3779B1u >> 7) & mask; }

  // Apart from the lookup, which most texts end in: a lookup that does not
  // make an entry keeps few registers.
  // The table is kept at most half full: one that the entry would fill
  // further grows first, and the entry takes the free slot its probe then
  // comes to.
  template <class Make>
  [[gnu::noinline]] const Entry& Add(size_t at, size_t length, uint32_t hash, Make& make) {
    if ((count_ + 1) * 2 > slots_.size()) {
      Grow();
      const size_t mask = slots_.size() - 1;
      at = Home(hash, mask);
      while (slots_[at].entry != nullptr) at = (at + 1) & mask;
    }
    Entry& added = entries_.emplace_back();
    added.hash = hash;
    added.length = length;
    make(added);
    ++count_;
    slots_[at] = Slot{&added, hash, static_cast<uint32_t>(length)};
    return added;
  }

  void Grow() {
    std::vector<Slot> slots(slots_.empty() ? 256 : slots_.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.entry == nullptr) continue;
      size_t at = Home(slot.hash, mask);
      while (slots[at].entry != nullptr) at = (at + 1) & mask;
      slots[at] = slot;
    }
    slots_.swap(slots);
  }

  std::deque<Entry> entries_;
  size_t count_ = 0;
  std::vector<Slot> slots_;
};

// The names one parse reads, each interned once: member names repeat in
// every class, and this table answers them without the global bank's lock.
// Each keeps the hash the member index files it under, so that checking a
// class body for a name it already holds compares whole numbers first.
struct ParsedName {
  ParsedName() = default;
  ParsedName(const ParsedName&) = delete;
  ParsedName& operator=(const ParsedName&) = delete;
  // A name handed to the arena is the arena's reference; one no member took
  // goes back to the bank as an interned string does.
  ~ParsedName() {
    if (kept) {
      text.ForgetUncounted();
    } else {
      TheStringBank().ReleaseInterned(text);
    }
  }

  // Whether the text of this name's length, with its key, is this name.
  bool Matches(const char* text, const NameKey& key) const {
    if (length > NameKey::kHeadBytes) return std::memcmp(this->text.CStr(), text, length) == 0;
    return key.head[0] == head[0] && key.head[1] == head[1];
  }

  // The bank's block, counted until the arena keeps it (kept), uncounted
  // after.
  mutable RString text;
  // Its NameKey's head.
  uint64_t head[2] = {0, 0};
  uint32_t hash = 0;
  uint32_t foldedHash = 0;
  // ParamClass::MemberNameKey of the text.
  uint32_t memberKey = 0;
  // BodyFilterBit(foldedHash), which every member added looks at twice.
  uint64_t filterBit = 0;
  // Whether the name is "access", whose value sets the class's access.
  bool isAccess = false;
  size_t length = 0;
  // Whether the file's arena keeps the name for the members that point at
  // it.
  mutable bool kept = false;
};

// Longer texts seldom repeat; they are not looked up.
constexpr size_t kLongestPooledText = 256;

// The value texts one parse has read lately, so that values that share a
// text share its block: the same model paths, selections, sound names and
// conditions come back in class after class (a text block is copied before
// it is changed while others hold it). Each text has one place, chosen by
// its hash, where the latest text to come there stays; the places are few
// enough to stay in the processor's cache, where a table of every text
// read costs a cache miss for each one seen for the first time.
//
// Every text read is kept by the file's arena (ParamArena::KeepNewText), which
// the members that take it point at; a place holds no reference of its own.
// Letting a text go from its place therefore costs nothing, where a release
// would read its block again long after it was made.
class TextPool {
 public:
  explicit TextPool(ParamArena& arena) : arena_(arena) {}
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;
  ~TextPool() { Forget(); }

  // The text read ends at a zero byte, as a value's text does.
  // Padded: sixteen bytes from the text's start and eight past its end can
  // be read, as in a TokenBuffer. hash is left
  // depending on the text's content alone. The handle the arena keeps,
  // valid until the next text is kept.
  const RString& Get(const char* text, size_t read, bool padded, uint32_t& hash) {
    if (read > kLongestPooledText) {
      hash = static_cast<uint32_t>(read);
      return arena_.KeepNewText(text, std::strlen(text));
    }
    bool sawZero = false;
    hash = ValueTextHash(text, read, padded, sawZero);
    size_t length = read;
    if (sawZero) {
      length = std::strlen(text);
      hash = ValueTextHash(text, length, padded, sawZero);
    }
    return Pooled(text, length, hash);
  }
  // The same for the length bytes at text, which need not end at a zero
  // byte, sixteen bytes from its start and eight past its end readable:
  // null, with nothing kept, for a text that holds a zero byte or is longer
  // than any pooled, which only Get reads.
  [[gnu::always_inline]] const RString* GetUnterminated(const char* text, size_t length,
                                                        uint32_t& hash) {
    if (length > kLongestPooledText) return nullptr;
    bool sawZero = false;
    hash = ValueTextHash(text, length, true, sawZero);
    if (sawZero) return nullptr;
    return &Pooled(text, length, hash);
  }

 private:
  [[gnu::always_inline]] const RString& Pooled(const char* text, size_t length, uint32_t hash) {
    Slot* slot = &SlotFor(hash);
    if (slot->hash == hash && slot->length == length && !slot->text.IsNull() &&
        SameBytes(slot->text.CStr(), text, length))
      return slot->text;
    // A small file keeps a small table; one that brings many texts gets
    // more places, up to the most that stay in the cache.
    if (++added_ > slotCount_ * 2 && slotCount_ < kMostSlots) {
      Grow();
      slot = &SlotFor(hash);
    }
    const RString& kept = arena_.KeepNewText(text, length);
    slot->text.PointUncountedAt(kept);
    slot->hash = hash;
    slot->length = static_cast<uint32_t>(length);
    return kept;
  }

  void Forget() {
    for (size_t i = 0; i < slotCount_; ++i) {
      slots_[i].text.ForgetUncounted();
      slots_[i].hash = 0;
      slots_[i].length = 0;
    }
  }

  static constexpr size_t kFirstSlots = 256;
  static constexpr size_t kMostSlots = 8192;
  struct Slot {
    RString text;
    uint32_t hash = 0;
    uint32_t length = 0;
  };

  Slot& SlotFor(uint32_t hash) { return slots_[(hash * 0x9E3779B1u >> 7) & (slotCount_ - 1)]; }

  void Grow() {
    std::unique_ptr<Slot[]> old = std::move(slots_);
    const size_t oldCount = slotCount_;
    slotCount_ *= 2;
    slots_ = std::make_unique<Slot[]>(slotCount_);
    for (size_t i = 0; i < oldCount; ++i) {
      Slot& from = old[i];
      if (!from.text.IsNull()) {
        Slot& to = SlotFor(from.hash);
        to.text.PointUncountedAt(from.text);
        to.hash = from.hash;
        to.length = from.length;
      }
      from.text.ForgetUncounted();
    }
    added_ = 0;
  }

  ParamArena& arena_;
  size_t slotCount_ = kFirstSlots;
  std::unique_ptr<Slot[]> slots_ = std::make_unique<Slot[]>(kFirstSlots);
  size_t added_ = 0;
};

// The folded name hashes of the members of every body being read, in the
// order they were added: pushed for every member, so the push takes no call.
class HashStack {
 public:
  size_t Size() const { return size_; }
  uint32_t operator[](size_t at) const { return hashes_[at]; }
  void Push(uint32_t hash) {
    if (size_ == capacity_) Grow();
    hashes_[size_++] = hash;
  }
  // Drops the hashes from size on.
  void CutTo(size_t size) { size_ = size; }

 private:
  [[gnu::noinline]] void Grow() {
    const size_t capacity = capacity_ == 0 ? 256 : capacity_ * 2;
    auto grown = std::make_unique<uint32_t[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), hashes_.get(), size_ * sizeof(uint32_t));
    hashes_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<uint32_t[]> hashes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class TextParser {
 public:
  TextParser(QIStream& in, ParamFile& file, Evaluator* evaluator)
      : in_(in),
        file_(file),
        arena_(file.GetArena()),
        evaluator_(evaluator),
        accessGiven_(file.ParamClass::GetAccess() >= 0 || file.GetParentClass() != nullptr ||
                     file.GetBaseClass() != nullptr) {
    LoadPiece();
  }

  // The whole input into the file; the stream is left just after what was
  // read.
  LSError ParseFile() {
    const LSError result = ParseBody(file_, true);
    Sync();
    arena_.FinishBuilding();
    return result;
  }

  // Statements up to the "}" that closes the class or, for the root, the
  // end of input.
  LSError ParseBody(ParamClass& current, bool root);

 private:
  // Gives a large class body a member index for the time it is read, so
  // that reading stays linear in the number of members.
  class BodyIndex {
   public:
    explicit BodyIndex(ParamClass& body)
        : body_(body), watching_(body.GetMemberIndex() == nullptr) {}
    ~BodyIndex() {
      if (built_) body_.DropMemberIndex();
    }
    BodyIndex(const BodyIndex&) = delete;
    BodyIndex& operator=(const BodyIndex&) = delete;
    void MemberAdded() {
      // Asked of the class as such: every body read is a plain class's.
      if (!watching_ || body_.ParamClass::GetEntryCount() < kIndexedBodySize) return;
      body_.OptimizeFind();
      built_ = body_.GetMemberIndex() != nullptr;
      watching_ = !built_;
    }

   private:
    ParamClass& body_;
    // Until the body has been given its index, unless it came with one.
    bool watching_;
    bool built_ = false;
  };

  ParamArena& Arena() { return arena_; }

  // The read position is a pointer into the stream's scan window, kept here
  // rather than read and written back through the stream for every byte;
  // the stream is brought up to date (Sync) before it moves to another
  // piece, before it is asked for the line or given one, and when parsing
  // ends.
  void LoadPiece() {
    const QIStream::ScanWindow window = in_.GetScanWindow();
    pieceBegin_ = window.begin;
    pieceAt_ = synced_ = window.at;
    pieceEnd_ = window.end;
    putBackAt_ = nullptr;
  }
  void Sync() {
    if (pieceBegin_ == nullptr) return;
    // The stream counts lines by the furthest byte read, which is the one
    // put back when that was the last move.
    const char* const readEnd = pieceAt_ == putBackAt_ ? pieceAt_ + 1 : pieceAt_;
    if (readEnd > synced_) in_.Consume(static_cast<uint64_t>(readEnd - synced_));
    in_.SetReadOffset(static_cast<uint64_t>(pieceAt_ - pieceBegin_));
    synced_ = pieceAt_;
  }
  int Get() {
    if (pieceAt_ < pieceEnd_) return static_cast<unsigned char>(*pieceAt_++);
    return GetFromNextPiece();
  }
  int GetFromNextPiece() {
    Sync();
    const int c = in_.Get();
    LoadPiece();
    return c;
  }
  // Nothing is put back at the end of input; a byte is put back only inside
  // the current piece, as the stream's Unget does.
  void PutBack(int c) {
    if (c >= 0 && pieceAt_ > pieceBegin_) putBackAt_ = --pieceAt_;
  }
  // The first character after white space (read). Most tokens follow no
  // white space, a single blank or a run shorter than sixteen bytes (a line
  // end and the next line's indent): those take no call.
  [[gnu::always_inline]] int SkipSpace() {
    const char* at = pieceAt_;
    if (pieceEnd_ - at > 17) {
      auto c = static_cast<unsigned char>(at[0]);
      if (!kSpaceChars[c]) {
        pieceAt_ = at + 1;
        return c;
      }
      c = static_cast<unsigned char>(at[1]);
      if (!kSpaceChars[c]) {
        pieceAt_ = at + 2;
        return c;
      }
      at = ShortSpaceRunEnd(at + 2);
      if (at != nullptr) {
        pieceAt_ = at + 1;
        return static_cast<unsigned char>(*at);
      }
    }
    return SkipLongerSpace();
  }
  [[gnu::noinline]] int SkipLongerSpace() {
    for (;;) {
      const char* const at = SpaceRunEnd<false>(pieceAt_, pieceEnd_);
      if (at < pieceEnd_) {
        pieceAt_ = at + 1;
        return static_cast<unsigned char>(*at);
      }
      pieceAt_ = at;
      const int c = GetFromNextPiece();
      if (!IsSpace(c)) return c;
    }
  }
  // Reads the bytes from the read position on for which keep holds, up to
  // the end of the current piece. Returns the run; the byte that stopped it
  // is left to be read.
  template <class Keep>
  std::string_view SkipRun(Keep keep) {
    const char* const from = pieceAt_;
    const char* const end = pieceEnd_;
    const char* at = from;
    while (at < end && keep(static_cast<unsigned char>(*at))) ++at;
    pieceAt_ = at;
    return std::string_view(from, static_cast<size_t>(at - from));
  }
  template <class Keep>
  void TakeRun(TokenBuffer& text, Keep keep) {
    AppendRun(text, SkipRun(keep));
  }
  // The same with the run's end found by RunEnd(from, end).
  template <const char* (*RunEnd)(const char*, const char*)>
  void TakeRunTo(TokenBuffer& text) {
    const char* const from = pieceAt_;
    pieceAt_ = RunEnd(from, pieceEnd_);
    AppendRun(text, std::string_view(from, static_cast<size_t>(pieceAt_ - from)));
  }
  [[gnu::always_inline]] void AppendRun(TokenBuffer& text, std::string_view run) {
    if (pieceEnd_ - run.data() >= 16) {
      text.AppendFromLonger(run.data(), run.size());
    } else {
      text.Append(run.data(), run.size());
    }
  }
  // The run from from to to without the white space at its end.
  static std::string_view TrimmedRun(const char* from, const char* to) {
    while (to > from && kSpaceChars[static_cast<unsigned char>(to[-1])]) --to;
    return std::string_view(from, static_cast<size_t>(to - from));
  }
  // After a "}" or a statement that may be followed by stray ";".
  void SkipSpaceAndSemicolons() {
    const char* const at = SpaceRunEnd<true>(pieceAt_, pieceEnd_);
    if (at < pieceEnd_) {
      // The character after them counts as read and put back.
      pieceAt_ = putBackAt_ = at;
      return;
    }
    pieceAt_ = at;
    int c = Get();
    while (IsSpace(c) || c == ';') c = Get();
    PutBack(c);
  }
  // Skips white space; the next character is left to be read, counting as
  // read and put back.
  void SkipSpaceToNext() {
    const char* const at = SpaceRunEnd<false>(pieceAt_, pieceEnd_);
    if (at < pieceEnd_) {
      pieceAt_ = putBackAt_ = at;
      return;
    }
    pieceAt_ = at;
    PutBack(SkipSpace());
  }

  // A word as read: its NameKeyOf, as the name table files it, and where its
  // characters can be read with eight bytes more after them: in the text
  // itself when it lies there whole, which spares reading back the bytes
  // just stored into the buffer.
  struct WordRead {
    NameKey key;
    const char* chars;
  };
  WordRead ReadWord(TokenBuffer& word);
  // The word that starts a statement, its first character c read: straight
  // from the piece when it lies there whole with the bytes hashing reads
  // past it, else through word_.
  struct StatementWord {
    WordRead read;
    size_t length;
    template <size_t N>
    bool Is(const char (&keyword)[N]) const {
      return length == N - 1 && std::memcmp(read.chars, keyword, N - 1) == 0;
    }
  };
  [[gnu::always_inline]] StatementWord ReadStatementWord(int c) {
    if (c >= 0 && kWordChars[static_cast<size_t>(c)] && pieceAt_ > pieceBegin_) {
      const char* const from = pieceAt_ - 1;
      if (pieceEnd_ - from >= kShortWordReach) {
        StatementWord word{WordRead{NameKey{}, from}, 0};
        if (ShortWordAt(from, word.length, word.read.key)) {
          pieceAt_ = from + word.length;
          return word;
        }
      }
      const char* const end = WordRunEnd(pieceAt_, pieceEnd_);
      if (pieceEnd_ - end >= static_cast<ptrdiff_t>(TokenBuffer::kReadableAfter)) {
        pieceAt_ = end;
        const auto length = static_cast<size_t>(end - from);
        return StatementWord{WordRead{NameKeyOf(from, length), from}, length};
      }
    }
    PutBack(c);
    const WordRead read = ReadWord(word_);
    return StatementWord{read, static_cast<size_t>(word_.Size())};
  }
  // The next word after white space, interned: read as a statement's first
  // word is, straight from the piece when it lies there.
  const ParsedName& ReadName() {
    const StatementWord word = ReadStatementWord(SkipSpace());
    return WordName(word.read, word.length);
  }
  // The word just read into word_, interned.
  const ParsedName& WordName(const WordRead& read) {
    return WordName(read, static_cast<size_t>(word_.Size()));
  }
  // The same for a word of that length read anywhere.
  const ParsedName& WordName(const WordRead& read, size_t length) {
    return names_.Get(read.chars, length, read.key, [this, &read, length](ParsedName& added) {
      if (read.chars != word_.CStr()) {
        word_.Clear();
        word_.Append(read.chars, length);
      }
      const char* const word = word_.CStr();
      added.head[0] = read.key.head[0];
      added.head[1] = read.key.head[1];
      added.text = TheStringBank().FindOrAdd(word);
      added.foldedHash = ParamEntryIndex::HashName(word);
      added.filterBit = BodyFilterBit(added.foldedHash);
      added.memberKey = ParamClass::MemberNameKey(word);
      added.isAccess = length == 6 && std::memcmp(word, "access", 6) == 0;
    });
  }
  // The name for a member made in the arena to point at: the arena keeps
  // the parse's reference to it from its first member on.
  const RString& KeptName(const ParsedName& name) {
    if (!name.kept) {
      const RString& kept = arena_.KeepName(std::move(name.text));
      name.text.PointUncountedAt(kept);
      name.kept = true;
    }
    return name.text;
  }
  // The value text just read into value_, or the given one, pooled and kept
  // by the arena; the handle is valid until the next text is kept.
  const RString& ValueText() {
    uint32_t hash = 0;
    return ValueText(hash);
  }
  const RString& ValueText(uint32_t& hash) {
    return texts_.Get(value_.CStr(), static_cast<size_t>(value_.Size()), true, hash);
  }
  // The same for a quoted text read straight from the piece, hashed there
  // rather than read back from a copy just made; value_ is left as it was
  // unless the text needs the general path.
  [[gnu::always_inline]] const RString& PieceText(std::string_view text, uint32_t& hash) {
    const ptrdiff_t readable = pieceEnd_ - text.data();
    if (readable >= 16 && readable - static_cast<ptrdiff_t>(text.size()) >= 8) {
      if (const RString* const pooled = texts_.GetUnterminated(text.data(), text.size(), hash))
        return *pooled;
    }
    return CopiedPieceText(text, hash);
  }
  [[gnu::noinline]] const RString& CopiedPieceText(std::string_view text, uint32_t& hash) {
    SetValueToRun(text);
    return ValueText(hash);
  }
  const RString& PieceText(std::string_view text) {
    uint32_t hash = 0;
    return PieceText(text, hash);
  }
  const RString& PooledText(const char* text) {
    uint32_t hash = 0;
    return PooledText(text, hash);
  }
  const RString& PooledText(const char* text, uint32_t& hash) {
    return texts_.Get(text, std::strlen(text), text == value_.CStr(), hash);
  }
  bool ReadValueText(TokenBuffer& text, const Terminators& terminators, bool* quoted);
  bool ReadQuoted(TokenBuffer& text);
  bool ParseDirective();
  void ReadLineFileName(TokenBuffer& name);

  LSError ParseClass(ParamClass& current);
  LSError ParseDelete(ParamClass& current);
  LSError ParseEnum(ParamClass& current);
  LSError ParseExec(ParamClass& current);
  LSError ParseMember(ParamClass& current, const ParsedName& name);
  // How a scalar member's value was written.
  enum class ValueForm { Unquoted, Quoted, Expression };
  // The common forms of a scalar member's statement after its name, read
  // straight from the current piece: "=", then an unquoted value, a quoted
  // text or "@" and a quoted text, then ";", with white space between. The
  // value is left in run, where it lies in the piece (an unquoted one
  // without the trailing white space the general path trims), and the read
  // position after the ";", as the general path leaves it. False, with
  // nothing read, for any other form or one that runs past the piece.
  bool ReadMemberValueQuickly(ValueForm& form, std::string_view& run);
  // The same for an array item, its first character c read and not "@": a
  // quoted text or an unquoted value, left in run as above, then white space
  // and the character after it, which lands in next as the general path
  // leaves it.
  bool ReadItemQuickly(int c, bool& quoted, int& next, std::string_view& run);
  // The unquoted value that ScanShortConfigNumber has read as a number:
  // most of them, read straight from the piece, are not copied into value_.
  std::unique_ptr<ParamEntry> NumberMember(const ConfigNumber& number);
  // The run of the piece into value_, where the general path would have
  // left it.
  void SetValueToRun(std::string_view run) {
    value_.Clear();
    AppendRun(value_, run);
  }
  LSError ParseArrayMember(ParamClass& current, const ParsedName& name);
  // Reads a braced item list into items; the items gather in a list kept
  // for each depth, so that each array takes one block of its size. Without
  // into they are left in that list (a nested array's, whose node is made
  // or shared once its items are known, by the key of their content left
  // in itemsKey).
  LSError ParseItems(ParamRawArray* into, size_t depth, uint64_t& itemsKey);
  // Checks the name and appends the entry; false after "Member already
  // defined.", the entry then discarded with its links. A class comes named
  // (pointing at the name the arena keeps) and with current as its parent; a
  // value or array comes unnamed and is pointed at the kept name here.
  // Inlined: it is the end of every statement, and a call costs it more
  // than its own work.
  [[gnu::always_inline]] inline bool AddMember(ParamClass& current,
                                               std::unique_ptr<ParamEntry>&& entry,
                                               const ParsedName& name, bool isClass);
  [[gnu::noinline]] bool ReportDefinedAlready(const ParamClass& current, const ParsedName& name);
  // Whether the body being read holds the name already. Every body starts
  // empty, so the folded hashes of its members, kept beside, rule out most
  // names without comparing a character: a name whose filter bit is clear
  // is none of its members', with a member index or without.
  bool BodyHolds(const ParamClass& current, const ParsedName& name) const {
    return (bodyFilter_ & name.filterBit) != 0 && BodyHoldsFiltered(current, name);
  }
  [[gnu::noinline]] bool BodyHoldsFiltered(const ParamClass& current, const ParsedName& name) const;
  // The text of an unquoted value after "__EVAL" has been applied.
  const char* UnquotedText(TokenBuffer& text, RString& evaluated) {
    const char* const raw = text.CStr();
    return raw[0] != '_' ? raw : EvaluatedText(raw, evaluated);
  }
  const char* EvaluatedText(const char* raw, RString& evaluated);
  // What an unquoted value's text reads as; the text read into value_ is
  // scanned over the length known.
  ConfigNumber ScanNumber(const char* text, bool allowInt64) const {
    if (text == value_.CStr())
      return ScanConfigNumber(text, static_cast<size_t>(value_.Size()), allowInt64);
    return ScanConfigNumber(text, allowInt64);
  }

  LSError Error(const char* format, ...) VORN_PRINTF(2, 3);
  void Warning(const char* format, ...) VORN_PRINTF(2, 3);
  VORN_PRINTF(3, 0) void Report(bool fatal, const char* format, va_list args);
  bool EnterNesting(const ParamClass& current) {
    if (nesting_ >= kMaxNesting) return ReportNestedTooDeep(current);
    ++nesting_;
    return true;
  }
  [[gnu::noinline]] bool ReportNestedTooDeep(const ParamClass& current);

  QIStream& in_;
  const char* pieceBegin_ = nullptr;
  const char* pieceAt_ = nullptr;
  const char* pieceEnd_ = nullptr;
  // Where the stream's own read position stands.
  const char* synced_ = nullptr;
  const char* putBackAt_ = nullptr;
  ParamFile& file_;
  ParamArena& arena_;
  Evaluator* const evaluator_;
  TokenBuffer word_;
  TokenBuffer value_;
  TokenBuffer directive_;
  ParsedTable<ParsedName> names_;
  TextPool texts_{arena_};
  // The folded name hashes of the members of every body being read, the
  // innermost body's from bodyStart_ on.
  HashStack bodyHashes_;
  // One bit for each of the innermost body's hashes (BodyFilterBit): a name
  // whose bit is clear is none of its members'.
  uint64_t bodyFilter_ = 0;
  std::deque<ParamRawArray> itemLists_;
  // Heap blocks that finished class bodies moved out of, each filled again
  // by a class read later rather than given back and taken anew.
  std::vector<ParamClass::MemberList> spareLists_;
  size_t bodyStart_ = 0;
  // Whether a class of the tree may hold an access level: one an "access"
  // member set, or the root's or one above it. Until then every class
  // resolves its access to none, and is left so without a walk up its
  // enclosing classes.
  bool accessGiven_;
  int nesting_ = 0;
  bool failed_ = false;
};

// Messages.

void TextParser::Report(bool fatal, const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  Sync();
  RString fileName;
  int32_t line = 1;
  in_.GetLineInfo(fileName, line);
  if (fatal) {
    char located[700];
    std::snprintf(located, sizeof located, "File %s, line %d: %s", fileName.CStr(), line, message);
    file_.ReportSyntaxError(located);
  } else {
    LstF("File %s, line %d: %s", fileName.CStr(), line, message);
  }
}

LSError TextParser::Error(const char* format, ...) {
  failed_ = true;
  va_list args;
  va_start(args, format);
  Report(true, format, args);
  va_end(args);
  return LSStructure;
}

void TextParser::Warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(false, format, args);
  va_end(args);
}

bool TextParser::ReportNestedTooDeep(const ParamClass& current) {
  Error("Classes nested deeper than %d levels in %s", kMaxNesting, current.GetContext().CStr());
  return false;
}

// Tokens.

TextParser::WordRead TextParser::ReadWord(TokenBuffer& word) {
  word.Clear();
  SkipSpaceToNext();
  const char* const from = pieceAt_;
  if (pieceEnd_ - from >= kShortWordReach) {
    WordRead read{NameKey{}, from};
    size_t length = 0;
    if (ShortWordAt(from, length, read.key)) {
      pieceAt_ = from + length;
      AppendRun(word, std::string_view(from, length));
      return read;
    }
  }
  const char* const end = WordRunEnd(from, pieceEnd_);
  if (pieceEnd_ - end >= static_cast<ptrdiff_t>(TokenBuffer::kReadableAfter)) {
    // The word ends in this piece, with the bytes hashing reads past it.
    pieceAt_ = end;
    const auto length = static_cast<size_t>(end - from);
    AppendRun(word, std::string_view(from, length));
    return WordRead{NameKeyOf(from, length), from};
  }
  for (;;) {
    TakeRunTo<WordRunEnd>(word);
    if (pieceAt_ < pieceEnd_) break;
    // The word may go on in the next piece.
    const int c = GetFromNextPiece();
    if (!IsWordChar(c)) {
      PutBack(c);
      break;
    }
    word.Add(c);
  }
  return WordRead{NameKeyOf(word.CStr(), static_cast<size_t>(word.Size())), word.CStr()};
}

bool TextParser::ReadQuoted(TokenBuffer& text) {
  for (;;) {
    int c = Get();
    if (c < 0) {
      Error("Config: End of input inside quotes after %s", text.CStr());
      return true;
    }
    if (c == '\n' || c == '\r') {
      Error("Config: End of line encountered after %s", text.CStr());
      text.Add(c);
      return true;
    }
    if (c != '"') {
      text.Add(c);
      TakeRunTo<QuotedRunEnd>(text);
      continue;
    }
    c = Get();
    if (c == '"') {
      text.Add('"');
      continue;
    }
    PutBack(c);
    // A closing quote; a "\n" between two quoted parts joins them with a
    // line feed.
    c = SkipSpace();
    if (c != '\\') {
      PutBack(c);
      return true;
    }
    c = Get();
    if (c != 'n') {
      Error("Config: Unsupported escape sequence \\%c after %s", Shown(c), text.CStr());
      return true;
    }
    c = SkipSpace();
    if (c != '"') {
      Error("Config: '\"' expected after %s", text.CStr());
      return true;
    }
    text.Add('\n');
  }
}

bool TextParser::ReadValueText(TokenBuffer& text, const Terminators& terminators, bool* quoted) {
  text.Clear();
  int c = SkipSpace();
  if (c == '"') {
    if (quoted != nullptr) *quoted = true;
    return ReadQuoted(text);
  }
  if (quoted != nullptr) *quoted = false;
  if (c >= 0 && !terminators.EndsRun(static_cast<unsigned char>(c)) && pieceAt_ > pieceBegin_) {
    // Most values end at a terminator on their own line, in the same piece:
    // taken in one run, the terminator counting as read and put back.
    const char* const start = pieceAt_ - 1;
    const char* at = pieceAt_;
    while (at < pieceEnd_ && !terminators.EndsRun(static_cast<unsigned char>(*at))) ++at;
    if (at < pieceEnd_ && terminators.Has(static_cast<unsigned char>(*at))) {
      if (pieceEnd_ - start >= 16) {
        text.AppendFromLonger(start, static_cast<size_t>(at - start));
      } else {
        text.Append(start, static_cast<size_t>(at - start));
      }
      pieceAt_ = putBackAt_ = at;
      text.TrimTrailingSpace();
      return !text.IsEmpty();
    }
  }
  for (;;) {
    if (c < 0) break;
    if (terminators.Has(c)) {
      PutBack(c);
      break;
    }
    if (c == '\n' || c == '\r') {
      // The value may go on after the line end only up to a terminator.
      c = SkipSpace();
      while (c == '#') {
        if (!ParseDirective()) {
          Error("Config: Wrong # directive");
          return false;
        }
        c = SkipSpace();
      }
      if (terminators.Has(c)) {
        PutBack(c);
      } else {
        Error("Config: '%c' after %s", Shown(c), text.CStr());
      }
      break;
    }
    text.Add(c);
    TakeRun(text, [&terminators](unsigned char ch) { return !terminators.EndsRun(ch); });
    c = Get();
  }
  text.TrimTrailingSpace();
  return !text.IsEmpty();
}

// "#line N file": the next line is line N of that file.
bool TextParser::ParseDirective() {
  ReadWord(directive_);
  if (std::strcmp(directive_.CStr(), "line") != 0) return false;
  ReadValueText(directive_, kDirectiveEnd, nullptr);
  int32_t line = 0;
  if (!ScanConfigInt(directive_.CStr(), line) || line < 0 || line > kMaxLineNumber) return false;
  ReadLineFileName(directive_);
  Sync();
  in_.SetLineInfo(RString(directive_.CStr()), line - 1);
  return true;
}

// The rest of the directive's line, quoted or not; the line feed stays, so
// that it is counted as the end of the directive's line.
void TextParser::ReadLineFileName(TokenBuffer& name) {
  name.Clear();
  int c = Get();
  while (c == ' ' || c == '\t') c = Get();
  if (c == '"') {
    for (c = Get(); c >= 0 && c != '"' && c != '\n'; c = Get()) name.Add(c);
    if (c == '"') c = Get();
    while (c >= 0 && c != '\n') c = Get();
  } else {
    for (; c >= 0 && c != '\n'; c = Get()) name.Add(c);
    name.TrimTrailingSpace();
  }
  PutBack(c);
}

const char* TextParser::EvaluatedText(const char* raw, RString& evaluated) {
  if (std::strncmp(raw, "__EVAL", 6) != 0) return raw;
  if (evaluator_ == nullptr) return "";
  evaluated = evaluator_->EvaluateString(raw + 6);
  // Script may have removed items made before.
  arena_.ForgetRecentItems();
  return evaluated.CStr();
}

// Statements.

bool TextParser::ReportDefinedAlready(const ParamClass& current, const ParsedName& name) {
  Error("%s: Member already defined.", current.GetContext(name.text.CStr()).CStr());
  return false;
}

bool TextParser::BodyHoldsFiltered(const ParamClass& current, const ParsedName& name) const {
  if (current.GetMemberIndex() != nullptr)
    return current.HasOwnMember(name.text.CStr(), name.foldedHash);
  for (size_t i = bodyStart_; i < bodyHashes_.Size(); ++i) {
    if (bodyHashes_[i] == name.foldedHash) return current.HasOwnMember(name.text.CStr());
  }
  return false;
}

inline bool TextParser::AddMember(ParamClass& current, std::unique_ptr<ParamEntry>&& entry,
                                  const ParsedName& name, bool isClass) {
  if (BodyHolds(current, name)) return ReportDefinedAlready(current, name);
  // A class is named as it is made. Values and items were given the file,
  // whose evaluator reads them, as they were made.
  if (!isClass) entry->PointAtArenaKeptName(KeptName(name));
  if (name.isAccess) {
    current.SetAccess(entry->GetInt());
    accessGiven_ = true;
  }
  current.AppendParsedMember(std::move(entry), name.foldedHash, name.memberKey);
  bodyHashes_.Push(name.foldedHash);
  bodyFilter_ |= name.filterBit;
  return true;
}

LSError TextParser::ParseBody(ParamClass& current, bool root) {
  BodyIndex index(current);
  // The enclosing body's hashes are kept; this body's go when it is done.
  const size_t enclosingStart = bodyStart_;
  const uint64_t enclosingFilter = bodyFilter_;
  bodyStart_ = bodyHashes_.Size();
  bodyFilter_ = 0;
  struct RestoreBody {
    TextParser& parser;
    size_t enclosingStart;
    uint64_t enclosingFilter;
    ~RestoreBody() {
      parser.bodyHashes_.CutTo(parser.bodyStart_);
      parser.bodyStart_ = enclosingStart;
      parser.bodyFilter_ = enclosingFilter;
    }
  } restore{*this, enclosingStart, enclosingFilter};
  for (;;) {
    const int c = SkipSpace();
    if (in_.IsFail()) {
      Error("%s: File read error", current.GetContext().CStr());
      return LSBadFile;
    }
    if (c < 0) {
      if (root) return LSOK;
      return Error("%s: Missing '}'", current.GetContext().CStr());
    }
    if (c == '#') {
      if (!ParseDirective()) return Error("%s: Wrong # directive", current.GetContext().CStr());
      continue;
    }
    if (c == '}') {
      SkipSpaceAndSemicolons();
      ParamClass::MemberList spare;
      current.CompactInto(Arena(), &spare);
      if (spare.MaxSize() > 0) spareLists_.push_back(std::move(spare));
      if (accessGiven_) current.ResolveAccess();
      return LSOK;
    }
    const StatementWord word = ReadStatementWord(c);
    // Every keyword is four to six characters long.
    const bool mayBeKeyword = word.length - 4 <= 2;
    LSError result;
    if (mayBeKeyword && word.Is("class")) {
      result = ParseClass(current);
    } else if (mayBeKeyword && word.Is("delete")) {
      result = ParseDelete(current);
    } else if (mayBeKeyword && word.Is("enum")) {
      result = ParseEnum(current);
    } else if (mayBeKeyword && word.Is("__EXEC")) {
      result = ParseExec(current);
    } else {
      result = ParseMember(current, WordName(word.read, word.length));
    }
    if (result != LSOK) return result;
    index.MemberAdded();
  }
}

LSError TextParser::ParseClass(ParamClass& current) {
  const ParsedName& name = ReadName();
  int c = SkipSpace();
  if (c == ';') {
    auto declaration = Arena().New<ParamClassDecl>(nullptr);
    declaration->PointAtArenaKeptName(KeptName(name));
    declaration->SetParent(&current);
    return AddMember(current, std::move(declaration), name, true) ? LSOK : LSStructure;
  }
  ParamClass* base = nullptr;
  if (c == ':') {
    // Interned, so that a member index holding the base's name matches it
    // by identity.
    const ParsedName& baseName = ReadName();
    const ParamEntryPtr found = current.FindEntryWithParents(baseName.text.CStr(), baseName.foldedHash);
    if (!found) {
      return Error("%s: Undefined base class '%s'", current.GetContext(name.text.CStr()).CStr(),
                   baseName.text.CStr());
    }
    base = found->GetClassInterface();
    if (base == nullptr) {
      return Error("%s: '%s' is not class", current.GetContext(name.text.CStr()).CStr(),
                   baseName.text.CStr());
    }
    c = SkipSpace();
  }
  if (c != '{') {
    return Error("%s: '%c' encountered instead of '{'",
                 current.GetContext(name.text.CStr()).CStr(), Shown(c));
  }
  auto added = Arena().New<ParamClass>(nullptr);
  if (!spareLists_.empty()) {
    added->AdoptMemberStorage(std::move(spareLists_.back()));
    spareLists_.pop_back();
  }
  // Named before its body is read, for the messages about it.
  added->PointAtArenaKeptName(KeptName(name));
  added->SetParent(&current);
  if (base != nullptr) added->SetBase(base);
  if (!EnterNesting(*added)) return LSStructure;
  const LSError result = ParseBody(*added, false);
  --nesting_;
  if (result != LSOK) return result;
  return AddMember(current, std::move(added), name, true) ? LSOK : LSStructure;
}

LSError TextParser::ParseDelete(ParamClass& current) {
  const ParsedName& name = WordName(ReadWord(word_));
  const int c = SkipSpace();
  if (c != ';') {
    return Error("%s: '%c' encountered instead of ';'",
                 current.GetContext(name.text.CStr()).CStr(), Shown(c));
  }
  auto deletion = Arena().New<ParamClassDelete>(nullptr);
  deletion->PointAtArenaKeptName(KeptName(name));
  deletion->SetParent(&current);
  return AddMember(current, std::move(deletion), name, true) ? LSOK : LSStructure;
}

// Named numbers for the evaluator: each item is the previous one plus 1, or
// the value given; nothing enters the tree.
LSError TextParser::ParseEnum(ParamClass& current) {
  ReadWord(word_);
  int c = SkipSpace();
  if (c != '{') {
    return Error("%s: '%c' encountered instead of '{'", current.GetContext().CStr(), Shown(c));
  }
  int32_t counter = 0;
  do {
    ReadWord(word_);
    c = SkipSpace();
    if (c == '=') {
      ReadValueText(value_, kEnumValueEnd, nullptr);
      if (failed_) return LSStructure;
      float value = 0.0f;
      if (evaluator_ != nullptr) {
        value = evaluator_->EvaluateMultipleFloat(value_.CStr());
        arena_.ForgetRecentItems();
      }
      counter = RoundToInt32(value);
      c = SkipSpace();
    }
    if (evaluator_ != nullptr)
      evaluator_->VarSetFloat(word_.CStr(), static_cast<float>(counter), true, true);
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
  } while (c == ',');
  if (c != '}') {
    return Error("%s: '%c' encountered instead of '}'", current.GetContext().CStr(), Shown(c));
  }
  SkipSpaceAndSemicolons();
  return LSOK;
}

LSError TextParser::ParseExec(ParamClass& current) {
  int c = SkipSpace();
  if (c != '(') {
    return Error("%s: '%c' encountered instead of '('", current.GetContext().CStr(), Shown(c));
  }
  ReadValueText(value_, kExecEnd, nullptr);
  if (failed_) return LSStructure;
  c = SkipSpace();
  if (c != ')') {
    return Error("%s: '%c' encountered instead of ')'", current.GetContext().CStr(), Shown(c));
  }
  SkipSpaceAndSemicolons();
  if (evaluator_ != nullptr) {
    evaluator_->Execute(value_.CStr());
    arena_.ForgetRecentItems();
  }
  return LSOK;
}

bool TextParser::ReadMemberValueQuickly(ValueForm& form, std::string_view& run) {
  const char* at = pieceAt_;
  const char* const end = pieceEnd_;
  const auto skipSpace = [&at, end] {
    while (at < end && kSpaceChars[static_cast<unsigned char>(*at)]) ++at;
    return at < end;
  };
  // " = ", as nearly every statement is written, in one comparison.
  if (end - at >= 4 && std::memcmp(at, " = ", 3) == 0 &&
      !kSpaceChars[static_cast<unsigned char>(at[3])]) {
    at += 3;
  } else {
    if (!skipSpace() || *at != '=') return false;
    ++at;
    if (!skipSpace()) return false;
  }
  form = ValueForm::Unquoted;
  if (*at == '@') {
    form = ValueForm::Expression;
    ++at;
    if (!skipSpace() || *at != '"') return false;
  }
  if (*at == '"') {
    if (form != ValueForm::Expression) form = ValueForm::Quoted;
    const char* const text = at + 1;
    const char* const close = QuotedRunEnd(text, end);
    // A line end, a doubled quote or the piece's end: the general path.
    if (close == end || *close != '"') return false;
    at = close + 1;
    if (at < end && *at == '"') return false;
    if (!skipSpace() || *at != ';') return false;
    run = std::string_view(text, static_cast<size_t>(close - text));
    pieceAt_ = at + 1;
    return true;
  }
  const char* const text = at;
  while (at < end && !kMemberValueEnd.EndsRun(static_cast<unsigned char>(*at))) ++at;
  if (at == text || at == end || *at != ';') return false;
  run = TrimmedRun(text, at);
  pieceAt_ = at + 1;
  return true;
}

std::unique_ptr<ParamEntry> TextParser::NumberMember(const ConfigNumber& number) {
  switch (number.kind) {
    case ConfigNumberKind::Int:
      return Arena().New<ParamValueInt>(nullptr, number.i);
    case ConfigNumberKind::Int64:
      return Arena().New<ParamValueInt64>(nullptr, number.i64);
    case ConfigNumberKind::Float:
    case ConfigNumberKind::None:
      break;
  }
  return Arena().New<ParamValueFloat>(nullptr, number.f);
}

LSError TextParser::ParseMember(ParamClass& current, const ParsedName& parsed) {
  // The next byte, looked at where it lies, counts as read and put back
  // unless it opens an array.
  if (pieceAt_ < pieceEnd_) {
    if (*pieceAt_ == '[') {
      ++pieceAt_;
      return ParseArrayMember(current, parsed);
    }
    putBackAt_ = pieceAt_;
  } else {
    const int c = Get();
    if (c == '[') return ParseArrayMember(current, parsed);
    PutBack(c);
  }
  int c = 0;
  ValueForm form = ValueForm::Unquoted;
  std::string_view run;
  std::unique_ptr<ParamEntry> entry;
  if (ReadMemberValueQuickly(form, run)) {
    // An error reported earlier by a step that went on ends the parse here,
    // as it does after the general path.
    if (failed_) return LSStructure;
    if (form == ValueForm::Expression) {
      entry = Arena().NewText<ParamRawValueExpression>(PieceText(run), &file_);
    } else if (form == ValueForm::Quoted) {
      entry = Arena().NewText<ParamRawValue>(PieceText(run), &file_);
    } else {
      ConfigNumber number;
      if (ScanShortConfigNumber(run.data(), run.size(), true, number)) {
        entry = NumberMember(number);
      } else {
        SetValueToRun(run);
      }
    }
  } else {
    c = SkipSpace();
    if (c != '=') {
      PutBack(c);
      ReadValueText(value_, kLineEnd, nullptr);
      LstF("Error context %s", value_.CStr());
      return Error("'%s': '%c' encountered instead of '='",
                   current.GetContext(parsed.text.CStr()).CStr(), Shown(c));
    }
    c = SkipSpace();
    const bool expression = c == '@';
    if (!expression) PutBack(c);
    bool quoted = false;
    ReadValueText(value_, kMemberValueEnd, &quoted);
    if (failed_) return LSStructure;

    c = Get();
    if (c == '\n' || c == '\r') {
      Warning("'%s': Missing ';' at the end of line",
              current.GetContext(parsed.text.CStr()).CStr());
    } else if (c == '}') {
      PutBack(c);
      Warning("'%s': Missing ';' prior '}'", current.GetContext(parsed.text.CStr()).CStr());
    } else if (c != ';') {
      if (!quoted) {
        return Error("'%s': '%c' encountered instead of ';'",
                     current.GetContext(parsed.text.CStr()).CStr(), Shown(c));
      }
      PutBack(c);
      Warning("'%s': Missing ';' at the end of line",
              current.GetContext(parsed.text.CStr()).CStr());
    }
    form = expression ? ValueForm::Expression : quoted ? ValueForm::Quoted : ValueForm::Unquoted;
  }

  if (entry != nullptr) {
    // Read straight from the piece.
  } else if (form == ValueForm::Expression) {
    entry = Arena().NewText<ParamRawValueExpression>(ValueText(), &file_);
  } else if (form == ValueForm::Quoted) {
    entry = Arena().NewText<ParamRawValue>(ValueText(), &file_);
  } else {
    RString evaluated;
    const char* const text = UnquotedText(value_, evaluated);
    const ConfigNumber number = ScanNumber(text, true);
    if (number.kind == ConfigNumberKind::None) {
      entry = Arena().NewText<ParamRawValue>(PooledText(text), &file_);
    } else {
      entry = NumberMember(number);
    }
  }
  return AddMember(current, std::move(entry), parsed, false) ? LSOK : LSStructure;
}

bool TextParser::ReadItemQuickly(int c, bool& quoted, int& next, std::string_view& run) {
  const char* at = pieceAt_;
  const char* const end = pieceEnd_;
  // The general path reads the first character again after putting it back,
  // which it can only inside the piece.
  if (c < 0 || at == pieceBegin_) return false;
  const char* text = at - 1;
  const char* stop = nullptr;
  if (c == '"') {
    text = at;
    stop = QuotedRunEnd(text, end);
    // A line end, a doubled quote or the piece's end: the general path.
    if (stop == end || *stop != '"') return false;
    at = stop + 1;
    if (at < end && *at == '"') return false;
    while (at < end && kSpaceChars[static_cast<unsigned char>(*at)]) ++at;
    if (at == end || *at == '\\') return false;
  } else {
    if (kItemEnd.EndsRun(static_cast<unsigned char>(c))) return false;
    while (at < end && !kItemEnd.EndsRun(static_cast<unsigned char>(*at))) ++at;
    if (at == end || !kItemEnd.Has(static_cast<unsigned char>(*at))) return false;
    stop = at;
  }
  quoted = c == '"';
  run = quoted ? std::string_view(text, static_cast<size_t>(stop - text)) : TrimmedRun(text, stop);
  next = static_cast<unsigned char>(*at);
  pieceAt_ = at + 1;
  return true;
}

LSError TextParser::ParseArrayMember(ParamClass& current, const ParsedName& parsed) {
  const char* const name = parsed.text.CStr();
  int c = SkipSpace();
  if (c != ']') {
    return Error("Config: %s: '%c' encountered instead of ']'", current.GetContext(name).CStr(),
                 Shown(c));
  }
  c = SkipSpace();
  if (c != '=') {
    return Error("Config: %s: '%c' encountered instead of '='", current.GetContext(name).CStr(),
                 Shown(c));
  }
  auto array = Arena().New<ParamArray>(nullptr);
  if (!EnterNesting(current)) return LSStructure;
  uint64_t itemsKey = 0;
  const LSError result = ParseItems(array.get(), 0, itemsKey);
  --nesting_;
  if (result != LSOK) return result;
  c = SkipSpace();
  if (c != ';') {
    return Error("%s: '%c' encountered instead of ';'", current.GetContext(name).CStr(), Shown(c));
  }
  return AddMember(current, std::move(array), parsed, false) ? LSOK : LSStructure;
}

LSError TextParser::ParseItems(ParamRawArray* into, size_t depth, uint64_t& itemsKey) {
  int c = SkipSpace();
  if (c != '{') return Error("Config: '%c' encountered instead of '{'", Shown(c));
  if (itemLists_.size() <= depth) itemLists_.resize(depth + 1);
  ParamRawArray& items = itemLists_[depth];
  // Left empty by the array that took its items, unless an error cut the
  // list short.
  if (items.GetItemCount() != 0) items.EmptyItems();
  itemsKey = 0;
  for (;;) {
    c = SkipSpace();
    if (c == '{') {
      if (nesting_ >= kMaxNesting) {
        return Error("Config: Arrays nested deeper than %d levels", kMaxNesting);
      }
      ++nesting_;
      PutBack(c);
      uint64_t nestedKey = 0;
      const LSError result = ParseItems(nullptr, depth + 1, nestedKey);
      --nesting_;
      if (result != LSOK) return result;
      items.Append(Arena().NestedItem(itemLists_[depth + 1], nestedKey, itemsKey));
      c = SkipSpace();
    } else if (c == '#') {
      if (!ParseDirective()) return Error("Config: Wrong # directive");
      continue;
    } else {
      const bool expression = c == '@';
      bool quoted = false;
      int next = 0;
      std::string_view run;
      // A number or quoted text read straight from the piece.
      ConfigNumber number;
      bool numberRead = false;
      bool textRead = false;
      if (!expression && ReadItemQuickly(c, quoted, next, run)) {
        // An error reported earlier by a step that went on ends the parse
        // here, as it does after the general path.
        if (failed_) return LSStructure;
        c = next;
        if (quoted) {
          textRead = true;
        } else {
          numberRead = !run.empty() && ScanShortConfigNumber(run.data(), run.size(), false, number);
          if (!numberRead) SetValueToRun(run);
        }
      } else {
        if (!expression) PutBack(c);
        ReadValueText(value_, kItemEnd, &quoted);
        if (failed_) return LSStructure;
        c = SkipSpace();
      }
      const bool separated = c == ',' || c == ';';
      uint32_t textHash = 0;
      if (numberRead) {
        items.Append(number.kind == ConfigNumberKind::Int ? Arena().IntItem(number.i, itemsKey)
                                                          : Arena().FloatItem(number.f, itemsKey));
      } else if (textRead) {
        const RString& text = PieceText(run, textHash);
        items.Append(Arena().TextItem(text, textHash, &file_, itemsKey));
      } else if (expression) {
        const RString& text = ValueText(textHash);
        items.Append(Arena().ExpressionItem(text, textHash, &file_, itemsKey));
      } else if (quoted) {
        const RString& text = ValueText(textHash);
        items.Append(Arena().TextItem(text, textHash, &file_, itemsKey));
      } else if (!value_.IsEmpty() || separated) {
        RString evaluated;
        const char* const text = UnquotedText(value_, evaluated);
        number = ScanNumber(text, false);
        if (number.kind == ConfigNumberKind::Int) {
          items.Append(Arena().IntItem(number.i, itemsKey));
        } else if (number.kind == ConfigNumberKind::Float) {
          items.Append(Arena().FloatItem(number.f, itemsKey));
        } else {
          const RString& pooled = PooledText(text, textHash);
          items.Append(Arena().TextItem(pooled, textHash, &file_, itemsKey));
        }
      }
      if (c == ';') Warning("Config: ';' used as a separator in the array");
    }
    if (c < 0) return Error("EOF encountered.");
    if (c == ',' || c == ';') continue;
    if (c == '}') {
      PutBack(SkipSpace());
      if (into != nullptr) into->TakeItems(items, &Arena());
      return LSOK;
    }
    return Error("Config: '%c' encountered instead of ','", Shown(c));
  }
}

}  // namespace

// Loading.

void ParamFile::ReportSyntaxError(const char* message) const {
  if (syntaxErrors_ == nullptr) {
    ErrorMessageF("%s", message);
  } else if (syntaxErrors_->empty()) {
    *syntaxErrors_ = message;
  }
}

LSError ParamFile::ParseStream(QIStream& in, IParamClassSource* source, GameVarSpace* parent,
                               GameDataNamespace* space) {
  // The name survives the clearing, so that messages name the file.
  const RString name = GetName();
  Clear();
  ParamEntry::SetName(name);

  Evaluator* const evaluator = CreateEvaluator(parent, space);
  const int32_t context = evaluator != nullptr ? evaluator->BeginContext() : 0;
  TextParser parser(in, *this, evaluator);
  // Every value is given the file as it is read.
  LSError result = parser.ParseFile();
  if (evaluator != nullptr) evaluator->EndContext(context);

  if (source != nullptr) {
    Ref<IParamClassSource> attached(source);
    if (source->CanUnload())
      attached = Ref<IParamClassSource>(new ParamClassOwnerIndirectNoUnload(source));
    SetSource(attached.Get(), true);
  }

  if (in.IsFail()) return LSBadFile;
  if (result == LSOK && in.Get() >= 0) {
    char message[512];
    std::snprintf(message, sizeof message, "Config %s: some input after EndOfFile.",
                  GetName().CStr());
    ReportSyntaxError(message);
    result = LSStructure;
  }
  return result;
}

LSError ParamFile::ParsePreprocessed(QOPieceStream& text, const char* name,
                                     IParamClassSource* source, GameVarSpace* parent,
                                     GameDataNamespace* space) {
  // The text is let go as it is parsed: the tree and the whole text are
  // never held at once.
  QIPreprocessedStream in(std::make_unique<QIPieceStream>(text.TakePieces()));
  const LSError result = ParseStream(in, source, parent, space);
  SetName(name);
  if (in.IsFail()) return in.GetError();
  return result;
}

LSError ParamFile::Parse(const char* path, IParamClassSource* source, GameVarSpace* parent,
                         GameDataNamespace* space) {
  SetName(path);
  if (!ConfigFileExists(path)) return LSNoFile;
  QOPieceStream text;
  // A caller that takes the syntax errors takes the preprocessor's too.
  std::string located;
  if (syntaxErrors_ == nullptr ? !PreprocessConfigFile(text, path)
                               : !PreprocessConfigFile(text, path, located)) {
    if (!located.empty()) ReportSyntaxError(located.c_str());
    return LSStructure;
  }
  return ParsePreprocessed(text, path, source, parent, space);
}

LSError ParamFile::ParseBank(QFBank& bank, const char* name, GameVarSpace* parent,
                             GameDataNamespace* space) {
  SetName(name);
  if (!ConfigBankFileExists(bank, name)) return LSNoFile;
  QOPieceStream text;
  if (!PreprocessConfigBankFile(text, bank, name)) return LSStructure;
  const Ref<IParamClassSource> source(new ParamClassOwnerNoUnload(""));
  return ParsePreprocessed(text, name, source.Get(), parent, space);
}

LSError ParamFile::ParseLines(const char* path, GameVarSpace* parent, GameDataNamespace* space) {
  SetName(path);
  if (!ConfigFileExists(path)) return LSNoFile;
  QOStrStream text;
  if (!PreprocessConfigFile(text, path)) return LSStructure;
  CreateEvaluator(parent, space);

  QIStrStream in;
  in.Init(text);
  char line[4096];
  int stored = 0;
  for (;;) {
    const bool more = in.ReadLine(line, sizeof line);
    if (line[0] != 0 && line[0] != '#') {
      const char* begin = line;
      while (IsSpace(static_cast<unsigned char>(*begin))) ++begin;
      char* end = line + std::strlen(line);
      while (end > begin && IsSpace(static_cast<unsigned char>(end[-1]))) --end;
      *end = 0;
      char name[32];
      std::snprintf(name, sizeof name, "Line%d", ++stored);
      if (HasOwnMember(name)) {
        ErrorMessageF("%s: Member already defined.", GetContext(name).CStr());
        return LSStructure;
      }
      InternedString interned;
      InternString(interned, name);
      auto entry = std::make_unique<ParamValueText>(nullptr, begin);
      entry->SetSharedName(interned);
      entry->SetFile(this);
      AddEntry(std::move(entry));
    }
    if (!more) break;
  }
  Compact();
  SetSource(new ParamClassOwnerNoUnload(""), false);
  if (in.IsFail()) return in.GetError();
  return LSOK;
}
