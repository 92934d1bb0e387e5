#include "banks/streams/preprocessed_stream.h"

#include <cstring>
#include <utility>

#include "core/diagnostics.h"

QIPreprocessedStream::QIPreprocessedStream(std::unique_ptr<QIStream> inner) : inner_(std::move(inner)) {
  if (inner_) innerPiece_ = inner_->CurrentPiece();
}

PosQIStreamBuffer QIPreprocessedStream::ReadBuffer(PosQIStreamBuffer& current, uint64_t position) {
  if (!inner_ || position != current.start + current.length) {
    return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
  }
  if (lineEndPending_) {
    ++line_;
    lineEndPending_ = false;
  }
  uint64_t innerEnd = innerPiece_.start + innerPiece_.length;
  if (position >= innerEnd) {
    innerPiece_ = inner_->ReadBuffer(innerPiece_, position);
    innerEnd = innerPiece_.start + innerPiece_.length;
  }
  // A position before the inner piece (a seek back over an earlier piece)
  // cannot be served any more.
  if (position < innerPiece_.start || position >= innerEnd) {
    return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
  }
  const uint64_t from = position - innerPiece_.start;
  const char* const data = innerPiece_.Data();
  const void* const lineFeed = std::memchr(data + from, '\n', static_cast<size_t>(innerPiece_.length - from));
  if (lineFeed != nullptr) {
    lineEndPending_ = true;
    const uint64_t length = static_cast<uint64_t>(static_cast<const char*>(lineFeed) - data) + 1;
    return PosQIStreamBuffer(innerPiece_.buffer, innerPiece_.start, length);
  }
  return innerPiece_;
}

bool QIPreprocessedStream::PreloadBuffer(RequestableObject* handler,
                                         std::unique_ptr<RequestableObject::RequestContext> context,
                                         int32_t priority, uint64_t position, uint64_t size) {
  if (!inner_) return true;
  return inner_->PreloadBuffer(handler, std::move(context), priority, position, size);
}

uint64_t QIPreprocessedStream::GetDataSize() const { return inner_ ? inner_->GetDataSize() : 0; }

std::unique_ptr<QIStream> QIPreprocessedStream::Clone() const {
  ErrF("Not tested");
  auto clone = std::make_unique<QIPreprocessedStream>(inner_ ? inner_->Clone() : nullptr);
  clone->CopyStateFrom(*this);
  clone->innerPiece_ = innerPiece_;
  clone->fileName_ = fileName_;
  clone->line_ = line_;
  clone->lineEndPending_ = lineEndPending_;
  return clone;
}

void QIPreprocessedStream::GetLineInfo(RString& fileName, int32_t& line) const {
  fileName = fileName_;
  line = line_;
}

void QIPreprocessedStream::SetLineInfo(RString fileName, int32_t line) {
  fileName_ = std::move(fileName);
  line_ = line;
}
