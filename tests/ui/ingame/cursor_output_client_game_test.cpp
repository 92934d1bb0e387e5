// The client's part for the server's action lists: both lists reach the
// game module's manager and the in-game UI, an entry whose action cannot be
// rebuilt is left out, an unreadable record is refused without reaching
// either, and every other message goes to the next part.

#include "ui/ingame/cursor_output_client_game.h"

#include <gtest/gtest.h>

#include <vector>

#include "bindings/scripting/cursor_natives.h"
#include "entities/entity_user_actions.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/format_registry.h"
#include "network/messages/object_message_items.h"
#include "world/abstract_ui.h"

namespace cursor_output_client_game_test {
namespace {

// Builds server messages and applies them to a CursorOutputClientGame whose ways out, the script
// manager, the in-game UI and the next client part, are recorders. Both list receivers fill the
// same kind of record, so one loop can check them alike. The script recorder is reached through an
// installed global slot and the UI through the callback handed to the game object, while a message
// that is not taken shows up as a call to the next part.
struct Lists {
  int calls = 0;
  std::vector<int32_t> mine;
  std::vector<int32_t> target;
  void Take(const std::vector<UIAction>& a, const std::vector<UIAction>& b) {
    ++calls;
    // The lists are cleared but the count is not: the types are those of the last call, calls
    // covers all of them.
    mine.clear();
    target.clear();
    for (const UIAction& entry : a) mine.push_back(entry.action->Type());
    for (const UIAction& entry : b) target.push_back(entry.action->Type());
  }
};

class RecordingScripts final : public game::ScriptActionManager {
 public:
  RecordingScripts() : previous_(game::InstallScriptActionManager(this)) {}
  ~RecordingScripts() override { game::InstallScriptActionManager(previous_); }
  void SetActions(const std::vector<UIAction>& a, const std::vector<UIAction>& b) override {
    lists.Take(a, b);
  }
  Lists lists;

 private:
  game::ScriptActionManager* previous_;
};

class RecordingUI final : public AbstractUI {
 public:
  void SetActionLists(const std::vector<UIAction>& a, const std::vector<UIAction>& b) override {
    lists.Take(a, b);
  }
  Lists lists;
};

class CountingNext final : public IClientGame {
 public:
  // Returning false lets a test see from Apply's result as well that a message was passed on.
  bool Apply(ClientGamePart, int32_t, NetworkMessage&) override {
    ++calls;
    return false;
  }
  int calls = 0;
};

OfferedAction Offered(int32_t type) {
  OfferedAction offered;
  offered.action = InputAction{type, NetworkId(), {}};
  offered.priority = 1.0f;
  return offered;
}

class CursorOutputClientGameTest : public testing::Test {
 protected:
  // The formats are registered before a test creates its first message, which is built from them.
  CursorOutputClientGameTest() : game_(next_, [this] { return &ui_; }) { RegisterFormats(); }
  CountingNext next_;
  RecordingUI ui_;
  RecordingScripts scripts_;
  CursorOutputClientGame game_;
};

TEST_F(CursorOutputClientGameTest, BothListsReachTheScriptsAndTheUI) {
  constexpr int32_t kHeal = 5;
  constexpr int32_t kGear = 69;
  constexpr int32_t kUnknownType = 100000;
  const NetworkMessageRef message =
      MakeCursorOutputMessage({Offered(kHeal), Offered(kUnknownType)}, {Offered(kGear)});
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(game_.Apply(ClientGamePart::Input, kUpdateServerCursorOutputType, *message));
  for (const Lists* lists : {&scripts_.lists, &ui_.lists}) {
    EXPECT_EQ(lists->calls, 1);
    EXPECT_EQ(lists->mine, std::vector<int32_t>{kHeal}) << "the unknown type is left out";
    EXPECT_EQ(lists->target, std::vector<int32_t>{kGear});
  }
  EXPECT_EQ(next_.calls, 0);
}

TEST_F(CursorOutputClientGameTest, OtherMessagesGoOnAndAnUnreadableRecordReachesNeither) {
  const NetworkMessageRef message = MakeCursorOutputMessage({Offered(5)}, {});
  ASSERT_NE(message, nullptr);
  // Part and type must both match: the right type for Weather and type 13 for Input each go on,
  // which makes two calls.
  EXPECT_FALSE(game_.Apply(ClientGamePart::Weather, kUpdateServerCursorOutputType, *message));
  EXPECT_FALSE(game_.Apply(ClientGamePart::Input, 13, *message));
  EXPECT_EQ(next_.calls, 2);
  // A foreign record in place of an entry.
  auto& target = *static_cast<AutoArray<NetworkMessageRef>*>(MessageItemField(
      *message, kUpdateServerCursorOutputType, "targetActions", NetworkDataType::MessageArray));
  target.Add(CreateNetworkMessage(181));
  // A refused message still counts as taken, so Apply returns true. One bad record discards the
  // whole message, including the good entry of type 5 in the other list.
  EXPECT_TRUE(game_.Apply(ClientGamePart::Input, kUpdateServerCursorOutputType, *message));
  EXPECT_EQ(game_.Refused(), 1);
  EXPECT_EQ(scripts_.lists.calls, 0);
  EXPECT_EQ(ui_.lists.calls, 0);
}

}  // namespace
}  // namespace cursor_output_client_game_test
