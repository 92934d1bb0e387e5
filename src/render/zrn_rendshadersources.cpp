/*
 * Keeps a batch's source files open under their names and remembers a date per name across
 * batches. Open finds names through a hash table whose slots hold indexes into records_, so the
 * records stay packed and can be closed in reverse. Probe serves lookup and insertion alike and
 * divides by the slot count, so its callers make sure there are slots. The dates live apart in a
 * sorted vector.
 */
#include "src/render/zrn_rendshadersources.h"

#include <algorithm>

#include "src/render/zrn_rendshadercompiler.h"
#include "src/system/file_system.h"

namespace zrn {
namespace {

// The shader table's string hash.
uint32_t NameHash(std::string_view name) {
  uint32_t hash = 0;
  // The int8_t cast makes bytes above 127 negative whether or not char is signed. "ab" gives 97 *
  // 37 + 98 = 3687.
  for (const char c : name) hash = hash * 37 + static_cast<uint32_t>(static_cast<int8_t>(c));
  return hash;
}

}  // namespace

// ---- the batch's source files --------------------------------------------------------

size_t ShaderSourceFiles::Probe(std::string_view name) const {
  const size_t size = slots_.size();
  const uint32_t hash = NameHash(name);
  size_t at = hash % size;
  // For hash 3687 in 8 slots the walk starts at 7 and steps by 7375 % 8 = 7, so it visits 7, 6, 5
  // and so on.
  const size_t step = (2 * size_t{hash} + 1) % size;
  std::optional<size_t> reusable;
  // The table is never more than half used, so an empty slot ends the walk.
  while (slots_[at].state != kEmpty) {
    if (slots_[at].state == kUsed && records_[slots_[at].record].name == name) return at;
    if (slots_[at].state == kDeleted && !reusable) reusable = at;
    at = (at + (step == 0 ? 1 : step)) % size;
  }
  return reusable.value_or(at);
}

void ShaderSourceFiles::Grow() {
  // Sizes stay powers of two and the step odd, so every walk reaches every
  // slot.
  slots_.assign(std::max<size_t>(8, slots_.size() * 2), Slot{});
  for (uint32_t record = 0; record < records_.size(); ++record) {
    const size_t at = Probe(records_[record].name);
    slots_[at] = {kUsed, record};
  }
}

VFile* ShaderSourceFiles::Find(std::string_view name) const {
  // Before the first file there are no slots, and Probe would take a remainder by zero.
  if (records_.empty()) return nullptr;
  const size_t at = Probe(name);
  return slots_[at].state == kUsed ? records_[slots_[at].record].file : nullptr;
}

VFile* ShaderSourceFiles::Open(FileSystem& files, std::string_view folder, std::string_view name) {
  ++requests_;
  // The folder is not part of the key: a name already open gives the same handle whatever folder
  // is passed.
  if (VFile* const open = Find(name)) return open;
  const std::string path = JoinShaderPath(folder, name);
  if (path.empty()) return nullptr;
  VFile* const file = files.OpenFile(path.c_str(), kFileOpenRead);
  if (file == nullptr) return nullptr;
  // Eight slots hold 4 records; the fifth makes 10 > 8 and brings 16. The record is added before
  // Grow, which enters all records in the new slots.
  if ((records_.size() + 1) * 2 > slots_.size()) {
    records_.push_back({file, std::string(name)});
    Grow();
  } else {
    const size_t at = Probe(name);
    records_.push_back({file, std::string(name)});
    slots_[at] = {kUsed, static_cast<uint32_t>(records_.size() - 1)};
  }
  ++opened_;
  return file;
}

std::vector<char>& ShaderSourceFiles::Scratch(size_t size) {
  // Grows only, so the room may exceed the size asked for, and growing invalidates pointers into
  // it.
  if (scratch_.size() < size) scratch_.resize(size);
  return scratch_;
}

void ShaderSourceFiles::Reset() {
  while (!records_.empty()) {
    records_.back().file->Close();
    records_.pop_back();
  }
  std::fill(slots_.begin(), slots_.end(), Slot{});
  opened_ = 0;
  requests_ = 0;
  scratch_ = std::vector<char>();
}

// ---- the source dates ----------------------------------------------------------------

ShaderSourceDates::ShaderSourceDates() {
  RegisterFlushableObject(this);
}

ShaderSourceDates::~ShaderSourceDates() {
  UnregisterFlushableObject(this);
}

void ShaderSourceDates::Set(std::string_view name, uint64_t date) {
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const Entry& entry, std::string_view key) { return std::string_view(entry.name) < key; });
  if (at != entries_.end() && at->name == name) {
    at->date = date;
    return;
  }
  entries_.insert(at, Entry{std::string(name), date});
}

std::optional<uint64_t> ShaderSourceDates::Find(std::string_view name) const {
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const Entry& entry, std::string_view key) { return std::string_view(entry.name) < key; });
  if (at == entries_.end() || at->name != name) return std::nullopt;
  return at->date;
}

void ShaderSourceDates::Flush(int level) {
  if (level == 100 || entries_.empty()) {
    // A new vector is assigned because clear() would keep the capacity.
    entries_ = std::vector<Entry>();
    return;
  }
  const size_t slack = (entries_.capacity() - entries_.size()) * sizeof(Entry);
  // With an Entry of 40 bytes, level 0 keeps 6 spare entries (240 bytes) and gives back 7 (280).
  if (level == 0 ? slack > 256 : slack != 0) entries_.shrink_to_fit();
}

}  // namespace zrn
