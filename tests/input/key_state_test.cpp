/*
 * Drives single key and axis states through timed observations and checks the edges they leave. A
 * test frame clears the previous edges, passes one timestamped observation to UpdateKeyState and
 * turns the resulting flags into letters, so a whole sequence compares as a list of short strings.
 * The axis test does the same job directly on the thresholds derived from one value.
 */
#include "input/key_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One frame: the module's edges cleared, then the frame's observation.
struct Frame {
  uint32_t now;
  bool down;
};

// The edges and held flags a frame left, as letters: P pressed, R released,
// C clicked, B hold begun, H holding, D double tap pressed.
std::string Edges(const KeyState& state) {
  std::string edges;
  if (state.pressed) edges += 'P';
  if (state.released) edges += 'R';
  if (state.clicked) edges += 'C';
  if (state.holdBegun) edges += 'B';
  if (state.holding) edges += 'H';
  if (state.doubleTapPressed) edges += 'D';
  return edges;
}

std::vector<std::string> EdgesOfFrames(const std::vector<Frame>& frames) {
  KeyState state;
  std::vector<std::string> seen;
  for (const Frame& frame : frames) {
    // Edges belong to one frame, so they are cleared before the update; clearing afterwards would
    // wipe what Edges is about to read.
    ClearKeyEdges(state);
    UpdateKeyState(state, frame.now, 16, frame.now, frame.down);
    seen.push_back(Edges(state));
  }
  return seen;
}

TEST(KeyStateTest, ObservationsGiveTheirEdges) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    std::vector<std::string> edges;
  };
  // A key down for 150 clicks on release, while one down for 200 has begun a hold and its release
  // is no click. Presses 300 apart make a double tap and presses 500 apart do not. The press at
  // 1450 is only 150 after the double tap, yet counts as a plain press.
  const Case cases[] = {
      {"a click", {{1000, true}, {1150, false}}, {"P", "RC"}},
      {"a hold",
       {{1000, true}, {1100, true}, {1200, true}, {1220, true}, {1250, false}},
       {"P", "", "BH", "H", "R"}},
      {"a double tap", {{1000, true}, {1100, false}, {1300, true}}, {"P", "RC", "PD"}},
      {"a third press too soon after the double tap",
       {{1000, true}, {1100, false}, {1300, true}, {1350, false}, {1450, true}},
       {"P", "RC", "PD", "RC", "P"}},
      {"presses too far apart", {{1000, true}, {1100, false}, {1500, true}}, {"P", "RC", "P"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EdgesOfFrames(c.frames), c.edges) << c.what;
}

TEST(KeyStateTest, ResetReleasesWhatWasDown) {
  KeyState state;
  UpdateKeyState(state, 1000, 16, 1000, true);
  ResetKeyState(state);
  EXPECT_EQ(state.down, 0);
  EXPECT_EQ(state.released, 1);
  EXPECT_EQ(state.pressTime, 0u);
  // The key is already up, so a second reset has nothing to release and clears the released edge.
  ResetKeyState(state);
  EXPECT_EQ(state.released, 0);
}

TEST(AxisStateTest, ThresholdsFollowTheValue) {
  AxisState axis;
  UpdateAxisState(axis, 1000, 16, 1000, 0.3f);
  for (int i = 0; i < kAxisThresholds; ++i) {
    // A value of 0.3 holds thresholds 0 to 5 down and leaves the higher ones up.
    EXPECT_EQ(axis.thresholds[i].down, i <= 5 ? 1 : 0) << i;
  }
  ClearAxisEdges(axis);
  EXPECT_FLOAT_EQ(axis.previousValue, 0.3f);
  EXPECT_EQ(axis.thresholds[5].pressed, 0);
  // Reset zeroes the value but keeps previousValue at 0.3, and the thresholds that were down
  // report a release.
  ResetAxisState(axis);
  EXPECT_FLOAT_EQ(axis.value, 0.0f);
  EXPECT_FLOAT_EQ(axis.previousValue, 0.3f);
  EXPECT_EQ(axis.thresholds[0].released, 1);
}

}  // namespace
