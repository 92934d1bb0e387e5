#pragma once
// The type records of the economy's classes and what an estimate pass counts
// of them. Only the tally of the objects counted in a cycle is kept here;
// the records themselves, their counters, reports and files are not built
// yet, and each of those operations says once that nothing is behind it.

#include <cstdint>
#include <string_view>

class Entity;
struct WRClass;

// The per-type record.
struct WRStatItem {
  // Flag bits.
  static constexpr int32_t kDoesNotSpawn = 0x1;
  static constexpr int32_t kCountsWithoutNominal = 0x100;

  int32_t flags = 0;
  int32_t nominal = 0;
  int32_t minimum = 0;
  float lifetime = 0.0f;
  // Index into the category names; -1 for none.
  int32_t category = -1;
};

class WRClassHierarchy {
 public:
  // The count code of an estimate pass.
  static constexpr int32_t kEstimateCount = 1;

  void Tick(float dt);
  void Register(WRClass& economyClass);
  // Null while no type records exist.
  WRStatItem* FindType(std::string_view typeName);
  void ResetCounts();
  // Called for every entity of an estimate pass, so it stays inline.
  void CountObject(Entity& entity, int32_t countCode, float elapsed) { ++countedInCycle_; }
  void ReportTotals();
  void StatisticsSync();
  void SaveTypesFile();

  // Objects counted since the cycle report last reset it.
  int32_t CountedInCycle() const { return countedInCycle_; }
  void ResetCountedInCycle() { countedInCycle_ = 0; }

 private:
  int32_t countedInCycle_ = 0;
};
