#include "network/manager/action_request_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ActionRequestTextTest, AnActionComesBackAsItWent) {
  InputAction action;
  action.type = 104;
  action.target = NetworkId(2, 123456789012LL);
  action.params = {0x03, 0x00, 0xab, 0xff};
  const std::string text = WriteActionRequestText(action);
  EXPECT_EQ(text, "@104:2:123456789012:0300abff");
  EXPECT_EQ(ReadActionRequestText(text), action);
  action.params.clear();
  action.target = NetworkId();
  EXPECT_EQ(ReadActionRequestText(WriteActionRequestText(action)), action);
  EXPECT_EQ(ReadActionRequestText("@59:2:7:0A0b")->params, (std::vector<uint8_t>{0x0a, 0x0b}));
}

TEST(ActionRequestTextTest, AnythingElseReadsAsNoRequest) {
  const std::string tooLong = "@59:2:7:" + std::string(kMaxActionRequestText, '0');
  const std::vector<std::string> texts = {"", "ActionOpen", "59:2:7:", "@", "@59", "@59:2:7", "@59:2:7::", "@59:2:x:", "@:2:7:", "@59:2:7:0",
        "@59:2:7:0g", "@99999999999:2:7:", "@59:2:99999999999999999999:", "@59:-:7:", "@ 59:2:7:", tooLong};
  for (const std::string& text : texts) {
    EXPECT_FALSE(ReadActionRequestText(text).has_value()) << text;
  }
}

TEST(ActionRequestTextTest, TheActionsAnEntityOffersGoByRequestAndTheRestInTheInput) {
  struct Case {
    int32_t type;
    bool byRequest;
  };
  // The device switches and tuning (radios, transmitters, stations) are
  // the entity's offers, as its lights and its user actions are.
  // Hiding a corpse is the corpse's offer to the one who hides it.
  const Case cases[] = {{9, true},   {32, true},  {59, true},  {86, false}, {87, true},  {92, true},
                        {93, true},  {96, true},  {97, false}, {100, false}, {117, false}};
  for (const Case& c : cases) EXPECT_EQ(IsEntityRequestActionType(c.type), c.byRequest) << c.type;
}

}  // namespace
