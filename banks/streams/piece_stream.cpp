/*
 * Passes a text from writer to reader as a queue of shared buffers. Flush and TakePieces put
 * filled buffers into the queue with their stream positions, and ReadBuffer takes them out at the
 * front, so reading cannot go back to a piece already released.
 */
#include "banks/streams/piece_stream.h"

#include <utility>

#include "core/diagnostics.h"

namespace {

constexpr uint64_t kPieceSize = 65536;

}  // namespace

// QOPieceStream

void QOPieceStream::Flush(uint64_t) {
  // A write larger than a piece fills the fresh piece and asks again.
  if (used_ == 0) return;
  pieces_.emplace_back(buffer_, bufferStart_, used_);
  bufferStart_ += used_;
  // The stored piece shares the old buffer, so writing on needs a new one.
  buffer_ = new QIStreamBuffer(kPieceSize);
  position_ = 0;
  used_ = 0;
}

void QOPieceStream::Seek(uint64_t position) {
  if (bufferStart_ <= position && position <= bufferStart_ + used_) {
    position_ = position - bufferStart_;
    return;
  }
  ErrF("QOPieceStream: cannot seek to %llu outside the piece being written",
       static_cast<unsigned long long>(position));
}

std::deque<PosQIStreamBuffer> QOPieceStream::TakePieces() {
  if (used_ > 0) pieces_.emplace_back(buffer_, bufferStart_, used_);
  buffer_ = new QIStreamBuffer(4096);
  position_ = 0;
  used_ = 0;
  bufferStart_ = 0;
  total_ = 0;
  return std::exchange(pieces_, {});
}

// QIPieceStream

QIPieceStream::QIPieceStream(std::deque<PosQIStreamBuffer> pieces) : pieces_(std::move(pieces)) {
  if (!pieces_.empty()) size_ = pieces_.back().start + pieces_.back().length;
  piece_ = PosQIStreamBuffer(new QIStreamBuffer(), 0, 0);
}

PosQIStreamBuffer QIPieceStream::ReadBuffer(PosQIStreamBuffer& current, uint64_t position) {
  current.buffer.Free();
  // A piece's end is exclusive: one covering 0 to 65535 is dropped when position 65536 is asked
  // for.
  while (!pieces_.empty() && pieces_.front().start + pieces_.front().length <= position) {
    pieces_.pop_front();
  }
  if (pieces_.empty() || position < pieces_.front().start) {
    return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
  }
  // The reader holds the piece now: it goes when the reader moves on.
  PosQIStreamBuffer piece = std::move(pieces_.front());
  pieces_.pop_front();
  return piece;
}

std::unique_ptr<QIStream> QIPieceStream::Clone() const {
  std::deque<PosQIStreamBuffer> rest = pieces_;
  // ReadBuffer took the current piece out of the queue, so the clone needs it back in front.
  if (piece_.length > 0) rest.push_front(piece_);
  auto clone = std::make_unique<QIPieceStream>(std::move(rest));
  // The constructor derives the size from the last piece and would leave 0 if none remained.
  clone->size_ = size_;
  clone->SetReadOffset(0);
  clone->Seek(Tell());
  return clone;
}
