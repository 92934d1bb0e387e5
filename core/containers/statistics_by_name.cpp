/*
 * Records are found by a linear search over names cut to a fixed length, and come into being on
 * the first Add for a name.
 */
#include "core/containers/statistics_by_name.h"

#include <cstring>

#include "core/diagnostics.h"

namespace {

void CopyName(char (&out)[NamedStatistic::kMaxName + 1], const char* name) {
  size_t n = 0;
  if (name != nullptr) {
    for (; n < NamedStatistic::kMaxName && name[n] != 0; ++n) out[n] = name[n];
  }
  out[n] = 0;
}

}  // namespace

int StatisticsByName::IndexOf(const char* name) const {
  // The key is cut just as stored names are, so names that agree in their first 111 characters
  // share one record.
  char key[NamedStatistic::kMaxName + 1];
  CopyName(key, name);
  for (int i = 0; i < records_.Size(); ++i) {
    if (std::strcmp(records_[i].name, key) == 0) return i;
  }
  return -1;
}

const NamedStatistic* StatisticsByName::Find(const char* name) const {
  const int index = IndexOf(name);
  return index >= 0 ? &records_[index] : nullptr;
}

void StatisticsByName::Add(const char* name, int32_t amount, int32_t value) {
  int index = IndexOf(name);
  if (index < 0) {
    NamedStatistic added{};
    CopyName(added.name, name);
    // Taken only when the record is made; later calls leave it alone.
    added.value = value;
    index = records_.Size();
    records_.Add(added);
    // The size shows whether the record was stored; if not, indexing it would reach past the end.
    if (records_.Size() != index + 1) {
      ErrF("StatisticsByName buffer too small");
      return;
    }
  }
  NamedStatistic& record = records_[index];
  // Counts wrap rather than overflow.
  record.count =
      static_cast<int32_t>(static_cast<uint32_t>(record.count) + static_cast<uint32_t>(amount));
}
