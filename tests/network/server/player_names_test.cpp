// Unique player names and the cleaning of texts that come from clients.

#include "network/server/player_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that a joining name which clashes, whatever its case, gets the first free number from 2
// up, and that client texts lose control characters and excess length.
TEST(UniquePlayerName, ClashesRenameCaseBlindAndRecheck) {
  std::vector<std::string> names;
  for (const std::string joining : {"Bob", "bob", "BOB", "Alice"}) {
    names.push_back(UniquePlayerName(joining, names));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Bob", "bob (2)", "BOB (3)", "Alice"}));
}

TEST(UniquePlayerName, NameTakenWithItsNumberMovesOn) {
  // "Bob (2)" and "bob (3)" are both taken, the latter despite its case, so the search goes on to
  // 4.
  EXPECT_EQ(UniquePlayerName("Bob", {"Bob", "Bob (2)", "bob (3)"}), "Bob (4)");
  EXPECT_EQ(UniquePlayerName("Bob", {"Bob (2)"}), "Bob");
}

TEST(ClientText, ControlCharactersGoneAndCutTo64) {
  // Only the control bytes go; the printable rest of the escape sequence, "[31m", stays.
  EXPECT_EQ(ClientText("Bo\nb\x1b[31m\x7f"), "Bob[31m");
  EXPECT_EQ(ClientText(std::string(100, 'x')).size(), kClientTextLimit);
  EXPECT_EQ(ClientText("face.paa"), "face.paa");
}

}  // namespace
