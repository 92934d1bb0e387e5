/*
 * Keeps a sorted vector of unique name and value pairs. AddDefines splits each text, interns the
 * parts and asks Find where the pair belongs. Find relies on the order set by
 * CompareDefineEntries, so inserting at any other index would break later searches.
 */
#include "src/system/define_set.h"

#include <cstring>

#include "src/system/name_hash_map.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

int CompareTexts(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  return std::strcmp(a, b);
}

}  // namespace

int CompareDefineEntries(const DefineEntry& a, const DefineEntry& b) {
  const int byName = CompareTexts(a.name, b.name);
  return byName != 0 ? byName : CompareTexts(a.value, b.value);
}

bool DefineSet::AddDefines(const char* const* texts) {
  if (texts == nullptr) return true;
  for (; *texts != nullptr; ++texts) {
    const char* const text = *texts;
    DefineEntry entry;
    // Only the first equals sign splits the text: A=1=2 gives the name A and the value 1=2.
    if (const char* const equals = std::strchr(text, '='); equals != nullptr) {
      const auto nameLength = static_cast<uint32_t>(equals - text);
      entry.name = nameLength == 0 ? buffer_.EmptyText() : buffer_.InternN(text, nameLength);
      entry.value = buffer_.Intern(equals + 1);
      if (entry.value == nullptr) return false;
    } else {
      entry.name = buffer_.Intern(text);
    }
    if (entry.name == nullptr) return false;
    const Position position = Find(entry);
    if (!position.found) entries_.insert(entries_.begin() + position.index, entry);
  }
  return true;
}

DefineSet::Position DefineSet::Find(const DefineEntry& entry) const {
  const auto count = static_cast<uint32_t>(entries_.size());
  if (count == 0) return {false, 0};
  const int last = CompareDefineEntries(entry, entries_[count - 1]);
  if (last > 0) return {false, count};
  if (last == 0) return {true, count - 1};
  const int first = CompareDefineEntries(entry, entries_[0]);
  if (first < 0) return {false, 0};
  if (first == 0) return {true, 0};
  // With A, C and E stored, a search for D starts at low 0 and high 2. The middle entry C is
  // smaller, so low becomes 1 and the loop ends with index 2, in front of E.
  uint32_t low = 0, high = count - 1;  // entries_[low] < entry < entries_[high]
  while (high - low > 1) {
    const uint32_t middle = low + (high - low) / 2;
    const int order = CompareDefineEntries(entry, entries_[middle]);
    if (order == 0) return {true, middle};
    if (order < 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return {false, high};
}

uint32_t DefineSet::Hash() const {
  uint32_t hash = 0;
  // Addition ignores order and the set holds no duplicates, so neither the order nor the
  // repetition of the added texts changes the sum.
  for (const DefineEntry& entry : entries_) hash += NameHash(entry.name) + NameHash(entry.value);
  return hash;
}

}  // namespace zrn
