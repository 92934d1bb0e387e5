// The statistics natives of the class "Man" called from a script on a
// script-made person: the text getters write the caller's declared out
// string, a name the person lacks leaves it as it was, and a time update
// counts the economy's running time since the last one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/central_economy.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/game_descriptors.h"
#include "src/script/vm/script_context.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
// Named, not anonymous: the test sources are compiled together.
namespace man_statistics_script {

using ::testing::PrintToString;

constexpr const char* kClasses =
    "class Object : Managed {}\n"
    "class EntityAI extends Object {}\n"
    "class Man extends EntityAI\n"
    "{\n"
    "\tproto native void StatGetCounter(string name, out string text);\n"
    "\tproto native void StatGetAsTime(string name, out string text);\n"
    "\tproto native void StatUpdateByTime(string name);\n"
    "}\n"
    "Man g_Man;\n"
    "void Make() { g_Man = new Man(); }\n"
    "void Forget() { delete g_Man; }\n"
    "string Counter(string name)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tg_Man.StatGetCounter(name, t);\n"
    "\treturn t;\n"
    "}\n"
    "string AsTime(string name)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tg_Man.StatGetAsTime(name, t);\n"
    "\treturn t;\n"
    "}\n"
    "void Tick(string name) { g_Man.StatUpdateByTime(name); }\n";

zrn::Instance* ConstructPerson(void* memory, const ScriptConstructParams& params) {
  return new (memory) Person(nullptr, dynamic_cast<EntityAIType*>(const_cast<EntityType*>(params.type)), params.id);
}
const NativeEntityFactory kPersons{sizeof(Person), &ConstructPerson};

class FixedEconomy final : public ICentralEconomy {
 public:
  float GetRunningTotal() const override { return total; }
  float total = 0.0f;
};

class ManStatisticsScript : public GameScriptsTest {
 protected:
  ManStatisticsScript() : type_(new EntityAIType(ParamEntryPtr())), previousEconomy_(GetCentralEconomy()) {
    SetCentralEconomy(&economy_);
  }
  ~ManStatisticsScript() override {
    if (GetGameScriptModule() != nullptr) GetGameScriptModule()->CallFunction("Forget");
    SetCentralEconomy(previousEconomy_);
  }
  void Load() {
    // The person's layer builds the script's Man; the descriptor takes the
    // factory when it is bound.
    InstallNativeEntityFactory("ManClass", &kPersons);
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    InstallNativeEntityFactory("ManClass", nullptr);
    ASSERT_TRUE(loaded) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    {
      const ScriptConstructScope scope(params);
      GetGameScriptModule()->CallFunction("Make");
    }
    const zrn::Variable* const made = GameGlobal("g_Man");
    ASSERT_TRUE(made != nullptr && made->value.p != nullptr) << PrintToString(Errors());
    person_ = dynamic_cast<Person*>(static_cast<zrn::WeakPtrTracker*>(made->value.p)->Target());
    ASSERT_NE(person_, nullptr);
  }
  static std::string Text(const char* function, const char* name) {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, {zrn::ScriptArg(name)});
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }

  // The errors of running the scripts (the fixture's sources declare
  // natives with no rows here, which the link reports).
  static std::vector<std::string> RunErrors() {
    std::vector<std::string> errors;
    for (const std::string& error : Errors())
      if (error.find("Linking non-existing") == std::string::npos) errors.push_back(error);
    return errors;
  }

  Ref<EntityAIType> type_;
  FixedEconomy economy_;
  ICentralEconomy* const previousEconomy_;
  Person* person_ = nullptr;
};

TEST_F(ManStatisticsScript, TheTextGettersWriteTheCallersOutString) {
  ASSERT_NO_FATAL_FAILURE(Load());
  person_->Statistics().Add("kills", 12.0f);
  person_->Statistics().Add("played", 7260.0f);
  struct Case {
    const char* function;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"Counter", "kills", "12"},
      {"AsTime", "played", "02:01"},
      {"AsTime", "kills", "00:00"},
      {"Counter", "absent", "untouched"},  // nothing to write
      {"AsTime", "Played", "untouched"},   // names are exact
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.function, c.name), c.text) << c.function << " " << c.name;
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

TEST_F(ManStatisticsScript, ATimeUpdateCountsTheEconomysRunningTimeSinceTheLast) {
  ASSERT_NO_FATAL_FAILURE(Load());
  person_->Statistics().Add("played", 0.0f);
  economy_.total = 60.0f;
  GetGameScriptModule()->CallFunction("Tick", {zrn::ScriptArg("played")});
  EXPECT_EQ(Text("AsTime", "played"), "00:01");
  economy_.total = 3660.0f;
  GetGameScriptModule()->CallFunction("Tick", {zrn::ScriptArg("played")});
  GetGameScriptModule()->CallFunction("Tick", {zrn::ScriptArg("played")});  // no time since: nothing added
  EXPECT_EQ(Text("AsTime", "played"), "01:01");
  EXPECT_EQ(Text("Counter", "played"), "3660");
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

}  // namespace man_statistics_script
}  // namespace game::test
