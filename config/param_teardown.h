#pragma once
// What one walk that takes a whole tree apart as its file goes needs at every
// member (ParamClass::DestroyMembersReleasingLinks, ParamEntry::TearDown):
// the file that array items held elsewhere must forget, and the arena's
// plain members told apart by their address alone. Members lie in runs of
// the same block, so the arena is asked once per block in a row rather than
// once per member.

#include <cstdint>

#include "config/param_arena.h"

class ParamTeardown {
 public:
  ParamTeardown(const ParamArena* arena, const ParamFile& file) : arena_(arena), file_(file) {}
  ParamTeardown(const ParamTeardown&) = delete;
  ParamTeardown& operator=(const ParamTeardown&) = delete;

  const ParamFile& File() const { return file_; }

  // ParamArena::IsPlainMember: the member needs no teardown of its own.
  bool IsPlain(const ParamEntry* member) {
    if (arena_ == nullptr) return false;
    const uintptr_t block = ParamArena::BlockOf(member);
    if (block == plainBlock_) return true;
    if (block == otherBlock_) return false;
    const bool plain = arena_->IsPlainMember(member);
    (plain ? plainBlock_ : otherBlock_) = block;
    return plain;
  }

 private:
  const ParamArena* const arena_;
  const ParamFile& file_;
  // The last block found to hold plain members, and the last found not to;
  // no member lies in block 0.
  uintptr_t plainBlock_ = 0;
  uintptr_t otherBlock_ = 0;
};
