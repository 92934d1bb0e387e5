// A public variable from the server's own client to one player over the
// loopback interface: the server hands it to that player alone, and the
// headless client reads it with the value types it knows; a type it does
// not know leaves the variable unread, by name.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/mission_variables.h"
#include "network/manager/network_client.h"
#include "network/messages/script_value.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace public_variable_loopback_test {

using vorn::test::LoopbackServer;

// The network's own types and SIDE, a type that travels as an archive.
class TypesWithSide final : public ScriptValueTypeTable {
 public:
  explicit TypesWithSide(const ScriptValueTypeTable& base) : base_(base) {}
  int BuiltInCount() const override { return base_.BuiltInCount(); }
  const ScriptValueType* BuiltIn(int index) const override { return base_.BuiltIn(index); }
  const ScriptValueType* Find(const std::string& name) const override {
    return name == side_.name ? &side_ : base_.Find(name);
  }

 private:
  const ScriptValueTypeTable& base_;
  ScriptValueType side_{"SIDE", ScriptValueKind::Archived};
};

bool KeepArchiveBytes(const ScriptValueType&, const uint8_t* data, size_t size, ScriptValue& value) {
  value.archive.assign(data, data + size);
  return size > 0;
}

class OneSideVariable final : public IMissionVariables {
 public:
  std::optional<ScriptValue> Variable(std::string_view name) override {
    if (name != "demoSide") return std::nullopt;
    ScriptValue side;
    side.kind = ScriptValueKind::Archived;
    side.typeName = "SIDE";
    side.archive = {'s', 'i', 'd', 'e', 1};
    return side;
  }
};

class PublicVariableLoopbackTest : public ::testing::Test {
 protected:
  PublicVariableLoopbackTest() : builtIn_(DefaultScriptValueTypes()), withSide_(builtIn_) {
    previousTypes_ = InstallScriptValueTypes(&withSide_);
    InstallScriptArchivedValueLoader(&KeepArchiveBytes);
  }
  ~PublicVariableLoopbackTest() override {
    if (loop_.Created()) loop_.LocalClient().PublicVariables().SetVariables(nullptr);
    InstallScriptArchivedValueLoader(nullptr);
    InstallScriptValueTypes(previousTypes_);
  }

  const ScriptValueTypeTable& builtIn_;
  TypesWithSide withSide_;
  const ScriptValueTypeTable* previousTypes_ = nullptr;
  OneSideVariable variables_;
  LoopbackServer loop_;
};

TEST_F(PublicVariableLoopbackTest, ASideValueReachesTheOnePlayerItIsSentToAndIsReadThere) {
  ASSERT_TRUE(loop_.Create());
  loop_.LocalClient().PublicVariables().SetVariables(&variables_);
  HeadlessClient& ann = loop_.Join("Ann");
  HeadlessClient& bob = loop_.Join("Bob", "76561190000000152");
  HeadlessClient& cid = loop_.Join("Cid", "76561190000000153");
  // Cid knows only the network's own types.
  cid.SetScriptValueTypes(&builtIn_);

  ASSERT_GE(loop_.LocalClient().PublicVariables().PublicVariableTo("demoSide", LoopbackServer::Id(ann)), 0);
  ASSERT_GE(loop_.LocalClient().PublicVariables().PublicVariableTo("demoSide", LoopbackServer::Id(cid)), 0);
  ASSERT_NE(loop_.PumpUntilReceived(ann, NetworkMessagePublicVariableTo::kType), nullptr);
  ASSERT_NE(loop_.PumpUntilReceived(cid, NetworkMessagePublicVariableTo::kType), nullptr);
  loop_.RunFrames(5);

  const ScriptValue* const side = ann.PublicVariable("demoSide");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->kind, ScriptValueKind::Archived);
  EXPECT_EQ(side->typeName, "SIDE");
  EXPECT_EQ(side->archive, (std::vector<uint8_t>{'s', 'i', 'd', 'e', 1}));
  EXPECT_TRUE(ann.UnreadablePublicVariables().empty());
  // Sent to Ann and Cid only.
  EXPECT_EQ(bob.PublicVariable("demoSide"), nullptr);
  for (const RecordedMessage& message : bob.Received()) {
    EXPECT_NE(message.type, NetworkMessagePublicVariableTo::kType);
  }
  EXPECT_EQ(cid.PublicVariable("demoSide"), nullptr);
  EXPECT_EQ(cid.UnreadablePublicVariables(), std::vector<std::string>{"demoSide"});
}

}  // namespace public_variable_loopback_test
