#include "core/memory/allocator_section.h"

#include <new>

#include "platform/sync.h"

namespace {

thread_local int tDepth = 0;

// Created on first use and never destroyed: blocks are still freed by the
// static destructors that run after ours.
platform::CriticalSection& Section() {
  alignas(
      platform::CriticalSection) static unsigned char storage[sizeof(platform::CriticalSection)];
  static platform::CriticalSection* const section = new (storage) platform::CriticalSection;
  return *section;
}

}  // namespace

AllocatorSection::AllocatorSection() {
  Section().Enter();
  ++tDepth;
}

AllocatorSection::~AllocatorSection() {
  --tDepth;
  Section().Leave();
}

AllocatorSectionLeft::AllocatorSectionLeft() : depth_(tDepth) {
  for (int level = 0; level < depth_; ++level) Section().Leave();
  tDepth = 0;
}

AllocatorSectionLeft::~AllocatorSectionLeft() {
  for (int level = 0; level < depth_; ++level) Section().Enter();
  tDepth = depth_;
}
