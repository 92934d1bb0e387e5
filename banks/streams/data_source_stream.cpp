/*
 * Connects the input stream's piece-by-piece reading to a reference-counted file buffer. Reads,
 * preloads and size queries are passed on to the source, and without one they answer as an empty
 * stream. Attach puts a range of a buffer in place and resets position and error state; SetSource
 * swaps only the source.
 */
#include "banks/streams/data_source_stream.h"

QIStreamDataSource::QIStreamDataSource(const QIStreamDataSource& other) : source_(other.source_) {
  CopyStateFrom(other);
}

QIStreamDataSource::~QIStreamDataSource() = default;

PosQIStreamBuffer QIStreamDataSource::ReadBuffer(PosQIStreamBuffer& current, uint64_t position) {
  if (!source_) {
    // Releases the old piece, so the empty result does not keep its memory alive.
    current.buffer.Free();
    return PosQIStreamBuffer(nullptr, position, 0);
  }
  return source_->ReadBuffer(request_, current, position);
}

bool QIStreamDataSource::PreloadBuffer(RequestableObject* handler,
                                       std::unique_ptr<RequestableObject::RequestContext> context,
                                       int32_t priority, uint64_t position, uint64_t size) {
  // With no source there is nothing to wait for, so the preload counts as done.
  if (!source_) return true;
  return source_->PreloadBuffer(request_, handler, std::move(context), priority, position, size);
}

void QIStreamDataSource::PreRead(uint64_t size) {
  if (!source_) return;
  const uint64_t position = Tell();
  if (!source_->IsRequested(request_, position, size)) source_->PreRead(position, size);
}

uint64_t QIStreamDataSource::ReadDirect(void* destination, uint64_t position, uint64_t count) {
  return source_ ? source_->ReadDirect(destination, position, count) : 0;
}

int QIStreamDataSource::CopyLoaded(std::span<LoadedBytesWanted> wanted) const {
  return source_ ? source_->CopyLoaded(wanted, LoadedBytesWindow{}) : 0;
}

uint64_t QIStreamDataSource::GetDataSize() const {
  return source_ ? source_->GetSize() : 0;
}

std::unique_ptr<QIStream> QIStreamDataSource::Clone() const {
  return std::make_unique<QIStreamDataSource>(*this);
}

void QIStreamDataSource::SetSource(const Ref<IFileBuffer>& buffer) {
  // A zero length makes the held piece cover nothing, so old bytes are not taken for the new
  // source's.
  piece_.length = 0;
  piece_.buffer.Free();
  source_ = buffer;
  request_.Free();
}

void QIStreamDataSource::Attach(const Ref<IFileBuffer>& buffer, uint64_t start, uint64_t size) {
  piece_.length = 0;
  error_ = LSUnknownError;
  piece_.buffer.Free();
  piece_.start = 0;
  offset_ = 0;
  if (!buffer || buffer->IsError()) {
    // The error buffer takes the place of any earlier source, whose data would otherwise stay
    // readable.
    SetSource(new FileBufferError());
    fail_ = true;
    return;
  }
  SetSource(WrapFileBufferRange(buffer, start, size));
  error_ = LSOK;
  fail_ = false;
}

void QIFStream::Open(const char* name, uint64_t start, uint64_t size) {
  // The range was already applied in opening, so the whole buffer is attached; passing a start of
  // 100 again would begin at byte 200.
  Attach(OpenFileBuffer(name, start, size), 0, kRestOfFile);
}
