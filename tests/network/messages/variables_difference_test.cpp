// Script variables of an entity's update: found by name ignoring case, and
// weighed by the importance the entity gives each one.

#include "network/messages/variables_difference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_error.h"
#include "network/formats/network_message_registry.h"
#include "tests/network/messages/script_value_literals.h"

namespace {

using vorn::test::ScalarValue;

using K = ScriptValueKind;

// Builds an entry the way it travels, with the value in its byte form. EXPECT_TRUE is used because
// ASSERT_TRUE returns without a value, which a function with a result cannot do.
NetworkVariable Entry(const char* name, const ScriptValue& value) {
  NetworkVariable entry;
  entry.name = RString(name);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(WriteScriptValue(value, bytes));
  for (const uint8_t byte : bytes) entry.value.Add(byte);
  return entry;
}

ScriptValue Text(const char* text) {
  ScriptValue value;
  value.kind = K::String;
  value.text = text;
  return value;
}

// False says the id has no list, so nothing of that object is weighed. "absent" is listed but put
// in neither record by the tests.
bool EntityFortyTwo(const NetworkId& id, std::vector<SynchronizedVariableRecord>& list) {
  if (!(id == NetworkId(2, 42))) return false;
  list = {{"fuel", 2.0f}, {"label", 3.0f}, {"gone", 5.0f}, {"absent", 7.0f}};
  return true;
}

// The finder is shared by the whole process, so each test installs it and removes it again.
class VariablesDifferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSynchronizedVariableListFinder(EntityFortyTwo); }
  void TearDown() override { InstallSynchronizedVariableListFinder(nullptr); }
};

TEST_F(VariablesDifferenceTest, WeighsEachListedVariableByItsImportance) {
  NetworkVariables before;
  before.owner = {2, 42};
  before.variables.Add(Entry("fuel", ScalarValue(1.0f)));
  before.variables.Add(Entry("label", Text("a")));
  before.variables.Add(Entry("gone", Text("x")));
  NetworkVariables after = before;
  EXPECT_EQ(VariablesDifference(after, before), 0.0f);

  after.variables.Clear();
  // The upper-case name must still pair with "fuel" in the older record; otherwise the variable
  // would count as removed.
  after.variables.Add(Entry("FUEL", ScalarValue(1.5f)));
  after.variables.Add(Entry("label", Text("b")));
  // fuel 0.5 × 2, label changed 3, gone removed 5; absent on both sides 0;
  // an unlisted variable weighs nothing.
  after.variables.Add(Entry("unlisted", ScalarValue(9.0f)));
  EXPECT_FLOAT_EQ(VariablesDifference(after, before), 1.0f + 3.0f + 5.0f);

  // A scalar turning into a string is a change of its whole importance.
  NetworkVariables changedKind = before;
  // The other two entries stay equal, so the result is fuel's importance of 2 alone, with no
  // numeric difference to scale it.
  changedKind.variables[0] = Entry("fuel", Text("1"));
  EXPECT_FLOAT_EQ(VariablesDifference(changedKind, before), 2.0f);
}

TEST_F(VariablesDifferenceTest, OtherObjectsAndNonEntitiesWeighNothing) {
  NetworkVariables a;
  a.owner = {2, 42};
  a.variables.Add(Entry("fuel", ScalarValue(1.0f)));
  NetworkVariables b;
  // Owners 42 and 43 differ, so the records are not compared, although fuel is present in only one
  // of them.
  b.owner = {2, 43};
  EXPECT_EQ(VariablesDifference(a, b), 0.0f);
  // Now the owners agree, but the finder has no list for 43, so again nothing is weighed.
  a.owner = b.owner;
  EXPECT_EQ(VariablesDifference(a, b), 0.0f);
}

TEST_F(VariablesDifferenceTest, UpdatesWeighVariablesOnceEnabled) {
  // The formats have to be registered before a message can be created or its format looked up by
  // number.
  RegisterNetworkFormats();
  EnableVariablesDifference();
  const NetworkMessageRef before = CreateNetworkMessage(56);
  const NetworkMessageRef after = CreateNetworkMessage(56);
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(56);
  for (int i = 0; i < format.NItems(); ++i) {
    // The cast below is valid only for this item. If no item had the name, both records would stay
    // empty and the final check would fail.
    if (!(format.Item(i).name == "variables")) continue;
    auto& a = *static_cast<NetworkVariables*>(after->Field(format.Item(i).offset));
    auto& b = *static_cast<NetworkVariables*>(before->Field(format.Item(i).offset));
    a.owner = b.owner = {2, 42};
    a.variables.Add(Entry("fuel", ScalarValue(4.0f)));
    b.variables.Add(Entry("fuel", ScalarValue(1.0f)));
  }
  // |4 - 1| × 2 = 6. Both messages are otherwise as created, so the other fields add nothing.
  EXPECT_FLOAT_EQ(after->CalculateError(*before), 6.0f);
  // Removes the hook so that later tests compute errors without it.
  InstallNetworkVariablesDifference(nullptr);
}

TEST(FindVariable, FindsTheFirstEntryIgnoringLetterCase) {
  NetworkVariables variables;
  variables.variables.Add(Entry("Speed", ScalarValue(3.0f)));
  variables.variables.Add(Entry("speed", ScalarValue(4.0f)));
  EXPECT_EQ(FindVariable(variables, "SPEED").scalar, 3.0f);
  // A name that is only the beginning of an entry's name does not match, nor does a longer one; a
  // miss gives the Empty kind.
  EXPECT_EQ(FindVariable(variables, "spee").kind, K::Empty);
  EXPECT_EQ(FindVariable(variables, "speedy").kind, K::Empty);
}

}  // namespace
