#pragma once
// The pose commands one evaluation pass writes: a chain of 1,024-byte pages
// from the allocator, kept for the next pass. Each command starts on a
// 4-byte boundary with a header holding the offset of the next command in
// its page (0: it starts the next page; 1: this is the last) and its kind.

#include <cstddef>
#include <cstdint>

namespace zrn {

class AnimAllocator;
class Animation;

inline constexpr uint32_t kAnimCommandPageBytes = 1024;

enum AnimCommandKind : uint8_t {
  kAnimCommandSample = 0,
  kAnimCommandBlend = 1,
  kAnimCommandNamePose = 2,
  kAnimCommandReferencePose = 3,
};

// The payloads after the 32-bit header.
struct AnimSampleCommand {
  uint32_t header;
  int32_t animation;
  float time;
  float rootDeltaTime;
  uint8_t extra;
};
struct AnimBlendCommand {
  uint32_t header;
  float weight;
  uint8_t extra;
};
struct AnimBufferIdCommand {
  uint32_t header;
  int32_t bufferId;
};

inline constexpr uint32_t kAnimSampleCommandBytes = 20;

// The clip a sample command was written for, as its node found it; kept
// beside the commands, since a command names its animation by id only.
struct AnimSampledClip {
  int32_t animation = -1;
  const Animation* clip = nullptr;
};
inline constexpr uint32_t kAnimBlendCommandBytes = 12;
inline constexpr uint32_t kAnimBufferIdCommandBytes = 8;

class AnimCommandBuffer {
 public:
  explicit AnimCommandBuffer(AnimAllocator& allocator);
  AnimCommandBuffer(const AnimCommandBuffer&) = delete;
  AnimCommandBuffer& operator=(const AnimCommandBuffer&) = delete;
  ~AnimCommandBuffer();

  void Reset();
  // Room for one command whose header the caller writes through
  // SetKind; null for sizes a page cannot take or when no page can be had.
  void* Add(uint32_t size);
  // Add, with the kind in the new command's header.
  void* Add(uint32_t size, AnimCommandKind kind);
  // The bytes asked for since the reset; -1 once taken.
  int64_t TakeTotal();
  bool Empty() const { return last_ == nullptr; }
  uint32_t PageCount() const;

  class Iterator {
   public:
    Iterator(const struct AnimCommandPage* page, const uint8_t* command) : page_(page), command_(command) {}
    const void* Command() const { return command_; }
    AnimCommandKind Kind() const;
    bool Done() const { return command_ == nullptr; }
    void Next();

   private:
    const struct AnimCommandPage* page_;
    const uint8_t* command_;
  };
  Iterator Begin() const;

 private:
  struct AnimCommandPage* NextPage(struct AnimCommandPage* page);

  AnimAllocator* allocator_;
  struct AnimCommandPage* first_ = nullptr;
  struct AnimCommandPage* cursor_ = nullptr;
  uint32_t offset_ = 0;
  uint8_t* last_ = nullptr;
  int64_t total_ = 0;
};

}  // namespace zrn
