#pragma once
// The global interpreter with the game's types and tables registered once
// for the test program, and helpers that evaluate script text in it with a
// clean error state.

#include <gtest/gtest.h>

#include <string>

#include "config/serialize_class.h"
#include "exprscript/game_state.h"

namespace vorn::test {

class GameCommandsTest : public ::testing::Test {
 protected:
  // The game's types exist before the test makes its first value: a value
  // of a type not registered yet has no type.
  GameCommandsTest() { State(); }

  // The global interpreter lives on after the test: an error left in its
  // bottom context would hold its text to the end of the program.
  void TearDown() override { State().SetError(EvalOK, SourceDocPos()); }

  // The global interpreter, the game's vocabulary registered.
  static GameState& State();

  // Evaluates the statements with the error cleared first.
  GameValue Run(const char* text);
  // The result's text, or "error <code>" when the statements left an error.
  std::string Text(const char* text);
  EvalError Error() const { return State().GetLastErrorCode(); }
  std::string ErrorText() const { return State().GetLastErrorText().CStr(); }

  // A saved game's text of the script under "script", in an archive of the
  // version, and its reading back in both passes the way a saved game is
  // read: with the default namespace current.
  static std::string SaveScript(SerializeClass& script, int version);
  static void LoadScript(const std::string& text, SerializeClass& script);
};

}  // namespace vorn::test
