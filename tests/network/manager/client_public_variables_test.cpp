// A client's public variables: an object not yet on the network waits in
// the resend queue, nothing goes out before GAME LOADED, and handlers are
// kept by name.
#include "network/manager/client_public_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "network/manager/network_client.h"

namespace client_public_variables_test {

// Checks which public variables ClientPublicVariables sends, queues or refuses, using a source
// that records every Send. PublicVariableTo asks ObjectValue for the name's object: an id with
// creator 0 puts the name and player in the queue, whether or not the state allows sending.
// ResendPublicVariables later sends the queue and empties it.
class ScriptVariables final : public IPublicVariableSource {
 public:
  std::optional<NetworkId> ObjectValue(const std::string& name) override {
    const auto found = objects.find(name);
    if (found == objects.end()) return std::nullopt;
    return found->second;
  }
  int32_t Send(const std::string& name, int32_t player) override {
    sent.emplace_back(name, player);
    return 0;
  }
  std::map<std::string, NetworkId> objects;
  std::vector<std::pair<std::string, int32_t>> sent;
};

TEST(ClientPublicVariablesTest, AnObjectNotOnTheNetworkWaitsAndNothingLeavesBeforeGameLoaded) {
  ScriptVariables scripts;
  scripts.objects["car"] = NetworkId{0, 5};   // not on the network yet
  scripts.objects["tent"] = NetworkId{3, 6};  // on the network
  ClientPublicVariables variables(scripts);

  // Both calls are refused with -1 before GAME LOADED, but "car" has creator 0 and is still
  // queued; "tent" has creator 3 and leaves no trace.
  EXPECT_EQ(variables.PublicVariableTo("car", 4, client_state::kMissionReceived), -1);
  EXPECT_EQ(variables.PublicVariableTo("tent", 4, client_state::kMissionReceived), -1);
  EXPECT_TRUE(scripts.sent.empty());
  EXPECT_EQ(variables.PublicVariableTo("car", 7, client_state::kGameLoaded), 0);
  EXPECT_EQ(variables.PublicVariableTo("score", 7, client_state::kPlaying), 0);
  using Sent = std::vector<std::pair<std::string, int32_t>>;
  EXPECT_EQ(scripts.sent, (Sent{{"car", 7}, {"score", 7}}));
  // The queue holds one entry per player. "car" for player 7 was sent and queued as well, while
  // "score", which is no object, was just sent.
  EXPECT_EQ(variables.Queue(), (Sent{{"car", 4}, {"car", 7}}));

  scripts.sent.clear();
  variables.ResendPublicVariables();
  EXPECT_EQ(scripts.sent, (Sent{{"car", 4}, {"car", 7}}));
  EXPECT_TRUE(variables.Queue().empty());

  variables.PublicVariableTo("car", 4, client_state::kConnected);
  variables.ClearPublicVariableQueue();
  scripts.sent.clear();
  variables.ResendPublicVariables();
  EXPECT_TRUE(scripts.sent.empty()) << "the mission start dropped the queue";
}

TEST(ClientPublicVariablesTest, ALaterHandlerReplacesTheEarlierOne) {
  // Handlers need no variable source, so none is given.
  ClientPublicVariables variables;
  EXPECT_EQ(variables.HandlerOf("v"), nullptr);
  variables.AddPublicVariableEventHandler("v", "hint 1");
  variables.AddPublicVariableEventHandler("v", "hint 2");
  ASSERT_NE(variables.HandlerOf("v"), nullptr);
  EXPECT_EQ(*variables.HandlerOf("v"), "hint 2");
}

}  // namespace client_public_variables_test
