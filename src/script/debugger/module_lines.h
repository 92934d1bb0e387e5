#pragma once
// A module's line table as the debugger sees it: one list of line entries
// for the whole module, ordered by code offset from the module's code start
// (its lowest function code address), with one list of source file names.
// Built from the compiler's per-function ranges; the debugger names entries
// by their index in this list.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zrn {

class ScriptModule;

class ModuleLines {
 public:
  struct Entry {
    uint32_t codeOffset;
    uint16_t line;
    uint16_t fileIndex;
  };

  // Empty when the module was compiled without line tables.
  explicit ModuleLines(const ScriptModule& module);

  bool Empty() const { return entries_.empty(); }
  const uint8_t* CodeStart() const { return codeStart_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<const char*>& Files() const { return files_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

  // The index of the last entry whose code offset is not above offset; the
  // last entry when every entry lies above it; -1 without entries.
  int32_t FindLineEntry(uint32_t codeOffset) const;
  // The file name (empty for an entry without one) and line of entry index;
  // false for an index outside the list.
  bool GetLineEntry(int32_t index, std::string_view& file, int32_t& line) const;
  bool GetLineAtOffset(uint32_t codeOffset, std::string_view& file, int32_t& line) const;

  // The entry's instruction; null for an index outside the list.
  uint8_t* Instruction(int32_t index) const;
  // Whether address lies in the code of one of the module's functions.
  bool HoldsCode(const void* address) const;
  // The entry index of an instruction address, -1 when not in this module.
  int32_t IndexOfAddress(const void* address) const;

 private:
  struct CodeRange {
    const uint8_t* begin;
    const uint8_t* end;
  };
  const uint8_t* codeStart_ = nullptr;
  std::vector<Entry> entries_;
  std::vector<const char*> files_;
  std::vector<CodeRange> code_;
};

}  // namespace zrn
