#pragma once
// Shader keys and the table that finds one shader per key: a key is a
// shader name (lower-cased and interned, so names compare by pointer), a
// kind and a sorted define list without repeats. The table is open
// addressing over a power-of-two slot count, from 8 slots, doubling when
// half its slots are in use.
//
// The kind takes part in equality but not in the hash, so the kinds of one
// name share a probe sequence.

#include <cstdint>
#include <span>
#include <vector>

#include "core/strings/interned_string.h"
#include "src/render/shader_keys.h"

namespace zrn {

class RenderShader;

class ShaderDef {
 public:
  // Kinds 1 and 3 are vertex shaders, 2 and 4 pixel shaders, any other a
  // compute shader.
  enum class Stage { kVertex, kPixel, kCompute };

  // A null or empty name is no name; defines in any order, repeats taken
  // once, texts interned.
  ShaderDef(const char* name, int32_t kind, std::span<const ShaderKeyDefine> defines);
  // The same key again, its texts shared.
  explicit ShaderDef(const ShaderDef& other)
      : ShaderDef(other.Name(), other.kind_, other.defines_) {}
  ShaderDef& operator=(const ShaderDef&) = delete;

  const char* Name() const { return name_.IsNull() ? nullptr : name_.CStr(); }
  int32_t Kind() const { return kind_; }
  Stage StageOf() const;
  std::span<const ShaderKeyDefine> Defines() const { return defines_; }
  uint32_t Hash() const;
  bool Equals(const ShaderDef& other) const;

 private:
  InternedString name_;
  int32_t kind_;
  // The interned texts the define list points into.
  std::vector<InternedString> texts_;
  std::vector<ShaderKeyDefine> defines_;
};

// A key as a request gives it, before any text is interned: the name
// lower-cased (null for none) and the defines sorted without repeats. It
// finds the shader a ShaderDef of the same request would.
struct ShaderKeyView {
  const char* name;
  int32_t kind;
  std::span<const ShaderKeyDefine> defines;
};

class ShaderTable {
 public:
  RenderShader* Find(const ShaderDef& key) const;
  RenderShader* Find(const ShaderKeyView& key) const;
  // False when an equal key is already there (nothing inserted).
  bool Insert(const ShaderDef& key, RenderShader* shader);
  void Remove(const ShaderDef& key);

  uint32_t Size() const { return static_cast<uint32_t>(slots_.size()); }
  uint32_t Used() const { return used_; }

 private:
  enum class SlotState : uint8_t { kEmpty, kUsed, kDeleted };
  struct Slot {
    SlotState state = SlotState::kEmpty;
    const ShaderDef* key = nullptr;
    RenderShader* shader = nullptr;
  };
  struct Probe {
    uint32_t first;
    uint32_t step;
  };

  Probe ProbeOf(const char* name, std::span<const ShaderKeyDefine> defines) const;
  // The used slot holding the key, or -1.
  template <typename Key>
  int64_t FindSlot(const Key& key) const;
  void Rehash(uint32_t size);

  std::vector<Slot> slots_;
  uint32_t used_ = 0;
  uint32_t deleted_ = 0;
};

}  // namespace zrn
