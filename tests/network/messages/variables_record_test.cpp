// Capturing an entity's synchronised script variables into its Variables
// record and applying a received record to it.

#include "network/messages/variables_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/network/messages/script_value_literals.h"
#include "tests/network/messages/test_network_object.h"

namespace {

using vorn::test::ScalarValue;

using VariablesOwner = vorn::test::TestNetworkObject;

// Holds names and values apart, so a test can list a name that has no value. Set also records the
// order of calls, which the map loses by sorting its keys.
class FakeVariableSpace final : public NetworkVariableSpace {
 public:
  std::vector<std::string> SynchronizedNames() const override { return names; }
  bool Get(const std::string& name, ScriptValue& value) const override {
    const auto found = values.find(name);
    if (found == values.end()) return false;
    value = found->second;
    return true;
  }
  void Set(const std::string& name, const ScriptValue& value) override {
    values[name] = value;
    setOrder.push_back(name);
  }
  std::vector<std::string> names;
  std::map<std::string, ScriptValue> values;
  std::vector<std::string> setOrder;
};

// The finder is a plain function without a fixture to refer to, so it reaches the current test's
// space through these two pointers.
FakeVariableSpace* installedSpace = nullptr;
NetworkObject* spaceOwner = nullptr;

// Compares addresses, not ids: only the fixture's own object has a space.
NetworkVariableSpace* FindFakeSpace(NetworkObject& object) {
  return &object == spaceOwner ? installedSpace : nullptr;
}

class VariablesRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installedSpace = &space;
    spaceOwner = &owner;
    InstallNetworkVariableSpaceFinder(FindFakeSpace);
  }
  // Space and owner die with the fixture, so the finder and both pointers are cleared before they
  // could dangle.
  void TearDown() override {
    InstallNetworkVariableSpaceFinder(nullptr);
    installedSpace = nullptr;
    spaceOwner = nullptr;
  }

  FakeVariableSpace space;
  VariablesOwner owner{NetworkId(2, 40)};
};

TEST_F(VariablesRecordTest, CaptureTakesTheHeldNamesWhoseValuesTheWriterTakes) {
  ScriptValue member;
  member.kind = ScriptValueKind::TeamMember;
  // "missing" has no value and "crew" holds a team member, which the writer refuses. Both are
  // skipped without ending the capture, as "locked" after them shows.
  space.names = {"fuel", "missing", "crew", "locked"};
  space.values = {{"fuel", ScalarValue(0.5f)}, {"crew", member}, {"locked", ScalarValue(1.0f)}};
  NetworkVariables record;
  // Capture has to replace what the record held, not add to it.
  record.variables.Add(NetworkVariable{RString("stale"), {}});
  CaptureVariables(record, &owner);
  EXPECT_EQ(record.owner, (NetworkRef{2, 40}));
  ASSERT_EQ(record.variables.Size(), 2);
  EXPECT_EQ(record.variables[0].name, "fuel");
  EXPECT_EQ(record.variables[1].name, "locked");
  EXPECT_EQ(record.variables[0].value.Size(), 8);  // type header and scalar
}

TEST_F(VariablesRecordTest, CaptureWithoutObjectOrSpaceLeavesOnlyTheOwner) {
  NetworkVariables record;
  record.owner = NetworkRef{2, 40};
  record.variables.Add(NetworkVariable{RString("stale"), {}});
  CaptureVariables(record, nullptr);
  EXPECT_EQ(record.owner, NetworkRef{});
  EXPECT_EQ(record.variables.Size(), 0);

  // This object has no space, yet its id still becomes the record's owner.
  VariablesOwner other(NetworkId(2, 41));
  CaptureVariables(record, &other);
  EXPECT_EQ(record.owner, (NetworkRef{2, 41}));
  EXPECT_EQ(record.variables.Size(), 0);
}

TEST_F(VariablesRecordTest, ApplySetsTheEntriesThatReadAndSkipsTheOthers) {
  space.names = {"fuel", "locked"};
  space.values = {{"fuel", ScalarValue(0.25f)}, {"locked", ScalarValue(1.0f)}};
  NetworkVariables record;
  CaptureVariables(record, &owner);
  // An entry in between that names an unknown type index.
  NetworkVariable broken{RString("bad"), {}};
  // Low byte first these make 65535, a positive header with no bytes behind it, so the entry
  // cannot be read.
  for (const uint8_t byte : {0xFF, 0xFF, 0x00, 0x00}) broken.value.Add(byte);
  AutoArray<NetworkVariable> entries;
  entries.Add(record.variables[0]);
  // Placed between two good entries, so that stopping at the first failure would lose "locked".
  entries.Add(broken);
  entries.Add(record.variables[1]);
  record.variables = entries;
  // Emptied so that the value checked at the end can only have come from the record.
  space.values.clear();

  ApplyVariables(record, owner);
  EXPECT_EQ(space.setOrder, (std::vector<std::string>{"fuel", "locked"}));
  EXPECT_EQ(space.values["fuel"], ScalarValue(0.25f));
}

TEST_F(VariablesRecordTest, ARecordOfAnotherObjectSetsNothing) {
  space.names = {"fuel"};
  space.values = {{"fuel", ScalarValue(0.25f)}};
  NetworkVariables record;
  CaptureVariables(record, &owner);
  // The entries stay readable and the object has a space, so the owner's id is the only reason
  // left for nothing to be set.
  record.owner = NetworkRef{2, 99};
  ApplyVariables(record, owner);
  EXPECT_TRUE(space.setOrder.empty());
}

}  // namespace
