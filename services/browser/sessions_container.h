#pragma once
// The browser's session entries and their view order, sorted by a column
// with marked entries kept apart from the others in either direction.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/browser/session_entry.h"

class CSessionsContainerBase {
 public:
  virtual ~CSessionsContainerBase() = default;

  // Sorts the view order by the column (1 to 11; others leave it as is).
  virtual void Sort(int32_t column, bool ascending);
  // Negative when `first` comes before `second`.
  virtual int32_t Compare(const SessionEntry& first, const SessionEntry& second, int32_t column,
                          bool ascending) const;

  std::vector<SessionEntry>& Entries() { return entries_; }
  const std::vector<SessionEntry>& Entries() const { return entries_; }
  // Indices into Entries().
  std::vector<size_t>& Order() { return order_; }
  const std::vector<size_t>& Order() const { return order_; }

 private:
  std::vector<SessionEntry> entries_;
  std::vector<size_t> order_;
};
