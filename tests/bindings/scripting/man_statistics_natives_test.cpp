// The statistics natives of the class "Man" as the script machine calls
// them: arguments as the addresses of the caller's values, each on the
// person's statistic of the given name.

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "bindings/scripting/man_natives.h"
#include "src/script/vm/script_types.h"

namespace game::test {
namespace {

class ManStatistics : public ::testing::Test {
 protected:
  ManStatistics()
      : type_(new EntityAIType(ParamEntryPtr())), person_(new Person(nullptr, type_.Get(), CreationRecord{})) {
    person_->Statistics().Add("dist", 0.0f);
  }
  float Total(const char* name) const {
    const CharacterStatistic* const statistic = person_->Statistics().Get(name);
    return statistic != nullptr ? statistic->total : -1.0f;
  }

  Ref<EntityAIType> type_;
  Ref<Person> person_;
};

TEST_F(ManStatistics, UpdatesReachTheNamedStatisticOnly) {
  struct Case {
    const char* name;
    float value;
    float total;  // of "dist" after the call
  };
  const Case cases[] = {
      {"dist", 2.5f, 2.5f},
      {"dist", -1.0f, 1.5f},
      {"Dist", 7.0f, 1.5f},  // names are exact
      {"", 7.0f, 1.5f},
  };
  for (const Case& c : cases) {
    const char* name = c.name;
    float value = c.value;
    void* arguments[] = {&name, &value};
    ManStatUpdate(person_.Get(), arguments, nullptr);
    EXPECT_FLOAT_EQ(Total("dist"), c.total) << c.name;
  }
  // A statistic the person lacks is not made by an update.
  EXPECT_EQ(person_->Statistics().Get("Dist"), nullptr);
}

TEST_F(ManStatistics, TheGivenPositionAddsTheHorizontalDistance) {
  const char* name = "dist";
  float first[3] = {3.0f, 40.0f, 4.0f};
  float second[3] = {6.0f, -9.0f, 8.0f};
  for (float* position : {first, second}) {
    void* arguments[] = {&name, &position};
    ManStatUpdateByGivenPos(person_.Get(), arguments, nullptr);
  }
  // 5 m from the origin, then 5 m on; the height counts for nothing.
  EXPECT_FLOAT_EQ(Total("dist"), 10.0f);
  // A vector argument without storage moves nothing.
  float* none = nullptr;
  void* arguments[] = {&name, &none};
  ManStatUpdateByGivenPos(person_.Get(), arguments, nullptr);
  EXPECT_FLOAT_EQ(Total("dist"), 10.0f);
}

TEST_F(ManStatistics, TextsAreWrittenOnlyIntoADeclaredOutString) {
  // Outside a script call there is no declared out string to write: the
  // variable stays as it was.
  person_->Statistics().Get("dist")->total = 7260.0f;
  const char* name = "dist";
  const char* kept = "unchanged";
  const char* text = kept;
  void* arguments[] = {&name, &text};
  ManStatGetAsTime(person_.Get(), arguments, nullptr);
  ManStatGetCounter(person_.Get(), arguments, nullptr);
  EXPECT_EQ(text, kept);
}

}  // namespace
}  // namespace game::test
