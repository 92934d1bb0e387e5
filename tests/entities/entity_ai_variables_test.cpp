// An AI entity's named variables: stored under lower-case names, the
// entity marked for its general update on every set, and a synchronised
// variable's on-change statement run only when the value changes, with
// "_this", "_variable" and "_value".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_variables_test {

Object* gThisOf = nullptr;
// Stands in for turning an entity into a script value. It remembers which object was asked for and
// returns 42, a number easily recognised in the text of a run.
GameValue RecordedThis(Object* object) {
  gThisOf = object;
  return GameValue(42.0f);
}

// An entity whose "power" has an on-change statement, given as text or
// compiled, as a subscription brings it.
class WatchedEntity final : public EntityAI {
 public:
  // The text is set in both forms; the compiled form also fills the handler. The tests can thus
  // take either path with the same statement.
  WatchedEntity(EntityAIType* type, const char* statement, bool compiled) : EntityAI(nullptr, type, CreationRecord{}) {
    power_.name = "power";
    power_.handlerText = statement;
    if (compiled) CompileConfigCode(statement, power_.handler);
  }
  // Expects the name in lower case already, since it is compared as it stands. Other names go on
  // to the base class.
  const SynchronizedVariableDesc* FindOnChangeDeclaration(const char* lowerName) const override {
    return power_.name == lowerName ? &power_ : EntityAI::FindOnChangeDeclaration(lowerName);
  }
  // Counts the marks for update class 0 and ignores the others, without passing the call on.
  void MarkNetworkDirty(int32_t updateClass) override { generalMarks += updateClass == 0 ? 1 : 0; }
  int32_t generalMarks = 0;

 private:
  SynchronizedVariableDesc power_;
};

class EntityAIVariablesTest : public entities_test::EntityTest {
 protected:
  // The compiler is declared before the pointer to the previous one, so it exists when it is
  // installed here.
  EntityAIVariablesTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    entities_test::ParseConfig(config_, "class Lamp { scope = 2; synchronizedVariables[] = {\"Power\", 1}; };");
    type_ = new EntityAIType(config_.FindEntry("Lamp"));
    type_->Load(config_.FindEntry("Lamp"), nullptr);
    InstallEntityObjectValueHook(&RecordedThis);
    GlobalGameState().VarSet("changes", GameValue(GameArrayType()), false, false, nullptr);
  }
  ~EntityAIVariablesTest() override {
    InstallEntityObjectValueHook(nullptr);
    // The type and the cached types go first, while the configuration they were loaded from still
    // exists as a member.
    type_.Free();
    GVehicleTypeBank().ReleaseCache();
    InstallConfigCodeCompiler(previousCompiler_);
    GlobalGameState().VarSet("changes", GameValue(), false, false, nullptr);
  }
  // Each run of the statement as "variable=value this".
  static std::vector<std::string> Changes() {
    // The log is a script variable that the statement itself extends. Anything but an array reads
    // as no runs.
    const GameValue log = GlobalGameState().VarGet("changes", false, nullptr);
    std::vector<std::string> texts;
    if (log.GetType() != GameArray) return texts;
    for (int32_t i = 0; i < log.GetArray().Size(); ++i) {
      const GameArrayType& run = log.GetArray()[i].GetArray();
      if (run.Size() != 3) continue;
      // The value is taken with GetText, which puts quotes around a string. The number 0.5 and the
      // string "0.5" therefore look different in the result.
      texts.push_back(std::string(run[0].GetString().CStr()) + "=" + run[1].GetText().CStr() + " " +
                      run[2].GetText().CStr());
    }
    return texts;
  }

  // Appends one entry of three parts per run, in the order that Changes reads them.
  static constexpr const char* kStatement = "changes = changes + [[_variable, _value, _this]]";
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  ParamFile config_;
  Ref<EntityAIType> type_;
};

TEST_F(EntityAIVariablesTest, TheStatementRunsOnlyForAChangedValue) {
  for (const bool compiled : {true, false}) {
    // Starts each round with an empty log, or the second form would also show the runs of the
    // first.
    GlobalGameState().VarSet("changes", GameValue(GameArrayType()), false, false, nullptr);
    const Ref<WatchedEntity> entity(new WatchedEntity(type_.Get(), kStatement, compiled));
    gThisOf = nullptr;
    // Four sets give three runs: 1 is new, the second 1 is equal and skipped, 0.5 differs, and the
    // string "0.5" differs by type. The spelling of the name changes each time but reaches the
    // same variable.
    entity->SetVariable("Power", GameValue(1.0f));
    entity->SetVariable("power", GameValue(1.0f));
    entity->SetVariable("POWER", GameValue(0.5f));
    entity->SetVariable("power", GameValue("0.5"));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"power=1 42", "power=0.5 42", "power=\"0.5\" 42"}))
        << (compiled ? "compiled" : "text") << ": a new variable, an equal value, a new value, another type";
    // The script's _this was made from this very entity.
    EXPECT_EQ(gThisOf, entity.Get());
    GameValue stored;
    ASSERT_TRUE(entity->Variables().VarGet("power", stored));
    EXPECT_EQ(stored.GetType(), GameString) << "the value is stored whatever runs";
  }
}

TEST_F(EntityAIVariablesTest, AVariableWithoutAStatementRunsNothingAndEverySetMarksTheEntity) {
  const Ref<WatchedEntity> entity(new WatchedEntity(type_.Get(), kStatement, true));
  ASSERT_NE(entity->FindOnChangeDeclaration("power"), nullptr);
  // A plain entity gets the declaration from its type. The configuration spells it "Power", yet it
  // is found in lower case.
  EXPECT_NE(Ref<EntityAI>(new EntityAI(nullptr, type_.Get(), CreationRecord{}))->FindOnChangeDeclaration("power"),
            nullptr)
      << "the type declares it, with no statement: the configuration gives none";
  // Taken as a base line, so marks made before this point don't count.
  const int32_t before = entity->generalMarks;
  entity->SetVariable("label", GameValue("dim"));
  // Sets an equal value on purpose: the on-change rule would skip it, but the mark for the update
  // must still be made.
  entity->SetVariable("label", GameValue("dim"));
  EXPECT_TRUE(Changes().empty());
  EXPECT_EQ(entity->generalMarks, before + 2) << "marked whether or not the value changed";
}

}  // namespace entity_ai_variables_test
