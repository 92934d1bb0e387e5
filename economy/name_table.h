#pragma once
// An ordered list of names whose positions are their identities: economy
// classes keep category and tag indices into the core's tables, the loot
// manager its building and proxy names. Entries are only appended, so an
// index never changes; names compare byte-wise, with case.
//
// Binary form: int32 count, then per name a 16-bit length and its bytes.
// Listing: "count=N", an empty line, then "%04d name" per entry, each line
// ending in "\r\n".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ValuePackReader;
class ValuePackWriter;

class WRNameTable {
 public:
  // The equal name, or a new one appended for it (which marks the table
  // modified). The reference stays valid as long as the table.
  const std::string& FindOrAdd(std::string_view name);
  int32_t FindOrAddIndex(std::string_view name);
  // FindOrAdd of the part after the last backslash (all of it without one).
  const std::string& AddFileName(std::string_view path);
  // -1 when absent.
  int32_t IndexOf(std::string_view name) const;
  // The first entry whose lower-case name has that 37-hash; -1 when none.
  int32_t IndexOfHash(uint32_t hash) const;

  // Writes the binary form and clears the modified flag; false, with
  // nothing written, when a name is longer than a 16-bit length holds.
  [[nodiscard]] bool Save(ValuePackWriter& writer);
  // Reads the binary form: a count above 0 replaces the entries with exactly
  // that many names, a count of 0 or less keeps them. False, with the table
  // as it was, when the data is cut or its count exceeds what the bytes left
  // can hold.
  [[nodiscard]] bool Load(ValuePackReader& reader);
  void WriteText(std::string& out) const;

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::string& Name(int32_t index) const { return *entries_[static_cast<size_t>(index)]; }
  bool Modified() const { return modified_; }

 private:
  void Append(std::string name);

  std::vector<std::unique_ptr<const std::string>> entries_;
  bool modified_ = false;
};
