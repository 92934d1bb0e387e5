#pragma once
// A text kept in memory as a chain of pieces rather than one block: what a
// writer makes in one pass and a reader takes in one pass, front to back (a
// configuration's preprocessed text on its way to the parser). Written, it
// takes its size plus one piece, with no copy when it grows; read, each
// piece is let go once the reader has passed it, so that the text shrinks
// as what is made of it grows.

#include <cstdint>
#include <deque>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"

class QOPieceStream : public QOStream {
 public:
  // Closes the piece written so far and starts the next.
  void Flush(uint64_t capacity) override;
  // Only inside the piece being written; elsewhere the position stays.
  void Seek(uint64_t position) override;

  // The pieces written, in order; the stream is left empty.
  std::deque<PosQIStreamBuffer> TakePieces();

 private:
  std::deque<PosQIStreamBuffer> pieces_;
};

class QIPieceStream : public QIStream {
 public:
  explicit QIPieceStream(std::deque<PosQIStreamBuffer> pieces);

  // The piece holding the position; the pieces before it are let go, and a
  // position before the first piece left gets an empty piece, which ends
  // the data.
  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override;
  bool PreloadBuffer(RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) override {
    return true;
  }
  uint64_t GetDataSize() const override { return size_; }
  // Reads the pieces not let go yet, from the same position.
  std::unique_ptr<QIStream> Clone() const override;

 private:
  std::deque<PosQIStreamBuffer> pieces_;
  uint64_t size_ = 0;
};
