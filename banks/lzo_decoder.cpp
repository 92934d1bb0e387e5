#include "banks/lzo_decoder.h"

#include <cstdint>
#include <cstring>

#include "banks/streams/input_stream.h"
#include "banks/streams/stream_piece_cursor.h"
#include "core/zrn/buffered_stream_reader.h"

namespace {

// Copies n bytes that do not overlap. Most literal runs and matches of
// densely packed blocks are 1 to 16 bytes long: those are copied with two
// fixed-size moves that overlap each other, inline, rather than by a call.
inline void CopyBytes(unsigned char* to, const unsigned char* from, size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(to, from, n);
      return;
    }
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    // 1 to 3 bytes: the first, the middle and the last (some the same).
    const unsigned char first = from[0];
    const unsigned char middle = from[n / 2];
    const unsigned char last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

// Takes bytes from the reader's window through local pointers (stores into
// the output could otherwise alias the reader's fields and force every
// position to be reloaded), writing the position back before every refill
// and when done; the input left is the window's unread part and the budget.
class BufferedSource {
 public:
  explicit BufferedSource(BufferedStreamReader& reader) : reader_(reader) { Load(); }
  ~BufferedSource() { Sync(); }
  BufferedSource(const BufferedSource&) = delete;
  BufferedSource& operator=(const BufferedSource&) = delete;

  bool Byte(unsigned& value) {
    if (cur_ == end_ && !Refill()) return false;
    value = *cur_++;
    return true;
  }
  bool Read(unsigned char* destination, size_t n) {
    if (static_cast<size_t>(end_ - cur_) >= n) {
      std::memcpy(destination, cur_, n);
      cur_ += n;
      return true;
    }
    Sync();
    const bool complete = BufferedStreamRead(reader_, destination, static_cast<uint32_t>(n)) == n;
    Load();
    return complete;
  }
  // The unread bytes of the window, and the position to continue from.
  const unsigned char* At() const { return cur_; }
  const unsigned char* End() const { return end_; }
  void SetAt(const unsigned char* at) { cur_ = at; }

 private:
  void Load() {
    const int32_t position = reader_.position < reader_.count ? reader_.position : reader_.count;
    base_ = reader_.window;
    cur_ = base_ + (position > 0 ? position : 0);
    end_ = base_ + (reader_.count > 0 ? reader_.count : 0);
    if (cur_ > end_) cur_ = end_;
    loaded_ = cur_;
  }
  void Sync() {
    if (cur_ != loaded_) reader_.position = static_cast<int32_t>(cur_ - base_);
    loaded_ = cur_;
  }
  bool Refill() {
    Sync();
    const bool more = BufferedStreamFill(reader_);
    Load();
    return more && cur_ != end_;
  }

  BufferedStreamReader& reader_;
  const unsigned char* base_ = nullptr;
  const unsigned char* cur_ = nullptr;
  const unsigned char* end_ = nullptr;
  const unsigned char* loaded_ = nullptr;
};

constexpr size_t kM2MaxOffset = 0x0800;

// Copies a match forward byte by byte where it overlaps what it produces.
inline void CopyMatch(unsigned char* out, size_t op, size_t distance, size_t count) {
  unsigned char* to = out + op;
  const unsigned char* from = to - distance;
  if (distance >= count) {
    CopyBytes(to, from, count);
    return;
  }
  if (distance >= 8) {
    while (count >= 8) {
      std::memcpy(to, from, 8);
      to += 8;
      from += 8;
      count -= 8;
    }
  }
  while (count-- > 0) *to++ = *from++;
}

// Copies n literals to the output, straight from the source's piece when it
// holds them all. Inlined at each of its three uses, which GCC would
// otherwise share as one call.
template <class Source>
[[gnu::always_inline]] inline bool ReadLiterals(Source& source, unsigned char* to, size_t n) {
  const unsigned char* const at = source.At();
  if (static_cast<size_t>(source.End() - at) >= n) {
    CopyBytes(to, at, n);
    source.SetAt(at + n);
    return true;
  }
  return source.Read(to, n);
}

// Reads an extended length: zero bytes add 255 each, the first other byte
// ends it and is added with the base.
template <class Source>
bool ReadLength(Source& source, size_t base, size_t& length) {
  size_t total = 0;
  unsigned b = 0;
  for (;;) {
    if (!source.Byte(b)) return false;
    if (b != 0) break;
    total += 255;
  }
  length = total + base + b;
  return true;
}

// LZO1X decoding as liblzo2 does it, each input byte taken from the source.
// The labels follow the format's own states: a literal run, the first match
// after one, a match, and the 0 to 3 literals a match carries.
template <class Source>
int Decode(Source& source, unsigned char* out, size_t& length) {
  const size_t capacity = length;
  size_t op = 0;
  size_t t = 0;
  size_t distance = 0;
  unsigned b = 0;
  unsigned d0 = 0;
  unsigned d1 = 0;
  // The byte whose low two bits count the literals that follow a match.
  unsigned trailer = 0;
  int result = kLzoOk;

  if (!source.Byte(b)) goto input_overrun;
  if (b > 17) {
    t = b - 17;
    if (t < 4) goto match_next;
    if (capacity - op < t) goto output_overrun;
    if (!ReadLiterals(source, out + op, t)) goto input_overrun;
    op += t;
    goto first_literal_run;
  }
  goto instruction;

  for (;;) {
    if (!source.Byte(b)) goto input_overrun;
  instruction:
    if (b >= 16) goto match;
    // A literal run of 4 or more bytes.
    t = b;
    if (t == 0 && !ReadLength(source, 15, t)) goto input_overrun;
    t += 3;
    if (capacity - op < t) goto output_overrun;
    if (!ReadLiterals(source, out + op, t)) goto input_overrun;
    op += t;

  first_literal_run:
    if (!source.Byte(b)) goto input_overrun;
    if (b >= 16) goto match;
    // Three bytes from beyond the reach of a two-byte match.
    if (!source.Byte(d0)) goto input_overrun;
    distance = 1 + kM2MaxOffset + (b >> 2) + (d0 << 2);
    if (distance > op) goto lookbehind_overrun;
    if (capacity - op < 3) goto output_overrun;
    CopyMatch(out, op, distance, 3);
    op += 3;
    trailer = b;
    goto match_done;

    for (;;) {
    match:
      if (b >= 64) {
        // Two bytes: length 3 to 8, distance up to 2,048.
        if (!source.Byte(d0)) goto input_overrun;
        distance = 1 + ((b >> 2) & 7) + (d0 << 3);
        t = (b >> 5) + 1;
        trailer = b;
      } else if (b >= 32) {
        // Distance up to 16,384.
        t = b & 31;
        if (t == 0 && !ReadLength(source, 31, t)) goto input_overrun;
        if (!source.Byte(d0) || !source.Byte(d1)) goto input_overrun;
        distance = 1 + (d0 >> 2) + (d1 << 6);
        t += 2;
        trailer = d0;
      } else if (b >= 16) {
        // Distance 16,384 to 49,151; distance 0 marks the end of the stream.
        distance = static_cast<size_t>(b & 8) << 11;
        t = b & 7;
        if (t == 0 && !ReadLength(source, 7, t)) goto input_overrun;
        if (!source.Byte(d0) || !source.Byte(d1)) goto input_overrun;
        distance += (d0 >> 2) + (d1 << 6);
        if (distance == 0) goto end_of_stream;
        distance += 0x4000;
        t += 2;
        trailer = d0;
      } else {
        // Two bytes, distance up to 1,024, right after a match's literals.
        if (!source.Byte(d0)) goto input_overrun;
        distance = 1 + (b >> 2) + (d0 << 2);
        t = 2;
        trailer = b;
      }
      if (distance > op) goto lookbehind_overrun;
      if (capacity - op < t) goto output_overrun;
      CopyMatch(out, op, distance, t);
      op += t;

    match_done:
      t = trailer & 3;
      if (t == 0) break;
    match_next:
      if (capacity - op < t) goto output_overrun;
      if (!ReadLiterals(source, out + op, t)) goto input_overrun;
      op += t;
      if (!source.Byte(b)) goto input_overrun;
    }
  }

end_of_stream:
  length = op;
  return result;
input_overrun:
  result = kLzoInputOverrun;
  goto end_of_stream;
output_overrun:
  result = kLzoOutputOverrun;
  goto end_of_stream;
lookbehind_overrun:
  result = kLzoLookbehindOverrun;
  goto end_of_stream;
}

}  // namespace

int Lzo1xDecodeQIStream(QIStream& in, void* destination, size_t& length) {
  StreamPieceCursor source(in);
  return Decode(source, static_cast<unsigned char*>(destination), length);
}

int Lzo1xDecodeStream(BufferedStreamReader& reader, void* destination, size_t& length) {
  BufferedSource source(reader);
  return Decode(source, static_cast<unsigned char*>(destination), length);
}
