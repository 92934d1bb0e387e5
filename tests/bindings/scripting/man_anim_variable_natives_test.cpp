// The four animation-variable natives of the class "Man": each hands its
// name and typed value to the character, a value name as its identifier,
// and refuses an over-long name and a value that is no finite number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/name_hash_crc.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "bindings/scripting/man_natives.h"

namespace game::test {
namespace {

// Records what the natives forward by overriding the character's virtual setter, so no animation
// data is needed. A native unpacks the argument addresses, checks them and calls the setter on the
// person; an empty list afterwards means the native refused the call. Names and values are
// appended together, so equal indexes belong to the same call until a test clears one of the
// lists.
class AnimVariablePerson final : public Person {
 public:
  explicit AnimVariablePerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  bool SetAnimVariable(const char* name, const AnimVariableValue& value) override {
    names.emplace_back(name);
    values.push_back(value);
    return true;
  }
  std::vector<std::string> names;
  std::vector<AnimVariableValue> values;
};

class ManAnimVariableNatives : public ::testing::Test {
 protected:
  // The person is built from type_.Get(), so type_ must stay declared before person_: members are
  // initialised in the order of their declaration.
  ManAnimVariableNatives()
      : type_(new EntityAIType(ParamEntryPtr())), person_(new AnimVariablePerson(type_.Get())) {}

  Ref<EntityAIType> type_;
  Ref<AnimVariablePerson> person_;
};

TEST_F(ManAnimVariableNatives, EachNativeHandsItsTypedValueToTheCharacter) {
  const char* name = "speed";
  int32_t number = 4;
  float speed = 1.5f;
  int32_t yes = 1;
  const char* stance = "crouch";
  // A string argument is the address of the caller's char pointer, hence &name is a pointer to a
  // pointer, while numbers are passed by their plain address.
  void* intArguments[] = {&name, &number};
  void* floatArguments[] = {&name, &speed};
  void* boolArguments[] = {&name, &yes};
  void* stringArguments[] = {&name, &stance};
  ManSetAnimVariableInt(person_.Get(), intArguments, nullptr);
  ManSetAnimVariableFloat(person_.Get(), floatArguments, nullptr);
  ManSetAnimVariableBool(person_.Get(), boolArguments, nullptr);
  ManSetAnimVariableString(person_.Get(), stringArguments, nullptr);

  // An assertion rather than an expectation, because the indexed reads below would run past the
  // end if a native had forwarded nothing. The indexes 0 to 3 follow the order of the four calls.
  ASSERT_EQ(person_->values.size(), 4u);
  for (const std::string& received : person_->names) EXPECT_EQ(received, "speed");
  EXPECT_EQ(person_->values[0].kind, AnimVariableValue::Kind::Int);
  EXPECT_EQ(person_->values[0].intValue, 4);
  EXPECT_EQ(person_->values[1].kind, AnimVariableValue::Kind::Float);
  EXPECT_FLOAT_EQ(person_->values[1].floatValue, 1.5f);
  EXPECT_EQ(person_->values[2].kind, AnimVariableValue::Kind::Bool);
  EXPECT_TRUE(person_->values[2].boolValue);
  // The string native arrives as an Int: "crouch" is turned into its name hash, and the text
  // itself is not passed on.
  EXPECT_EQ(person_->values[3].kind, AnimVariableValue::Kind::Int);
  EXPECT_EQ(person_->values[3].intValue, static_cast<int32_t>(CalcNameHash("crouch")));
}

TEST_F(ManAnimVariableNatives, OverLongNamesAndValuesThatAreNoNumbersAreRefused) {
  // The two lengths sit on either side of the limit: 256 characters are still forwarded, 257 are
  // not.
  const std::string longest(256, 'a');
  const std::string tooLong(257, 'a');
  struct Case {
    const char* name;
    float value;
    bool forwarded;
  };
  const Case cases[] = {
      {longest.c_str(), 1.0f, true},
      {tooLong.c_str(), 1.0f, false},
      {"speed", std::numeric_limits<float>::quiet_NaN(), false},
      {"speed", std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a value forwarded by the first row is not taken for one from
    // the rows that must be refused.
    person_->values.clear();
    const char* name = c.name;
    float value = c.value;
    void* arguments[] = {&name, &value};
    ManSetAnimVariableFloat(person_.Get(), arguments, nullptr);
    EXPECT_EQ(!person_->values.empty(), c.forwarded) << std::strlen(c.name) << " " << c.value;
  }
  person_->values.clear();
  // The variable name is short here, so a refusal can come only from the value name, which has 257
  // characters.
  const char* name = "stance";
  const char* valueName = tooLong.c_str();
  void* arguments[] = {&name, &valueName};
  ManSetAnimVariableString(person_.Get(), arguments, nullptr);
  EXPECT_TRUE(person_->values.empty()) << "an over-long value name";
}

}  // namespace
}  // namespace game::test
