#pragma once
// An input stream's current piece as a local cursor, for decoders that take
// their input byte by byte: the hot loop reads through a pointer of its own,
// which no store of the loop (into an output buffer, say) can alias, and
// goes back to the stream only at the end of a piece. The read position is
// handed back to the stream before every refill and when the cursor goes.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "banks/streams/input_stream.h"

class StreamPieceCursor {
 public:
  explicit StreamPieceCursor(QIStream& in) : in_(in) { Load(); }
  ~StreamPieceCursor() { Sync(); }
  StreamPieceCursor(const StreamPieceCursor&) = delete;
  StreamPieceCursor& operator=(const StreamPieceCursor&) = delete;

  // The next byte as 0 to 255, or -1 at the end of data.
  int Get() {
    if (at_ != end_) return *at_++;
    Sync();
    const int c = in_.Get();
    Load();
    return c;
  }
  // The next byte; false at the end of data.
  bool Byte(unsigned& value) {
    const int c = Get();
    if (c < 0) return false;
    value = static_cast<unsigned>(c);
    return true;
  }
  // Copies n bytes; false when the data ends first.
  bool Read(unsigned char* destination, size_t n) {
    if (static_cast<size_t>(end_ - at_) >= n) {
      std::memcpy(destination, at_, n);
      at_ += n;
      return true;
    }
    Sync();
    const uint64_t got = in_.Read(destination, n);
    Load();
    return got == n;
  }
  // For loops that keep the position in locals of their own: the unread
  // bytes of the piece, and the position to continue from.
  const unsigned char* At() const { return at_; }
  const unsigned char* End() const { return end_; }
  void SetAt(const unsigned char* at) { at_ = at; }

  // Hands the read position back to the stream.
  void Sync() {
    if (at_ != loaded_) in_.SetReadOffset(static_cast<uint64_t>(at_ - base_));
    loaded_ = at_;
  }

 private:
  void Load() {
    const PosQIStreamBuffer& piece = in_.CurrentPiece();
    base_ = reinterpret_cast<const unsigned char*>(piece.Data());
    if (base_ == nullptr) {
      at_ = end_ = loaded_ = nullptr;
      return;
    }
    // A position past the piece reads nothing here and stays the stream's.
    at_ = loaded_ = base_ + std::min(in_.ReadOffset(), piece.length);
    end_ = base_ + piece.length;
  }

  QIStream& in_;
  const unsigned char* base_ = nullptr;
  const unsigned char* at_ = nullptr;
  const unsigned char* end_ = nullptr;
  const unsigned char* loaded_ = nullptr;
};
