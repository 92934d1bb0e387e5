/*
 * Builds rows from constant name lists and finds a row by scanning until the closing one. Each
 * table is a function-local static, filled on the first call and kept for the rest of the process,
 * so the row pointers and name references handed out stay valid. The lookups by value share one
 * scan and one fallback name.
 */
#include "entities/entity_name_tables.h"

#include <array>

#include "entities/entity_events.h"

namespace entity_name_tables {
namespace {

constexpr const char* kMissionEventNames[kMissionEventCount] = {
    "Ended", "SelectedActionPerformed", "SelectedRotorLibActionPerformed", "SelectedActionChanged",
    "SelectedRotorLibActionChanged", "ControlsShifted"};
constexpr const char* kListCategoryNames[kEntityListCategoryCount] = {"Near", "Far", "InvisNear", "InvisFar",
                                                                      "Default"};

// The rows of the names in value order and the closing row.
template <int32_t kCount>
class NameTable {
 public:
  // The reference to an array of exactly kCount names makes a list of another length fail to
  // compile.
  explicit NameTable(const char* const (&names)[kCount]) {
    for (int32_t i = 0; i < kCount; ++i) {
      rows_[i].value = i;
      rows_[i].name = InternedString(names[i]);
    }
    // The closing row's name is left as rows_{} made it; -1 only keeps its value from reading as
    // entry 0. Six mission events fill rows 0 to 5 and close at row 6.
    rows_[kCount].value = -1;
  }
  const EnumNameEntry* Rows() const { return rows_.data(); }

 private:
  std::array<EnumNameEntry, kCount + 1> rows_{};
};

// Built on first use, so that the string bank exists before the names.
const NameTable<kEntityEventCount>& EntityEvents() {
  static const NameTable<kEntityEventCount> table(kEntityEventNames);
  return table;
}

}  // namespace
}  // namespace entity_name_tables

const EnumNameEntry* GetEntityEventNames() { return entity_name_tables::EntityEvents().Rows(); }

const EnumNameEntry* GetMissionEventNames() {
  static const entity_name_tables::NameTable<kMissionEventCount> table(entity_name_tables::kMissionEventNames);
  return table.Rows();
}

const EnumNameEntry* GetEntityListCategoryNames() {
  static const entity_name_tables::NameTable<kEntityListCategoryCount> table(
      entity_name_tables::kListCategoryNames);
  return table.Rows();
}

const InternedString& EnumNameNotFound() {
  static const InternedString notFound("ERROR");
  return notFound;
}

const InternedString& GetEnumTableName(const EnumNameEntry* table, int32_t value) {
  // The name ends the scan, not the value, so an empty name would hide the rows after it. Category
  // 5 passes "Default" at 4, meets the closing row and gets the fallback.
  for (const EnumNameEntry* row = table; !row->name.IsNull() && !row->name.IsEmpty(); ++row) {
    if (row->value == value) return row->name;
  }
  return EnumNameNotFound();
}

const InternedString& GetEntityEventName(int32_t value) { return GetEnumTableName(GetEntityEventNames(), value); }
const InternedString& GetMissionEventName(int32_t value) { return GetEnumTableName(GetMissionEventNames(), value); }
const InternedString& GetEntityListCategoryName(int32_t category) {
  return GetEnumTableName(GetEntityListCategoryNames(), category);
}
