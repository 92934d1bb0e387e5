#pragma once
// A character class for tests: the character with nothing of its own,
// standing in for the soldier.

#include "core/ref_count.h"
#include "game/characters/man/man.h"

namespace man_test {

class TestMan final : public Man {
 public:
  explicit TestMan(ManType& type, const CreationRecord& record = CreationRecord{}) : Man(type, true, record) {}
};

inline Ref<TestMan> MakeTestMan(ManType& type) { return Ref<TestMan>(new TestMan(type)); }

}  // namespace man_test
