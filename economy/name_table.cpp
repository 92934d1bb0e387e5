/*
 * Keeps names in the order they were added and finds them by linear scan, either by exact bytes or
 * by hash. FindOrAddIndex is the one way a single name enters; Load swaps in a whole list at once.
 * Adding sets the modified flag, and saving or loading clears it.
 */
#include "economy/name_table.h"

#include <cstdio>
#include <limits>

#include "core/value_pack.h"
#include "economy/name_hash.h"

namespace {

constexpr size_t kLengthBytes = 2;

}  // namespace

void WRNameTable::Append(std::string name) {
  // Capacity grows 0, 1, 3, 7; the 1 gets it off zero. Growth moves only the pointers, so
  // references to the strings survive it.
  if (entries_.size() == entries_.capacity()) entries_.reserve(2 * entries_.capacity() + 1);
  entries_.push_back(std::make_unique<const std::string>(std::move(name)));
}

const std::string& WRNameTable::FindOrAdd(std::string_view name) {
  return Name(FindOrAddIndex(name));
}

int32_t WRNameTable::FindOrAddIndex(std::string_view name) {
  const int32_t found = IndexOf(name);
  if (found >= 0) return found;
  Append(std::string(name));
  modified_ = true;
  return Count() - 1;
}

const std::string& WRNameTable::AddFileName(std::string_view path) {
  // Only a backslash splits: "a\b.p3d" gives "b.p3d", "a/b.p3d" stays whole.
  const size_t slash = path.rfind('\\');
  return FindOrAdd(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int32_t WRNameTable::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (*entries_[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

// The hash ignores case but IndexOf doesn't, so "Ab" and "ab" can both be entries; the earlier one
// is returned.
int32_t WRNameTable::IndexOfHash(uint32_t hash) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (EconomyNameHash(*entries_[i]) == hash) return static_cast<int32_t>(i);
  }
  return -1;
}

bool WRNameTable::Save(ValuePackWriter& writer) {
  for (const auto& entry : entries_) {
    if (entry->size() > std::numeric_limits<uint16_t>::max()) return false;
  }
  writer.WriteRawInt32(Count());
  for (const auto& entry : entries_) {
    const auto length = static_cast<uint16_t>(entry->size());
    // Low byte first: length 300 is written as 0x2C, 0x01.
    const uint8_t bytes[kLengthBytes] = {static_cast<uint8_t>(length),
                                         static_cast<uint8_t>(length >> 8)};
    if (!writer.Buffer().Put(bytes, kLengthBytes)) return false;
    if (!writer.Buffer().Put(entry->data(), entry->size())) return false;
  }
  modified_ = false;
  return !writer.Failed();
}

bool WRNameTable::Load(ValuePackReader& reader) {
  int32_t count;
  if (!reader.ReadRawInt32(count)) return false;
  if (count <= 0) {
    modified_ = false;
    return true;
  }
  // Every name takes its length's two bytes at least.
  if (static_cast<size_t>(count) > reader.Remaining() / kLengthBytes) return false;
  // Names gather here and replace the entries only after the last one is read, so a failure midway
  // changes nothing.
  std::vector<std::unique_ptr<const std::string>> loaded;
  loaded.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t bytes[kLengthBytes];
    if (!reader.ReadBytesTo(kLengthBytes, bytes)) return false;
    const size_t length = bytes[0] | static_cast<size_t>(bytes[1]) << 8;
    if (length > reader.Remaining()) return false;
    loaded.push_back(std::make_unique<const std::string>(reader.ReadBytesAsString(length)));
  }
  entries_ = std::move(loaded);
  modified_ = false;
  return true;
}

void WRNameTable::WriteText(std::string& out) const {
  out += "count=" + std::to_string(Count()) + "\r\n\r\n";
  char index[16];
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Four digits are a minimum: 7 prints as "0007", 12345 in full.
    std::snprintf(index, sizeof index, "%04d ", static_cast<int>(i));
    out += index;
    out += *entries_[i];
    out += "\r\n";
  }
}
