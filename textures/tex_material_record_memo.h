#pragma once
// What the material records of one file resolved their texture and surface
// names to, kept while that file is read.
//
// The records of one model name the same few textures and surfaces again
// and again; a name met before is matched by its bytes as the record holds
// them, before any lowering, check or bank look-up, and answers what the
// bank answered the first time. Only names that resolved to something are
// kept, so a name that failed is tried again (and reported again). The memo
// holds references: it lives as long as the reading of one file, on one
// thread.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/ref_count.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

class MaterialRecordMemo {
 public:
  // Null when the bytes were not resolved before.
  const Ref<Texture>* FindTexture(std::string_view bytes) const { return textures_.Find(bytes); }
  // The texture of a name resolved before that the `room` bytes at `at`
  // begin with, ended by a 0 or 0xFF byte (its length through `length`);
  // null when none is.
  const Ref<Texture>* MatchTexture(const char* at, size_t room, size_t* length) const {
    return textures_.Match(at, room, length);
  }
  const Ref<SurfaceInfo>* FindSurface(std::string_view bytes) const {
    return surfaces_.Find(bytes);
  }
  void KeepTexture(std::string_view bytes, const Ref<Texture>& texture) {
    textures_.Keep(bytes, texture);
  }
  void KeepSurface(std::string_view bytes, const Ref<SurfaceInfo>& surface) {
    surfaces_.Keep(bytes, surface);
  }

 private:
  // Names longer than this are rare and resolved each time.
  static constexpr size_t kMaxBytes = 256;
  // A model names a few dozen textures at most; past that the oldest name
  // gives way.
  static constexpr size_t kEntries = 32;

  template <class T>
  class Names {
   public:
    const Ref<T>* Find(std::string_view bytes) const {
      for (size_t i = 0; i < used_; ++i) {
        if (entries_[i].bytes == bytes) return &entries_[i].value;
      }
      return nullptr;
    }
    const Ref<T>* Match(const char* at, size_t room, size_t* length) const {
      for (size_t i = 0; i < used_; ++i) {
        const std::string& bytes = entries_[i].bytes;
        const size_t n = bytes.size();
        if (n >= room || (at[n] != '\0' && at[n] != '\xFF')) continue;
        if (std::memcmp(at, bytes.data(), n) != 0) continue;
        *length = n;
        return &entries_[i].value;
      }
      return nullptr;
    }
    void Keep(std::string_view bytes, const Ref<T>& value) {
      if (!value || bytes.size() > kMaxBytes) return;
      Entry& entry = entries_[next_];
      entry.bytes.assign(bytes);
      entry.value = value;
      next_ = (next_ + 1) % kEntries;
      if (used_ < kEntries) ++used_;
    }

   private:
    struct Entry {
      std::string bytes;
      Ref<T> value;
    };
    std::array<Entry, kEntries> entries_;
    size_t used_ = 0;
    size_t next_ = 0;
  };

  Names<Texture> textures_;
  Names<SurfaceInfo> surfaces_;
};
