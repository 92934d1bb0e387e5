#pragma once
// An input stream that serves its bytes in pieces of a fixed size, so that
// readers cross piece boundaries the way they do over file pages.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"

namespace vorn::test {

class PiecedStream : public QIStream {
 public:
  PiecedStream(std::string bytes, uint64_t pieceSize)
      : bytes_(std::move(bytes)), pieceSize_(pieceSize) {}

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    current.buffer.Free();
    ++refills;
    const uint64_t start = position / pieceSize_ * pieceSize_;
    if (start >= bytes_.size()) return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
    const uint64_t n = std::min<uint64_t>(pieceSize_, bytes_.size() - start);
    Ref<QIStreamBuffer> buffer = new QIStreamBuffer(n);
    std::memcpy(buffer->GetWritableData(), bytes_.data() + start, n);
    return PosQIStreamBuffer(std::move(buffer), start, n);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>,
                     int32_t, uint64_t, uint64_t) override {
    return true;
  }
  uint64_t GetDataSize() const override { return bytes_.size(); }
  std::unique_ptr<QIStream> Clone() const override {
    auto clone = std::make_unique<PiecedStream>(bytes_, pieceSize_);
    clone->CopyStateFrom(*this);
    return clone;
  }

  // How many times a reader asked for a piece.
  int refills = 0;

 private:
  std::string bytes_;
  uint64_t pieceSize_;
};

}  // namespace vorn::test
