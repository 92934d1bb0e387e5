/*
 * Merges the line ranges of a module's functions into one list sorted by code offset and answers
 * lookups on it. The constructor does all the building and the other methods only read, so an
 * object shows the table as it was when built. Lookups by address first check the code ranges and
 * then bisect the list by offset from the lowest code address; the resulting index leads to a
 * file, a line or an instruction.
 */
#include "src/script/debugger/module_lines.h"

#include <algorithm>
#include <cstring>

#include "src/script/compiler/module_line_table.h"
#include "src/script/vm/script_context.h"

namespace zrn {

namespace {

struct Placed {
  const uint8_t* address;
  uint16_t line;
  const char* file;
};

}  // namespace

ModuleLines::ModuleLines(const ScriptModule& module) {
  const ModuleLineTable* const table = ModuleLineTable::Find(module);
  if (table == nullptr) return;
  std::vector<Placed> placed;
  for (const ModuleLineTable::Range* range = table->First(); range != nullptr;
       range = range->next) {
    if (range->code == nullptr) continue;
    code_.push_back(CodeRange{range->code, range->code + range->size});
    // The ranges need not come in address order, so offsets can be taken only after the loop, when
    // the lowest start is known.
    if (codeStart_ == nullptr || range->code < codeStart_) codeStart_ = range->code;
    for (uint32_t n = 0; n < range->count; ++n) {
      const ModuleLineTable::Entry& entry = range->entries[n];
      const char* const file =
          entry.fileIndex < range->fileCount ? range->files[entry.fileIndex] : nullptr;
      placed.push_back(Placed{range->code + entry.codeOffset, entry.line, file});
    }
  }
  // Entries at the same address keep the order of the table, and FindLineEntry then answers the
  // last of them.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.address < b.address; });
  for (const Placed& item : placed) {
    // 0xFFFF marks an entry without a file; GetLineEntry finds it outside files_ and answers an
    // empty name.
    uint16_t fileIndex = 0xFFFF;
    if (item.file != nullptr) {
      const auto known = std::find_if(files_.begin(), files_.end(), [&](const char* name) {
        return name == item.file || std::strcmp(name, item.file) == 0;
      });
      if (known == files_.end()) files_.push_back(item.file);
      fileIndex =
          static_cast<uint16_t>(known == files_.end() ? files_.size() - 1 : known - files_.begin());
    }
    entries_.push_back(
        Entry{static_cast<uint32_t>(item.address - codeStart_), item.line, fileIndex});
  }
}

int32_t ModuleLines::FindLineEntry(uint32_t codeOffset) const {
  if (entries_.empty()) return -1;
  // With entries at offsets 4, 12 and 20, offset 12 or 15 finds the entry at 20 as the first above
  // and answers index 1. Offset 2 finds the first entry itself and answers the last index, 2.
  const auto after = std::upper_bound(
      entries_.begin(), entries_.end(), codeOffset,
      [](uint32_t offset, const Entry& entry) { return offset < entry.codeOffset; });
  if (after == entries_.begin()) return Count() - 1;
  return static_cast<int32_t>(after - entries_.begin()) - 1;
}

bool ModuleLines::GetLineEntry(int32_t index, std::string_view& file, int32_t& line) const {
  if (index < 0 || index >= Count()) return false;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  file = entry.fileIndex < files_.size() ? std::string_view(files_[entry.fileIndex])
                                         : std::string_view();
  line = entry.line;
  return true;
}

bool ModuleLines::GetLineAtOffset(uint32_t codeOffset, std::string_view& file,
                                  int32_t& line) const {
  // An empty list gives index -1 here, which GetLineEntry turns into false.
  return GetLineEntry(FindLineEntry(codeOffset), file, line);
}

uint8_t* ModuleLines::Instruction(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // The code lies in the module's pool, which the debugger may mark.
  return const_cast<uint8_t*>(codeStart_) + entries_[static_cast<size_t>(index)].codeOffset;
}

bool ModuleLines::HoldsCode(const void* address) const {
  const auto* const at = static_cast<const uint8_t*>(address);
  return std::any_of(code_.begin(), code_.end(), [&](const CodeRange& range) {
    // The functions' code may lie in separate blocks; std::less orders such pointers where a plain
    // < need not. The end address is already outside.
    return !std::less<const uint8_t*>()(at, range.begin) &&
           std::less<const uint8_t*>()(at, range.end);
  });
}

int32_t ModuleLines::IndexOfAddress(const void* address) const {
  // An address inside a range is never below codeStart_, so after this check the subtraction
  // cannot go negative.
  if (!HoldsCode(address)) return -1;
  return FindLineEntry(static_cast<uint32_t>(static_cast<const uint8_t*>(address) - codeStart_));
}

}  // namespace zrn
