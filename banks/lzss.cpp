#include "banks/lzss.h"

#include <algorithm>
#include <cstring>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/stream_piece_cursor.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"

namespace {

constexpr int32_t kRingMask = SSCompress::kRingSize - 1;
// The first ring position written; every position before it starts as a space.
constexpr int32_t kFirstWrite = SSCompress::kRingSize - 18;
constexpr unsigned char kFill = ' ';

bool Fail(const char* text) {
  ErrF("%s", text);
  return false;
}

bool CheckSum(QIStream& in, uint32_t sum) {
  unsigned char bytes[4];
  if (in.Read(bytes, sizeof bytes) != sizeof bytes) return Fail("LZW: end of stream");
  const uint32_t stored = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 |
                          static_cast<uint32_t>(bytes[3]) << 24;
  if (stored != sum) return Fail("Checksum");
  return true;
}

// A reference's distance field and byte count.
struct Reference {
  int32_t distance;  // back from the write position; 0 reaches a whole ring back
  int32_t count;
};

Reference DecodeReference(int b1, int b2) {
  return Reference{b1 | ((b2 & 0xF0) << 4), (b2 & 0x0F) + 3};
}

}  // namespace

namespace {

// Decode's output: the destination, from which references are served (the
// ring always holds the last 4,096 output bytes, preceded by spaces).
class DestinationSink {
 public:
  explicit DestinationSink(char* destination)
      : out_(reinterpret_cast<unsigned char*>(destination)) {}

  void Literal(unsigned char c) {
    out_[done++] = c;
    sum += c;
  }
  bool Copy(const Reference& ref, int32_t length) {
    if (ref.count > length - done) return Fail("LZW overflow");
    CopyOwed(ref);
    return true;
  }
  // A reference known to fit in what is owed.
  void CopyOwed(const Reference& ref) {
    const int32_t back = ref.distance == 0 ? SSCompress::kRingSize : ref.distance;
    unsigned char* to = out_ + done;
    const unsigned char* const stop = to + ref.count;
    done += ref.count;
    // Past the first ring's worth of output every source byte is in the
    // destination; before that the bytes ahead of it are the ring's spaces.
    if (to - out_ < back) {
      for (; to != stop && to - out_ < back; ++to) {
        *to = kFill;
        sum += kFill;
      }
    }
    // Byte by byte: a reference may overlap the bytes it produces.
    for (; to != stop; ++to) {
      const unsigned char c = to[-back];
      *to = c;
      sum += c;
    }
  }

  // Eight literals: the group's flag byte was 0xFF.
  void Literals8(const unsigned char* in) {
    const uint64_t bytes = Load8(in);
    std::memcpy(out_ + done, &bytes, 8);
    sum += ByteSum(bytes);
    done += 8;
  }
  // CopyOwed for a caller that knows the destination has 7 bytes of room
  // past the reference, so whole words may be written: a source at least
  // eight bytes back moves a word at a time, each word written before the
  // next is read, and a run of one byte (distance 1) is that byte repeated.
  void CopyOwedWithRoom(const Reference& ref) {
    const int32_t back = ref.distance == 0 ? SSCompress::kRingSize : ref.distance;
    if (done < back || (back > 1 && back < 8)) {
      CopyOwed(ref);
      return;
    }
    unsigned char* to = out_ + done;
    const int32_t count = ref.count;
    done += count;
    if (back == 1) {
      const unsigned char c = to[-1];
      const uint64_t repeated = c * 0x0101010101010101ull;
      for (int32_t k = 0; k < count; k += 8) std::memcpy(to + k, &repeated, 8);
      sum += c * static_cast<uint32_t>(count);
      return;
    }
    for (int32_t left = count;; to += 8, left -= 8) {
      const uint64_t bytes = Load8(to - back);
      std::memcpy(to, &bytes, 8);
      if (left <= 8) {
        sum += ByteSum(bytes & (~uint64_t{0} >> (64 - 8 * left)));
        return;
      }
      sum += ByteSum(bytes);
    }
  }

  int32_t done = 0;
  uint32_t sum = 0;

 private:
  static uint64_t Load8(const unsigned char* from) {
    uint64_t bytes;
    std::memcpy(&bytes, from, 8);
    return bytes;
  }
  // The sum of a word's eight bytes.
  static uint32_t ByteSum(uint64_t bytes) {
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    const uint64_t pairs = (bytes & kEvenBytes) + ((bytes >> 8) & kEvenBytes);
    return static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
  }

  unsigned char* const out_;
};

// Skip's output: only the ring of the last bytes, which starts as spaces, so
// a reference to a position not yet written reads the same as in Decode.
class RingSink {
 public:
  explicit RingSink(char* ring) : window_(reinterpret_cast<unsigned char*>(ring)) {
    std::memset(window_, kFill, SSCompress::kRingSize);
  }

  void Literal(unsigned char c) {
    window_[r_] = c;
    r_ = (r_ + 1) & kRingMask;
    sum += c;
    ++done;
  }
  // A reference longer than what is owed is taken whole and ends the block.
  bool Copy(const Reference& ref, int32_t /*length*/) {
    CopyOwed(ref);
    return true;
  }
  void CopyOwed(const Reference& ref) {
    for (int32_t k = 0; k < ref.count; ++k) {
      const unsigned char c = window_[(r_ - ref.distance) & kRingMask];
      window_[r_] = c;
      r_ = (r_ + 1) & kRingMask;
      sum += c;
    }
    done += ref.count;
  }
  void CopyOwedWithRoom(const Reference& ref) { CopyOwed(ref); }
  void Literals8(const unsigned char* in) {
    for (int k = 0; k < 8; ++k) Literal(in[k]);
  }

  int32_t done = 0;
  uint32_t sum = 0;

 private:
  unsigned char* const window_;
  int32_t r_ = kFirstWrite;
};

// The next byte of a piece that has run out, or -1 at the end of data; the
// loop's locals then cover the next piece.
[[gnu::noinline]] int NextPiece(StreamPieceCursor& cursor, const unsigned char* at) {
  cursor.SetAt(at);
  return cursor.Get();
}

// A whole group (a flag byte and eight items of at most two bytes), and the
// output owed that lets eight items of at most 18 bytes each write a word
// past their end.
constexpr ptrdiff_t kLongestGroup = 17;
constexpr int32_t kGroupOutputRoom = 8 * 18 + 7;

// Whole groups while the piece holds the longest group and more than a
// group's worth of output is owed: no item can run past the input or the
// output, so none is checked. Leaves at a group's start.
template <class Sink>
[[gnu::always_inline]] inline void UnpackWholeGroups(const unsigned char*& at,
                                                     const unsigned char* end, int32_t length,
                                                     Sink& sink) {
  const unsigned char* in = at;
  while (end - in >= kLongestGroup && length - sink.done >= kGroupOutputRoom) {
    unsigned flags = *in++;
    if (flags == 0xFF) {
      sink.Literals8(in);
      in += 8;
      continue;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        sink.Literal(*in++);
      } else {
        sink.CopyOwedWithRoom(DecodeReference(in[0], in[1]));
        in += 2;
      }
    }
  }
  at = in;
}

// The flag-byte loop of both readers: groups of a flag byte and up to eight
// items until length bytes are unpacked into the sink, then the checksum.
// The input position lives in locals that no store into the output can
// alias.
template <class Sink>
[[gnu::always_inline]] inline bool UnpackBlock(QIStream& in, int32_t length, Sink& sink) {
  {
    StreamPieceCursor cursor(in);
    const unsigned char* at = cursor.At();
    const unsigned char* end = cursor.End();
    const auto next = [&]() -> int {
      if (at != end) return *at++;
      const int c = NextPiece(cursor, at);
      at = cursor.At();
      end = cursor.End();
      return c;
    };
    // The cursor hands the position back to the stream when it goes.
    const auto leave = [&](bool result) {
      cursor.SetAt(at);
      return result;
    };
    uint32_t flags = 0;
    while (sink.done < length) {
      flags >>= 1;
      if ((flags & 0x100) == 0) {
        UnpackWholeGroups(at, end, length, sink);
        if (sink.done >= length) break;
        const int c = next();
        if (c < 0) return leave(Fail("LZW: stream read failed"));
        flags = static_cast<uint32_t>(c) | 0xFF00;
      }
      if (flags & 1) {
        const int c = next();
        if (c < 0) return leave(Fail("LZW: stream read failed"));
        sink.Literal(static_cast<unsigned char>(c));
        continue;
      }
      const int b1 = next();
      const int b2 = next();
      if (b1 < 0 || b2 < 0) return leave(Fail("LZW: stream read failed"));
      if (!sink.Copy(DecodeReference(b1, b2), length)) return leave(false);
    }
    cursor.SetAt(at);
  }
  return CheckSum(in, sink.sum);
}

}  // namespace

bool SSCompress::Decode(char* /*ring*/, char* destination, int32_t length, QIStream& in) {
  if (length < 1) return true;
  ProfilerScope scope("ssDec", "SSCompress::Decode");
  // References are served from the destination itself: the work area is not
  // needed.
  DestinationSink sink(destination);
  return UnpackBlock(in, length, sink);
}

bool SSCompress::Skip(char* ring, int32_t length, QIStream& in) {
  if (length < 1) return true;
  ProfilerScope scope("ssDec", "SSCompress::Skip");
  RingSink sink(ring);
  return UnpackBlock(in, length, sink);
}

SSCompress::SSCompress() {
  std::memset(ring_, kFill, sizeof ring_);
  std::fill(std::begin(left_), std::end(left_), kNone);
  std::fill(std::begin(right_), std::end(right_), kNone);
  std::fill(std::begin(parent_), std::end(parent_), kNone);
}

void SSCompress::Encode(QOStream& out, QIStream& in) {
  // The whole ring, look-ahead and mirror included, starts as spaces: the
  // decoder's view of positions not yet written.
  std::memset(ring_, kFill, sizeof ring_);
  int32_t r = kFirstWrite;
  int32_t s = 0;
  uint32_t sum = 0;
  int32_t n = 0;
  int c = 0;
  while (n < kMaxMatch && (c = in.Get()) >= 0) {
    ring_[r + n] = static_cast<unsigned char>(c);
    sum += static_cast<uint32_t>(c);
    ++n;
  }
  if (n == 0) return;

  std::fill(std::begin(right_) + kRingSize + 1, std::end(right_), kNone);
  std::fill(std::begin(parent_), std::end(parent_), kNone);
  for (int32_t i = 1; i <= kMaxMatch; ++i) InsertNode(r - i);
  InsertNode(r);

  // The group being built: its flag byte and up to eight items of two bytes.
  unsigned char group[17] = {0};
  int32_t groupSize = 1;
  uint32_t bit = 1;
  do {
    if (matchLength_ > n) matchLength_ = n;
    if (matchLength_ <= 2) {
      matchLength_ = 1;
      group[0] |= static_cast<unsigned char>(bit);
      group[groupSize++] = ring_[r];
    } else {
      const int32_t distance = (r - matchPosition_) & kRingMask;
      group[groupSize++] = static_cast<unsigned char>(distance & 0xFF);
      group[groupSize++] =
          static_cast<unsigned char>(((distance >> 4) & 0xF0) | (matchLength_ - 3));
    }
    bit <<= 1;
    if (bit == 0x100) {
      out.Write(group, static_cast<uint64_t>(groupSize));
      group[0] = 0;
      groupSize = 1;
      bit = 1;
    }
    const int32_t coded = matchLength_;
    int32_t i = 0;
    for (; i < coded && (c = in.Get()) >= 0; ++i) {
      DeleteNode(s);
      ring_[s] = static_cast<unsigned char>(c);
      if (s < kMaxMatch - 1) ring_[s + kRingSize] = static_cast<unsigned char>(c);
      sum += static_cast<uint32_t>(c);
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      InsertNode(r);
    }
    for (; i < coded; ++i) {
      DeleteNode(s);
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      if (--n > 0) InsertNode(r);
    }
  } while (n > 0);
  if (groupSize > 1) out.Write(group, static_cast<uint64_t>(groupSize));
  const unsigned char checksum[4] = {
      static_cast<unsigned char>(sum), static_cast<unsigned char>(sum >> 8),
      static_cast<unsigned char>(sum >> 16), static_cast<unsigned char>(sum >> 24)};
  out.Write(checksum, sizeof checksum);
}

void SSCompress::EncodeBuffer(QOStream& out, const void* data, int32_t length) {
  QIStrStream in(data, length);
  Encode(out, in);
}

void SSCompress::InsertNode(int32_t r) {
  const unsigned char* key = &ring_[r];
  int32_t p = kRingSize + 1 + key[0];
  int cmp = 1;
  right_[r] = kNone;
  left_[r] = kNone;
  matchLength_ = 0;
  for (;;) {
    if (cmp >= 0) {
      if (right_[p] == kNone) {
        right_[p] = r;
        parent_[r] = p;
        return;
      }
      p = right_[p];
    } else {
      if (left_[p] == kNone) {
        left_[p] = r;
        parent_[r] = p;
        return;
      }
      p = left_[p];
    }
    int32_t i = 1;
    for (; i < kMaxMatch; ++i) {
      cmp = static_cast<int>(key[i]) - static_cast<int>(ring_[p + i]);
      if (cmp != 0) break;
    }
    if (i > matchLength_) {
      matchPosition_ = p;
      matchLength_ = i;
      if (i >= kMaxMatch) break;
    }
  }
  // A full match: r takes the old node's place.
  parent_[r] = parent_[p];
  left_[r] = left_[p];
  right_[r] = right_[p];
  parent_[left_[p]] = r;
  parent_[right_[p]] = r;
  if (right_[parent_[p]] == p) {
    right_[parent_[p]] = r;
  } else {
    left_[parent_[p]] = r;
  }
  parent_[p] = kNone;
}

void SSCompress::DeleteNode(int32_t p) {
  if (parent_[p] == kNone) return;
  int32_t q;
  if (right_[p] == kNone) {
    q = left_[p];
  } else if (left_[p] == kNone) {
    q = right_[p];
  } else {
    // Two children: the in-order predecessor takes p's place.
    q = left_[p];
    if (right_[q] != kNone) {
      do {
        q = right_[q];
      } while (right_[q] != kNone);
      right_[parent_[q]] = left_[q];
      parent_[left_[q]] = parent_[q];
      left_[q] = left_[p];
      parent_[left_[p]] = q;
    }
    right_[q] = right_[p];
    parent_[right_[p]] = q;
  }
  parent_[q] = parent_[p];
  if (right_[parent_[p]] == p) {
    right_[parent_[p]] = q;
  } else {
    left_[parent_[p]] = q;
  }
  parent_[p] = kNone;
}
