/*
 * Sorts the browser's view by rearranging indices, never the entries themselves, so an index into
 * Entries() still means the same entry after a sort. Sort goes through the virtual Compare, which
 * a derived class can replace.
 */
#include "services/browser/sessions_container.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Callers widen to 64 bits before subtracting, so the difference of two int32 values cannot
// overflow.
int32_t Sign(int64_t difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// Byte-wise without regard to ASCII case; other UTF-8 bytes compare as they are.
int32_t CompareTextIgnoringCase(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text comes first: "abc" before "abcd".
  return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

int64_t Version(const SessionEntry& entry) {
  // The major number outweighs any minor below 1000000: 1 and 25 give 1000025, which sorts before
  // 2 and 0 at 2000000.
  return int64_t{entry.versionMajor} * 1000000 + entry.versionMinor;
}

int32_t CompareColumn(const SessionEntry& a, const SessionEntry& b, int32_t column) {
  switch (column) {
    case 1: return CompareTextIgnoringCase(a.name, b.name);
    case 2: return CompareTextIgnoringCase(a.screenText, b.screenText);
    case 3: return Sign(Version(a) - Version(b));
    case 4: return Sign(int64_t{a.screenNumber} - b.screenNumber);
    case 5: return Sign(int64_t{a.players} - b.players);
    case 6: return Sign(int64_t{a.maxPlayers} - b.maxPlayers);
    case 7: return Sign(int64_t{a.ping} - b.ping);
    case 8:
      return Sign(static_cast<int64_t>(a.friends.size()) - static_cast<int64_t>(b.friends.size()));
    case 9: return CompareTextIgnoringCase(a.serverTime, b.serverTime);
    case 10: return Sign(int64_t{a.privateHive} - int64_t{b.privateHive});
    case 11: return Sign(int64_t{a.thirdPersonDisabled} - int64_t{b.thirdPersonDisabled});
    default: return 0;
  }
}

}  // namespace

int32_t CSessionsContainerBase::Compare(const SessionEntry& first, const SessionEntry& second,
                                        int32_t column, bool ascending) const {
  // Unmarked entries come first whichever way the column sorts.
  if (first.Marked() != second.Marked()) return first.Marked() ? 1 : -1;
  const int32_t result = CompareColumn(first, second, column);
  // Only the column result is reversed; the marked split above has already returned. Equal values
  // stay 0 in both directions.
  return ascending ? result : -result;
}

void CSessionsContainerBase::Sort(int32_t column, bool ascending) {
  // Indices past the end go first, because the comparison reads entries_ without a range check.
  // Entries missing from the order are not added.
  std::erase_if(order_, [this](size_t index) { return index >= entries_.size(); });
  // Stable, so ties keep their earlier order: sorting by name and then by players leaves equal
  // player counts in name order. An unknown column ties everywhere, and only the marked split can
  // move entries.
  std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
    return Compare(entries_[a], entries_[b], column, ascending) < 0;
  });
}
