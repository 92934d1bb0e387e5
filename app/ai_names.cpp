/*
 * Builds one name table for the AI features and one for the skills, and answers lookups in both
 * directions by walking the rows until one without a name. A row's value is its index in the name
 * array, so the order of the names fixes the numbers.
 */
#include "app/ai_names.h"

#include <array>

#include "core/strings/c_string.h"

namespace ai_names {
namespace {

constexpr const char* kFeatureNames[kAIFeatureCount] = {"AwareFormationSoft", "CombatFormationSoft"};
// "AimingSpeed" is 0 and "General" is 9; a name put in between shifts the values after it.
constexpr const char* kSkillNames[kAISkillCount] = {"AimingSpeed", "AimingAccuracy", "AimingShake", "Endurance",
                                                    "SpotDistance", "SpotTime",      "Courage",     "ReloadSpeed",
                                                    "Commanding",  "General"};

template <int32_t kCount>
class AINameTable {
 public:
  explicit AINameTable(const char* const (&names)[kCount]) {
    for (int32_t i = 0; i < kCount; ++i) {
      rows_[static_cast<size_t>(i)].value = i;
      rows_[static_cast<size_t>(i)].name = InternedString(names[i]);
    }
    // This extra row gets no name, and that is what stops the loops, which know no count; its
    // value is not tested.
    rows_[kCount].value = -1;
  }
  const EnumNameEntry* Rows() const { return rows_.data(); }

 private:
  std::array<EnumNameEntry, kCount + 1> rows_{};
};

bool HasName(const EnumNameEntry& row) { return !row.name.IsNull() && !row.name.IsEmpty(); }

int32_t ValueOfName(const EnumNameEntry* table, const char* name) {
  // Null is answered here, before StrICmp could see it.
  if (name == nullptr) return kAINameNotFound;
  for (const EnumNameEntry* row = table; HasName(*row); ++row) {
    if (StrICmp(row->name.CStr(), name) == 0) return row->value;
  }
  return kAINameNotFound;
}

}  // namespace
}  // namespace ai_names

// Built on first use, so that the string bank exists before the names.
const EnumNameEntry* GetAIFeatureNames() {
  static const ai_names::AINameTable<kAIFeatureCount> table(ai_names::kFeatureNames);
  return table.Rows();
}

const EnumNameEntry* GetAISkillNames() {
  static const ai_names::AINameTable<kAISkillCount> table(ai_names::kSkillNames);
  return table.Rows();
}

int32_t GetAIFeatureValue(const char* name) { return ai_names::ValueOfName(GetAIFeatureNames(), name); }

int32_t GetAISkillValue(const char* name) { return ai_names::ValueOfName(GetAISkillNames(), name); }

const char* GetAISkillName(int32_t value) {
  // The walk ends before the closing row, so -1 gives "" although that row holds -1.
  for (const EnumNameEntry* row = GetAISkillNames(); ai_names::HasName(*row); ++row) {
    if (row->value == value) return row->name.CStr();
  }
  return "";
}
