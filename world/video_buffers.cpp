/*
 * Feeds file data to a decoder through a ring of chunks, with one VideoBufferInfo for each open
 * file, kept in numbered slots by VideoBuffers. Step removes buffers that asked to close, carries
 * out requested rewinds and then reads ahead until the ring is full or the file gives no more. The
 * consumer takes chunks out with CopyNext or Copy. The two sides meet in atomic counters and
 * flags, and each ring allows one producer and one consumer.
 */
#include "world/video_buffers.h"

#include <cstring>
#include <utility>

#include "banks/bank_registry.h"
#include "core/profiler/profiler.h"

// The caller checks IsFull first, as ReadAhead does; a push into a full ring would overwrite an
// unread slot.
void VideoChunkRing::Push(Ref<VideoDataChunk> chunk, uint32_t bytes) {
  const uint32_t write = write_.load(std::memory_order_relaxed);
  // The counter runs on without being reduced, and the mask acts as a modulo only while kSlots is
  // a power of two.
  Slot& slot = slots_[write & (kSlots - 1)];
  slot.chunk = std::move(chunk);
  slot.bytes = bytes;
  // Stored last with release order, so a consumer that sees the new count also sees the chunk and
  // its size.
  write_.store(write + 1, std::memory_order_release);
}

// For the producer only, and only while the ring is not full; otherwise the slot at the write
// position still holds unread data.
Ref<VideoDataChunk> VideoChunkRing::TakeSpareChunk() {
  Slot& slot = slots_[write_.load(std::memory_order_relaxed) & (kSlots - 1)];
  // Only the slot holds it and the consumer has passed it: its bytes may be
  // overwritten instead of allocating a fresh chunk.
  if (slot.chunk == nullptr || slot.chunk->RefCounter() != 1) return nullptr;
  return std::move(slot.chunk);
}

// The destination needs room for a whole chunk of VideoDataChunk::kSize bytes; 0 means that
// nothing was waiting.
uint32_t VideoChunkRing::CopyOldest(void* destination) {
  const uint32_t read = read_.load(std::memory_order_relaxed);
  if (write_.load(std::memory_order_acquire) - read < 1) return 0;
  const Slot& slot = slots_[read & (kSlots - 1)];
  const uint32_t bytes = slot.bytes;
  if (bytes > 0) std::memcpy(destination, slot.chunk->Data(), bytes);
  // Advanced only after the copy, because from here on the producer may reuse the slot and its
  // bytes.
  read_.store(read + 1, std::memory_order_release);
  return bytes;
}

VideoBufferInfo::VideoBufferInfo(const std::string& path, Ref<VideoBufferOwner> owner)
    : path_(path), owner_(std::move(owner)) {
  auto stream = std::make_unique<QIFStreamB>();
  stream->AutoOpen(path_.c_str());
  if (stream->IsFail()) {
    // The stream stays null after a failed open, which makes the buffer count as finished and
    // ReadAhead do nothing.
    streamEnded_.store(true, std::memory_order_release);
    return;
  }
  stream_ = std::move(stream);
  if (StreamAtEnd()) streamEnded_.store(true, std::memory_order_release);
}

VideoBufferInfo::~VideoBufferInfo() = default;

bool VideoBufferInfo::StreamAtEnd() const {
  return stream_->IsEof() || stream_->IsFail() || stream_->Tell() >= stream_->GetDataSize();
}

void VideoBufferInfo::ReadAhead() {
  if (stream_ == nullptr) return;
  while (!ring_.IsFull() && !StreamAtEnd()) {
    Ref<VideoDataChunk> chunk = ring_.TakeSpareChunk();
    if (chunk == nullptr) chunk = new VideoDataChunk();
    const uint64_t bytes = stream_->Read(chunk->Data(), VideoDataChunk::kSize);
    // A read that found nothing leaves no empty chunk for the decoder.
    if (bytes == 0) break;
    ring_.Push(std::move(chunk), static_cast<uint32_t>(bytes));
  }
  if (StreamAtEnd()) streamEnded_.store(true, std::memory_order_release);
}

bool VideoBufferInfo::IsFinished() const {
  if (stream_ == nullptr) return true;
  // The flag is tested before the ring. It is set after the last push, so a reader that sees it
  // also counts the final chunks and does not stop early.
  return streamEnded_.load(std::memory_order_acquire) && ring_.Unread() == 0;
}

void VideoBufferInfo::Rewind() {
  if (stream_ == nullptr) return;
  // A fresh stream on the file: its source restarts from the first byte and
  // nothing buffered or the end-of-file state of the old one carries over.
  auto stream = std::make_unique<QIFStreamB>();
  stream->AutoOpen(path_.c_str());
  stream_ = std::move(stream);
  streamEnded_.store(StreamAtEnd(), std::memory_order_release);
}

// Leaves the stream alone, as ReadAhead may be using it; ApplyRequestedRewind does the work in the
// next Step.
void VideoBufferInfo::RequestRewind() {
  skipPrevious_ = true;
  rewindRequested_.store(true, std::memory_order_release);
}

uint32_t VideoBufferInfo::CopyNext(void* destination) {
  // The 0 here means wait, not the end: IsFinishedForDecoder answers false while the request is
  // pending.
  if (rewindRequested_.load(std::memory_order_acquire)) return 0;
  if (skipPrevious_) {
    // With the mark at 12 and the read counter at 9, chunks 9 to 11 are copied and discarded, and
    // 12 starts the new pass. The signed difference still works when the counters wrap past 32
    // bits.
    const uint32_t from = rewoundAt_.load(std::memory_order_acquire);
    while (static_cast<int32_t>(from - ring_.ReadCounter()) > 0) ring_.CopyOldest(destination);
    skipPrevious_ = false;
  }
  return ring_.CopyOldest(destination);
}

bool VideoBufferInfo::IsFinishedForDecoder() const {
  if (rewindRequested_.load(std::memory_order_acquire)) return false;
  // Chunks of the previous pass still unread keep it unfinished; the next
  // copy skips them.
  return IsFinished();
}

void VideoBufferInfo::ApplyRequestedRewind() {
  if (!rewindRequested_.load(std::memory_order_acquire)) return;
  Rewind();
  // The mark is stored before the request is cleared, so a consumer that sees the request gone
  // also sees the new mark. Chunks of the new pass are pushed later and count from it.
  rewoundAt_.store(ring_.WriteCounter(), std::memory_order_release);
  rewindRequested_.store(false, std::memory_order_release);
}

VideoBuffers::~VideoBuffers() = default;

VideoBufferInfo* VideoBuffers::Slot(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(index)].Get();
}

int32_t VideoBuffers::Add(const std::string& path, Ref<VideoBufferOwner> owner) {
  Ref<VideoBufferInfo> buffer(new VideoBufferInfo(path, std::move(owner)));
  // A file that does not open takes no slot: nobody could ever remove it,
  // and each name tried again would leave one more behind.
  if (!buffer->IsOpen()) return -1;
  // Freed slots are reused and the others never move, so an index stays valid until Remove and may
  // then name another file.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] == nullptr) {
      slots_[i] = std::move(buffer);
      return static_cast<int32_t>(i);
    }
  }
  slots_.push_back(std::move(buffer));
  return static_cast<int32_t>(slots_.size() - 1);
}

void VideoBuffers::Remove(int32_t index) {
  if (Slot(index) == nullptr) return;
  Ref<VideoBufferInfo>& slot = slots_[static_cast<size_t>(index)];
  // Parked instead of released at once, so a pointer to the buffer outlives the removal until the
  // next Step or Clear.
  released_.push_back(std::move(slot));
  slot = nullptr;
}

void VideoBuffers::Read(VideoBufferInfo& buffer) {
  const ProfilerScope scope("rvBuf", "World::ReadVideoBuffer");
  buffer.ReadAhead();
}

void VideoBuffers::Read(int32_t index) {
  if (VideoBufferInfo* const buffer = Slot(index)) Read(*buffer);
}

uint32_t VideoBuffers::Copy(int32_t index, void* destination) {
  VideoBufferInfo* const buffer = Slot(index);
  return buffer != nullptr ? Copy(*buffer, destination) : 0;
}

uint32_t VideoBuffers::Copy(VideoBufferInfo& buffer, void* destination) {
  const ProfilerScope scope("cbOgg", "World::CopyVideoBuffer");
  return buffer.Ring().CopyOldest(destination);
}

bool VideoBuffers::IsFinished(int32_t index) const {
  const VideoBufferInfo* const buffer = Slot(index);
  return buffer == nullptr || buffer->IsFinished();
}

int32_t VideoBuffers::Reset(int32_t index) {
  VideoBufferInfo* const buffer = Slot(index);
  if (buffer == nullptr) return -1;
  buffer->Rewind();
  return index;
}

void VideoBuffers::Pause(bool paused) {
  const ProfilerScope scope("PauseVideoBuffers", "World::PauseVideoBuffers");
  for (const Ref<VideoBufferInfo>& buffer : slots_) {
    if (buffer != nullptr && buffer->Owner() != nullptr) buffer->Owner()->PauseDecoding(paused);
  }
}

void VideoBuffers::Step() {
  // Emptied before the removals below, which gives a buffer closed in this step one more step to
  // live.
  released_.clear();
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] != nullptr && slots_[i]->CloseRequested()) Remove(static_cast<int32_t>(i));
  }
  for (const Ref<VideoBufferInfo>& buffer : slots_) {
    if (buffer == nullptr) continue;
    buffer->ApplyRequestedRewind();
    Read(*buffer);
  }
}

void VideoBuffers::Clear() {
  for (const Ref<VideoBufferInfo>& buffer : slots_) {
    // Every owner is told to stop before the first slot is released.
    if (buffer != nullptr && buffer->Owner() != nullptr) buffer->Owner()->StopDecodingThread();
  }
  slots_.clear();
  released_.clear();
}
