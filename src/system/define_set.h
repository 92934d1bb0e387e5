#pragma once
// Shader define sets: sorted (name, value) pairs built from texts of the
// form NAME=VALUE or NAME, whose hash is the key of a compiled shader
// variant. Names and values are interned in a static buffer (the engine's),
// so equal texts share one address.

#include <cstdint>
#include <vector>

namespace zrn {

class StaticBuffer;
class IStaticBuffer;

struct DefineEntry {
  const char* name = nullptr;
  // Null for a define without a value.
  const char* value = nullptr;
};

class DefineSet {
 public:
  struct Position {
    bool found;
    uint32_t index;  // the equal entry, or where the entry would go
  };

  explicit DefineSet(IStaticBuffer& buffer) : buffer_(buffer) {}

  // Takes a null-terminated array of texts. Equal entries are skipped, the
  // others inserted at their sorted place. False when a text could not be
  // interned (the buffer is full); the texts before it are in.
  bool AddDefines(const char* const* texts);
  Position Find(const DefineEntry& entry) const;
  // The sum over the entries of hash(name) + hash(value); 0 when empty.
  uint32_t Hash() const;

  const std::vector<DefineEntry>& Entries() const { return entries_; }

 private:
  IStaticBuffer& buffer_;
  std::vector<DefineEntry> entries_;
};

// Order by name, then value, as byte strings; a null text first.
int CompareDefineEntries(const DefineEntry& a, const DefineEntry& b);

}  // namespace zrn
