/*
 * Appends commands to a chain of pages and walks them back in order. Add places a command after
 * the last one, points the previous header at it and marks the new one as last, so the chain can
 * be read after each call. Reset rewinds to the first page without freeing, and later commands
 * overwrite the same pages. Pointers from Add are therefore good only until the buffer is reset or
 * destroyed.
 */
#include "animation/authored/anim_command_buffer.h"

#include <cstring>
#include <new>

#include "animation/anim_allocator.h"

namespace zrn {

struct AnimCommandPage {
  AnimCommandPage* next = nullptr;
  alignas(8) uint8_t bytes[kAnimCommandPageBytes];
};

namespace {

// The low 24 bits are the link, the top 8 the kind. A link within a page is a multiple of 4 and
// never 0, since offset 0 holds the page's first command, so 0 and 1 are free to serve as marks.
constexpr uint32_t kCommandLinkMask = 0xFFFFFFu;
constexpr uint32_t kCommandLinkNextPage = 0;
constexpr uint32_t kCommandLinkLast = 1;

uint32_t ReadCommandHeader(const uint8_t* command) {
  uint32_t header = 0;
  std::memcpy(&header, command, sizeof(header));
  return header;
}

void WriteCommandHeader(uint8_t* command, uint32_t header) { std::memcpy(command, &header, sizeof(header)); }

void SetCommandLink(uint8_t* command, uint32_t link) {
  WriteCommandHeader(command, (ReadCommandHeader(command) & ~kCommandLinkMask) | link);
}

// The commands' own sizes are cleared with a few fixed stores: a clear of a
// size known only at run time is a string store, whose start-up costs more
// than the whole command.
void ClearCommand(uint8_t* command, uint32_t aligned) {
  switch (aligned) {
    case kAnimBufferIdCommandBytes:
      std::memset(command, 0, kAnimBufferIdCommandBytes);
      break;
    case kAnimBlendCommandBytes:
      std::memset(command, 0, kAnimBlendCommandBytes);
      break;
    case kAnimSampleCommandBytes:
      std::memset(command, 0, kAnimSampleCommandBytes);
      break;
    default:
      std::memset(command, 0, aligned);
      break;
  }
}

AnimCommandPage* MakeCommandPage(AnimAllocator& allocator) {
  void* const memory = allocator.Allocate(sizeof(AnimCommandPage), alignof(AnimCommandPage));
  return memory != nullptr ? new (memory) AnimCommandPage() : nullptr;
}

}  // namespace

AnimCommandBuffer::AnimCommandBuffer(AnimAllocator& allocator) : allocator_(&allocator) {
  first_ = MakeCommandPage(allocator);
  cursor_ = first_;
}

AnimCommandBuffer::~AnimCommandBuffer() {
  AnimCommandPage* page = first_;
  while (page != nullptr) {
    AnimCommandPage* const next = page->next;
    page->~AnimCommandPage();
    allocator_->Free(page);
    page = next;
  }
}

void AnimCommandBuffer::Reset() {
  cursor_ = first_;
  offset_ = 0;
  last_ = nullptr;
  total_ = 0;
}

AnimCommandPage* AnimCommandBuffer::NextPage(AnimCommandPage* page) {
  // A page left from an earlier pass is reused before a new one is allocated.
  if (page->next == nullptr) page->next = MakeCommandPage(*allocator_);
  return page->next;
}

void* AnimCommandBuffer::Add(uint32_t size) {
  if (size < sizeof(uint32_t) || size > kAnimCommandPageBytes || cursor_ == nullptr) return nullptr;
  const uint32_t aligned = (size + 3u) & ~3u;
  AnimCommandPage* page = cursor_;
  uint32_t offset = offset_;
  // At offset 1016 an 8-byte command still fits exactly, while a 12-byte one moves to the next
  // page and leaves the tail unused.
  if (offset + aligned > kAnimCommandPageBytes) {
    page = NextPage(page);
    // Nothing has changed yet, so the buffer still ends at last_ when no page can be had.
    if (page == nullptr) return nullptr;
    offset = 0;
  }
  uint8_t* const command = page->bytes + offset;
  // Must run before cursor_ moves, since the comparison tells whether the command went to another
  // page.
  if (last_ != nullptr) SetCommandLink(last_, page == cursor_ ? offset : kCommandLinkNextPage);
  ClearCommand(command, aligned);
  WriteCommandHeader(command, kCommandLinkLast);
  cursor_ = page;
  offset_ = offset + aligned;
  last_ = command;
  // Counts the size asked for, without padding; once taken, the total stays -1 until Reset.
  if (total_ >= 0) total_ += size;
  return command;
}

void* AnimCommandBuffer::Add(uint32_t size, AnimCommandKind kind) {
  void* const command = Add(size);
  if (command != nullptr) {
    auto* const bytes = static_cast<uint8_t*>(command);
    // Kind 2 on a fresh command gives 0x02000001; when the next command lands at offset 8, only
    // the link changes, giving 0x02000008.
    WriteCommandHeader(bytes, (ReadCommandHeader(bytes) & kCommandLinkMask) | (uint32_t{kind} << 24));
  }
  return command;
}

int64_t AnimCommandBuffer::TakeTotal() {
  const int64_t total = total_;
  total_ = -1;
  return total;
}

uint32_t AnimCommandBuffer::PageCount() const {
  uint32_t count = 0;
  for (const AnimCommandPage* page = first_; page != nullptr; page = page->next) ++count;
  return count;
}

AnimCommandBuffer::Iterator AnimCommandBuffer::Begin() const {
  // last_ decides, because after Reset the first page still holds old bytes. It also covers a
  // missing first page, as Add then never sets last_.
  return {first_, last_ != nullptr ? first_->bytes : nullptr};
}

AnimCommandKind AnimCommandBuffer::Iterator::Kind() const {
  return static_cast<AnimCommandKind>(ReadCommandHeader(command_) >> 24);
}

// Call only while Done is false, as the current header is read first.
void AnimCommandBuffer::Iterator::Next() {
  const uint32_t link = ReadCommandHeader(command_) & kCommandLinkMask;
  if (link == kCommandLinkLast) {
    command_ = nullptr;
  } else if (link == kCommandLinkNextPage) {
    page_ = page_->next;
    command_ = page_ != nullptr ? page_->bytes : nullptr;
  } else {
    command_ = page_->bytes + link;
  }
}

}  // namespace zrn
