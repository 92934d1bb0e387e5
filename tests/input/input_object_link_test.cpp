/*
 * Takes one InputObjectLink through its life and checks that TheInput and the announcements follow
 * it.
 */
#include "input/input_object_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "input/input.h"
#include "tests/input/input_fixture.h"

namespace {

// Kept at file level because Record is a plain function and can carry no state of its own.
std::vector<Input*> announced;

void Record(Input* input) {
  announced.push_back(input);
}

TEST(InputObjectLinkTest, CreatesStepsResetsAndReleasesTheObjectOnce) {
  announced.clear();
  InputObjectLink link(&Record);
  link.Create();
  Input* const input = TheInput();
  ASSERT_NE(input, nullptr);
  link.Create();
  EXPECT_EQ(TheInput(), input);
  EXPECT_EQ(announced, std::vector<Input*>{input});

  const int64_t frames = input->FrameCounter();
  link.Update(1000, 16);
  EXPECT_EQ(input->FrameCounter(), frames + 1);

  UpdateKeyState(input->Keyboard().State(0x11), 1000, 16, 1000, true);
  input->DisableAction(3);
  link.ClearKeyState();
  EXPECT_EQ(input->Keyboard().GetKeyState(0x11).down, 0);
  EXPECT_FALSE(input->IsActionDisabled(3));

  link.Release();
  EXPECT_EQ(TheInput(), nullptr);
  // With no object left these calls do nothing, so null is announced only once.
  link.Release();
  link.Update(1016, 16);
  link.ClearKeyState();
  EXPECT_EQ(announced, (std::vector<Input*>{input, nullptr}));
}

}  // namespace
