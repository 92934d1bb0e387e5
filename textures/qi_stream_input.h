#pragma once
// The older layer's input stream read through the newer engine's stream
// interface, so that the texture files' readers share one decoder and one
// section walk with the image loaders. Positions are the stream's own; the
// stream's data size, which never changes, is asked once.

#include <algorithm>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "core/zrn/input_stream.h"

class QIStreamInput final : public zrn::CInputStream {
 public:
  explicit QIStreamInput(QIStream& stream) : stream_(stream), size_(stream.GetDataSize()) {}
  bool IsOpen() const override { return true; }
  uint64_t Seek(uint64_t position) override {
    // Inside the current piece the stream's own seek would only move its
    // offset, to the position cut at the data's end.
    const uint64_t at = std::min(position, size_);
    const PosQIStreamBuffer& piece = stream_.CurrentPiece();
    if (at - piece.start <= piece.length) {
      stream_.SetReadOffset(at - piece.start);
    } else {
      stream_.Seek(position);
    }
    return position;
  }
  uint64_t Tell() const override { return stream_.Tell(); }
  void Close() override {}
  uint32_t Read(void* destination, uint64_t count) override {
    const uint64_t available = std::min(count, Remaining());
    if (available == 0) return 0;
    // The whole count, a constant where the call is inlined, copies without
    // a library call.
    if (available == count) return static_cast<uint32_t>(stream_.Read(destination, count));
    return static_cast<uint32_t>(stream_.Read(destination, available));
  }
  uint64_t Remaining() const override {
    const uint64_t at = stream_.Tell();
    return at < size_ ? size_ - at : 0;
  }
  uint64_t Skip(uint64_t count) override {
    const uint64_t step = std::min(count, Remaining());
    stream_.Seek(stream_.Tell() + step);
    return step;
  }

 private:
  QIStream& stream_;
  const uint64_t size_;
};
