#pragma once
// Counts kept per name, for reports such as the use of a message pool by
// block size. Records live on the system heap so that counting does not
// disturb the memory being counted. Not guarded; the owner serialises access.

#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"

struct NamedStatistic {
  static constexpr int kMaxName = 111;

  char name[kMaxName + 1];
  int32_t count;
  int32_t value;
};

class StatisticsByName {
 public:
  StatisticsByName() = default;

  // Adds amount to the count of the record with that name (cut to 111
  // characters), first making the record with the given value when absent.
  void Add(const char* name, int32_t amount, int32_t value);

  int Size() const { return records_.Size(); }
  const NamedStatistic& operator[](int index) const { return records_[index]; }
  // The record of exactly that name, or null.
  const NamedStatistic* Find(const char* name) const;

 private:
  int IndexOf(const char* name) const;

  AutoArray<NamedStatistic, MemAllocGlobalHeap> records_;
};
