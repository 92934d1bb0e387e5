// "playAction", "playActionNow", "playMove", "playMoveNow" and
// "playerAction": the name or [name, code] each hands the person moves,
// and the operands they refuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity.h"
#include "bindings/commands/handlers/person_move_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace {

// Replaces the installed person moves with a recorder that turns each call into one line of text,
// so a test can compare a script's effect with a plain list. The Object argument is dropped, so
// the lines don't tell which entity was moved.
class RecordedPersonMoves final : public ScriptPersonMoves {
 public:
  // Installing returns the handler that was there before, and the destructor puts it back.
  // Recorders that overlap must therefore end in reverse order of creation, as scoped locals do.
  RecordedPersonMoves() : previous_(InstallScriptPersonMoves(this)) {}
  ~RecordedPersonMoves() override { InstallScriptPersonMoves(previous_); }
  void PlayAction(Object&, const RString& name, const GameDataCode* code, bool now) override {
    Record("action", name, code, now);
  }
  void PlayMove(Object&, const RString& name, const GameDataCode* code, bool now) override {
    Record("move", name, code, now);
  }
  void PlayerAction(const RString& name, const GameDataCode* code) override { Record("player", name, code, false); }
  void SetMimic(Object&, const RString& name) override { Record("mimic", name, nullptr, false); }
  void SwitchMove(Object&, const RString& move) override { Record("switch", move, nullptr, false); }
  int32_t PullOutProjectiles(Object&) override {
    played.emplace_back("pull out");
    // A fixed count that the last test expects to get back through the script command.
    return 5;
  }
  void BreakLegs(Object&) override { played.emplace_back("break legs"); }
  std::vector<std::string> played;

 private:
  // Builds the kind, the name, then the code text in braces and " now" where they apply, as in
  // "action Salute {done = 1}". The test is on the pointer, not the text, so an empty block still
  // adds " {}" and differs from no code at all.
  void Record(const char* what, const RString& name, const GameDataCode* code, bool now) {
    std::string line = std::string(what) + " " + name.CStr();
    if (code != nullptr) line += " {" + std::string(code->Text().CStr()) + "}";
    if (now) line += " now";
    played.push_back(line);
  }
  ScriptPersonMoves* previous_;
};

class PersonMoveCommandsTest : public GameCommandsTest {
 protected:
  void TearDown() override {
    // The tests set this variable in the default namespace, so it is overwritten with an empty
    // value before the base fixture tears down.
    State().VarSet("man", GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }
  WorldScriptObjects objects_;
};

TEST_F(PersonMoveCommandsTest, EachFormHandsItsNameAndCodeAndMalformedOperandsPlayNothing) {
  const Ref<Entity> man(new Entity(nullptr, nullptr, CreationRecord{}));
  State().VarSet("man", GameValueFromWorldObject(man.Get()), false, false, &DefaultNamespace());
  struct Case {
    const char* script;
    const char* played;  // null: nothing
  };
  // The refused rows cover an array without code, a number in place of code, name and code
  // swapped, a number as the name, and objNull as the person.
  const Case cases[] = {
      {"man playAction \"Salute\"", "action Salute"},
      {"man playAction [\"Salute\", {done = 1}]", "action Salute {done = 1}"},
      {"man playActionNow \"Salute\"", "action Salute now"},
      {"man playMove \"Walk\"", "move Walk"},
      {"man playMove [\"Walk\", {}]", "move Walk {}"},
      {"man playMoveNow \"Walk\"", "move Walk now"},
      {"playerAction \"Salute\"", "player Salute"},
      {"playerAction [\"Salute\", {x}]", "player Salute {x}"},
      {"man playAction [\"Salute\"]", nullptr},
      {"man playAction [\"Salute\", 5]", nullptr},
      {"man playMove [{}, \"Walk\"]", nullptr},
      {"playerAction [1, {x}]", nullptr},
      {"objNull playAction \"Salute\"", nullptr},
      {"man setMimic \"smile\"", "mimic smile"},
      {"objNull setMimic \"smile\"", nullptr},
      {"man switchMove \"Walk\"", "switch Walk"},
      {"objNull switchMove \"Walk\"", nullptr},
      {"pullOutProjectiles man", "pull out"},
      {"breakLegs man", "break legs"},
      {"breakLegs objNull", nullptr},
  };
  for (const Case& c : cases) {
    // A new recorder for each row starts with an empty list, so calls from one script can't count
    // towards the next.
    RecordedPersonMoves moves;
    Run(c.script);
    // Refused operands must also leave EvalOK: the commands do nothing and raise no script error.
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
    // A null expectation becomes an empty list, not a list holding one empty string.
    const std::vector<std::string> expected =
        c.played != nullptr ? std::vector<std::string>{c.played} : std::vector<std::string>{};
    EXPECT_EQ(moves.played, expected) << c.script;
  }
}

TEST_F(PersonMoveCommandsTest, PullingOutProjectilesAnswersHowManyWent) {
  const Ref<Entity> man(new Entity(nullptr, nullptr, CreationRecord{}));
  State().VarSet("man", GameValueFromWorldObject(man.Get()), false, false, &DefaultNamespace());
  RecordedPersonMoves moves;
  const GameValue count = Run("pullOutProjectiles man");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_EQ(count.GetScalar(), 5.0f);
}

}  // namespace
}  // namespace vorn::test
