#pragma once
// The raw bytes of open video files, read ahead by the main thread for the
// video decoders. Each open video has a ring of 256 chunks of 4,096 bytes
// that one producer (the main thread, or a decoder decoding inline) fills
// and one consumer (the decoder's thread) empties, without a lock: each
// counter is written by one side only, published with release and read
// with acquire ordering, so a slot's chunk and byte count are visible
// before the counter says they are there.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ref_count.h"

class QIFStreamB;

// One chunk of file data, sized at construction and freed with the chunk.
class VideoDataChunk : public RefCount {
 public:
  static constexpr uint32_t kSize = 4096;
  VideoDataChunk() : bytes_(new uint8_t[kSize]) {}
  uint8_t* Data() { return bytes_.get(); }
  const uint8_t* Data() const { return bytes_.get(); }
  size_t GetMemoryUsed() const override { return kSize; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

// The single-producer single-consumer ring. The counters are unsigned 32-bit
// values that may wrap: only their difference and their low 8 bits are used.
class VideoChunkRing {
 public:
  static constexpr uint32_t kSlots = 256;

  // The start value of both counters (a test starts them near a wrap).
  explicit VideoChunkRing(uint32_t startCounter = 0) : read_(startCounter), write_(startCounter) {}

  // Producer side.
  bool IsFull() const {
    return write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) >= kSlots;
  }
  // Stores the chunk with its byte count in the slot of the write counter
  // (releasing the chunk that slot held), then publishes it. The ring must
  // not be full.
  void Push(Ref<VideoDataChunk> chunk, uint32_t bytes);
  // The chunk the next Push replaces, taken out of its slot for reuse when
  // nothing else holds it; null otherwise. The ring must not be full.
  Ref<VideoDataChunk> TakeSpareChunk();

  // Consumer side: copies the oldest unread chunk's bytes into the
  // destination (at least 4,096 bytes) and returns their count; 0 when the
  // ring holds nothing unread. The chunk stays in its slot until reused.
  uint32_t CopyOldest(void* destination);

  // Either side.
  uint32_t Unread() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }
  uint32_t ReadCounter() const { return read_.load(std::memory_order_acquire); }
  uint32_t WriteCounter() const { return write_.load(std::memory_order_acquire); }

 private:
  struct Slot {
    Ref<VideoDataChunk> chunk;
    uint32_t bytes = 0;
  };
  std::array<Slot, kSlots> slots_{};
  // Written by the consumer only.
  std::atomic<uint32_t> read_;
  // Written by the producer only.
  std::atomic<uint32_t> write_;
};

// What the World asks of the video texture source that owns a buffer.
class VideoBufferOwner : public RefCount {
 public:
  virtual void PauseDecoding(bool paused) = 0;
  virtual void StopDecodingThread() = 0;
};

// One open video: its owner, its input stream and its ring.
class VideoBufferInfo : public RefCount {
 public:
  VideoBufferInfo(const std::string& path, Ref<VideoBufferOwner> owner);
  ~VideoBufferInfo() override;

  bool IsOpen() const { return stream_ != nullptr; }
  VideoBufferOwner* Owner() const { return owner_.Get(); }
  VideoChunkRing& Ring() { return ring_; }

  // Producer: reads chunks until the ring is full or the file ends.
  void ReadAhead();
  // True when there is no stream, or the file has been read to its end and
  // the decoder has taken every chunk. Safe on the consumer's thread.
  bool IsFinished() const;
  // Rewinds the stream to the start of the file; the ring is left as it is.
  void Rewind();

  // What the decoder's thread asks of its held buffer, which only the main
  // thread's video step carries out. Until the asked rewind is done the
  // decoder gets no bytes and the buffer is not finished; the chunks read
  // before it are skipped, not handed out.
  void RequestRewind();
  void RequestClose() { closeRequested_.store(true, std::memory_order_release); }
  bool CloseRequested() const { return closeRequested_.load(std::memory_order_acquire); }
  // Consumer: as the ring's CopyOldest, past any chunk older than the last
  // rewind.
  uint32_t CopyNext(void* destination);
  // Consumer: IsFinished once no rewind is waiting.
  bool IsFinishedForDecoder() const;
  // Main thread: the rewind asked for, if any.
  void ApplyRequestedRewind();

 private:
  bool StreamAtEnd() const;

  std::string path_;
  Ref<VideoBufferOwner> owner_;
  std::unique_ptr<QIFStreamB> stream_;
  VideoChunkRing ring_;
  // Set by the producer once the stream has no more data; the consumer
  // reads it instead of the stream, which only the producer touches.
  std::atomic<bool> streamEnded_{false};
  std::atomic<bool> rewindRequested_{false};
  std::atomic<bool> closeRequested_{false};
  // The write counter when the last asked rewind was done: the chunks
  // before it belong to the file's previous pass.
  std::atomic<uint32_t> rewoundAt_{0};
  // Consumer only: chunks of the previous pass may still be unread.
  bool skipPrevious_ = false;
};

// The World's video buffers: the slots whose indexes are the buffer ids
// handed to the video sources, and the removed buffers kept alive until the
// next video step so that a decoder still copying does not lose its buffer.
// Only the main thread changes the arrays, so the by-index calls belong to
// the main thread too; a decoder's thread holds its buffer (Buffer) and
// copies and asks through it, never through the slots.
class VideoBuffers {
 public:
  VideoBuffers() = default;
  VideoBuffers(const VideoBuffers&) = delete;
  VideoBuffers& operator=(const VideoBuffers&) = delete;
  ~VideoBuffers();

  // The slot of the new buffer when its file opened; -1, and no buffer
  // kept, otherwise.
  int32_t Add(const std::string& path, Ref<VideoBufferOwner> owner);
  void Remove(int32_t index);
  void Read(VideoBufferInfo& buffer);
  // Nothing for an index outside the slots or an empty slot.
  void Read(int32_t index);
  // 0 for an index outside the slots or an empty slot.
  uint32_t Copy(int32_t index, void* destination);
  // Safe on the decoder's thread while the main thread changes the slots.
  static uint32_t Copy(VideoBufferInfo& buffer, void* destination);
  // True too for an index outside the slots or an empty slot: nothing will
  // ever come from it.
  bool IsFinished(int32_t index) const;
  // The index, or -1 for an index outside the slots or an empty slot.
  int32_t Reset(int32_t index);
  void Pause(bool paused);
  // Drops the removed buffers, carries out what the decoders asked of
  // their held buffers (a close empties the slot, a rewind restarts the
  // file), then reads ahead for every buffer.
  void Step();
  // Stops every owner's decoding thread and drops every buffer.
  void Clear();

  size_t SlotCount() const { return slots_.size(); }
  size_t ReleasedCount() const { return released_.size(); }
  VideoBufferInfo* Slot(int32_t index) const;
  // The buffer of the slot for its source to hold; null for a bad index.
  Ref<VideoBufferInfo> Buffer(int32_t index) const { return Ref<VideoBufferInfo>(Slot(index)); }

 private:
  std::vector<Ref<VideoBufferInfo>> slots_;
  std::vector<Ref<VideoBufferInfo>> released_;
};
