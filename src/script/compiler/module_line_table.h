#pragma once
// The line table and code statistics of a compiled module: one range per
// function whose code lies in the module's pool, with the source file and
// line of each statement's first instruction.

#include <cstdint>

#include "src/script/vm/script_context.h"

namespace zrn {

class ModuleLineTable final : public ScriptDebugInfo {
 public:
  struct Entry {
    uint32_t codeOffset;
    uint16_t line;
    uint16_t fileIndex;
  };
  // One function's code and entries; everything lives in the module's pool.
  struct Range {
    const uint8_t* code = nullptr;
    uint32_t size = 0;
    const Entry* entries = nullptr;
    uint32_t count = 0;
    const char* const* files = nullptr;
    uint32_t fileCount = 0;
    Range* next = nullptr;
  };

  // The module's table, made in its pool on first use; null when the pool
  // is full or the module carries another kind of debug information.
  static ModuleLineTable* Of(ScriptModule& module, bool create);
  static const ModuleLineTable* Find(const ScriptModule& module);

  bool Position(const void* instruction, const char*& file, int32_t& line) const override;
  void Add(Range* range);
  const Range* First() const { return first_; }

  // The module's code statistics.
  uint32_t codeBytes = 0;
  uint32_t instructions = 0;

 private:
  Range* first_ = nullptr;
  Range* last_ = nullptr;
};

}  // namespace zrn
