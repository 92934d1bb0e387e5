#include "banks/streams/preprocessed_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/diagnostics.h"

QIPreprocessedStream::QIPreprocessedStream(std::unique_ptr<QIStream> inner)
    : inner_(std::move(inner)) {
  if (inner_) innerPiece_ = inner_->CurrentPiece();
}

PosQIStreamBuffer QIPreprocessedStream::ReadBuffer(PosQIStreamBuffer& current, uint64_t position) {
  // The line feed the current piece ends with is counted below: lines still
  // uncounted are not extended over it.
  uncounted_.open = false;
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
  const void* const lineFeed =
      std::memchr(data + from, '\n', static_cast<size_t>(innerPiece_.length - from));
  if (lineFeed != nullptr) {
    lineEndPending_ = true;
    const uint64_t length = static_cast<uint64_t>(static_cast<const char*>(lineFeed) - data) + 1;
    return PosQIStreamBuffer(innerPiece_.buffer, innerPiece_.start, length);
  }
  return innerPiece_;
}

namespace {

// The line feeds in [from, to), eight bytes a step: a reader that consumes a
// whole piece at once has them counted in one pass.
uint64_t CountLineFeeds(const char* from, const char* to) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  uint64_t count = 0;
  while (to - from >= 8) {
    // Byte sums of up to 255 steps, added up before they can overflow.
    uint64_t sums = 0;
    for (int step = 0; step < 255 && to - from >= 8; ++step, from += 8) {
      uint64_t word;
      std::memcpy(&word, from, 8);
      const uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Au;
      // The high bit of each byte that was a line feed (no carries across).
      const uint64_t found = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
      sums += found >> 7;
    }
    // Pairs of bytes into 16-bit lanes, whose sum the multiply gathers in
    // the top lane.
    const uint64_t pairs = (sums & 0x00FF00FF00FF00FFu) + ((sums >> 8) & 0x00FF00FF00FF00FFu);
    count += pairs * 0x0001000100010001u >> 48;
  }
  for (; from < to; ++from) count += *from == '\n' ? 1u : 0u;
  return count;
}

}  // namespace

void QIPreprocessedStream::AddLines(uint64_t n) const {
  line_ = static_cast<int32_t>(static_cast<uint32_t>(line_) + static_cast<uint32_t>(n));
}

void QIPreprocessedStream::CountConsumedLines() const {
  const char* const data = uncounted_.buffer ? uncounted_.buffer->GetData() : nullptr;
  if (data != nullptr && uncounted_.end > uncounted_.start) {
    AddLines(CountLineFeeds(data + (uncounted_.start - uncounted_.bufferStart),
                            data + (uncounted_.end - uncounted_.bufferStart)));
  }
  uncounted_ = UncountedLines();
}

bool QIPreprocessedStream::CutsInnerPiece() const {
  if (!inner_ || innerPiece_.Data() == nullptr) return false;
  if (piece_.buffer.Get() == innerPiece_.buffer.Get()) return piece_.start == innerPiece_.start;
  // Nothing read yet: the first refill cuts the inner piece at position 0.
  return piece_.buffer.Get() == nullptr && piece_.start == 0 && piece_.length == 0 &&
         offset_ == 0 && innerPiece_.start == 0;
}

QIStream::ScanWindow QIPreprocessedStream::GetScanWindow() const {
  if (!CutsInnerPiece()) return QIStream::GetScanWindow();
  const uint64_t position = Tell();
  const uint64_t innerEnd = innerPiece_.start + innerPiece_.length;
  if (position >= innerEnd) return QIStream::GetScanWindow();
  const char* const data = innerPiece_.Data();
  return ScanWindow{data, data + (position - innerPiece_.start), data + innerPiece_.length};
}

void QIPreprocessedStream::Consume(uint64_t n) {
  const uint64_t pieceEnd = piece_.start + piece_.length;
  if (Tell() + n <= pieceEnd || !CutsInnerPiece()) {
    offset_ += n;
    return;
  }
  const char* const data = innerPiece_.Data();
  const uint64_t innerStart = innerPiece_.start;
  const uint64_t innerEnd = innerStart + innerPiece_.length;
  const uint64_t target = std::min(Tell() + n, innerEnd);
  // Reading byte by byte would have asked for a piece at the end of every
  // line, each time counting the line just finished. Here they are counted
  // only when the line is asked for: a line marker that comes first makes
  // counting them unnecessary.
  const uint64_t lastRead = target - 1;
  if (uncounted_.open && piece_.buffer.Get() == uncounted_.buffer.Get() &&
      pieceEnd == uncounted_.pieceEnd) {
    // Still uncounted since the last call, with no piece asked for since:
    // the line feed that ends the current piece lies between, and is
    // counted with the rest.
    uncounted_.end = lastRead;
  } else {
    CountConsumedLines();
    if (lineEndPending_) AddLines(1);
    uncounted_.buffer = innerPiece_.buffer;
    uncounted_.bufferStart = innerStart;
    uncounted_.start = pieceEnd;
    uncounted_.end = lastRead;
    uncounted_.open = true;
  }
  // The piece that holds the last byte read: up to its line feed.
  const void* const lineFeed = std::memchr(data + (lastRead - innerStart), '\n',
                                           static_cast<size_t>(innerEnd - lastRead));
  lineEndPending_ = lineFeed != nullptr;
  const uint64_t length = lineFeed != nullptr
                              ? static_cast<uint64_t>(static_cast<const char*>(lineFeed) - data) + 1
                              : innerPiece_.length;
  piece_ = PosQIStreamBuffer(innerPiece_.buffer, innerStart, length);
  offset_ = target - innerStart;
  uncounted_.pieceEnd = innerStart + length;
}

bool QIPreprocessedStream::PreloadBuffer(RequestableObject* handler,
                                         std::unique_ptr<RequestableObject::RequestContext> context,
                                         int32_t priority, uint64_t position, uint64_t size) {
  if (!inner_) return true;
  return inner_->PreloadBuffer(handler, std::move(context), priority, position, size);
}

uint64_t QIPreprocessedStream::GetDataSize() const {
  return inner_ ? inner_->GetDataSize() : 0;
}

std::unique_ptr<QIStream> QIPreprocessedStream::Clone() const {
  ErrF("Not tested");
  CountConsumedLines();
  auto clone = std::make_unique<QIPreprocessedStream>(inner_ ? inner_->Clone() : nullptr);
  clone->CopyStateFrom(*this);
  clone->innerPiece_ = innerPiece_;
  clone->fileName_ = fileName_;
  clone->line_ = line_;
  clone->lineEndPending_ = lineEndPending_;
  return clone;
}

void QIPreprocessedStream::GetLineInfo(RString& fileName, int32_t& line) const {
  CountConsumedLines();
  fileName = fileName_;
  line = line_;
}

void QIPreprocessedStream::SetLineInfo(RString fileName, int32_t line) {
  // The lines consumed before no longer matter.
  uncounted_ = UncountedLines();
  fileName_ = std::move(fileName);
  line_ = line;
}
