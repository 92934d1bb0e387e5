/*
 * Builds values of the game types, then checks their text, type, equality and what is left of them
 * after a save and a load. The fixture registers the types with a GameState; Save writes a value
 * inside a class named "holder", and Load reads that class back in two passes. Small objects,
 * targets and members give the values something to link to, and FixtureWorld answers the lookups
 * that turn a saved id or place back into a pointer. The config tests also fill the global
 * configuration, which they share with the rest of the process and clear when done.
 */
#include "bindings/commands/values/game_value_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "bindings/commands/values/world_scheduled_scripts.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/script_vm.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A world object as far as a value sees one.
class FixtureObject final : public ScriptObject {
 public:
  FixtureObject(const char* name, ScriptNetworkId id) : name_(name), id_(id) {}
  RString GetDebugName() const override { return name_; }
  ScriptNetworkId GetNetworkId() const override { return id_; }

 private:
  RString name_;
  ScriptNetworkId id_;
};

// Holds its object by a link that does not keep it alive, so GetObject turns null when the
// object's last Ref goes while the target itself lives on.
class FixtureTarget final : public ScriptTarget {
 public:
  explicit FixtureTarget(ScriptObject* object) : object_(object) {}
  ScriptObject* GetObject() const override { return object_.Get(); }
  LSError Serialize(ParamArchive& archive) override {
    // The marker shows in the saved text that the target wrote its own members. On a load the
    // number read goes into this local and is dropped.
    int32_t marker = 7;
    return archive.SerializeInt("targetMarker", marker, 0);
  }

 private:
  LLink<ScriptObject> object_;
};

class FixtureMember final : public ScriptTeamMember {
 public:
  RString GetDebugText() const override { return "Agent 0x1"; }
  LSError Serialize(ParamArchive& archive) override {
    int32_t marker = 9;
    return archive.SerializeInt("memberMarker", marker, 0);
  }
};

// Objects found by network id, and scheduled scripts in a fixed list.
class FixtureWorld final : public GameObjectLinks, public ScheduledScriptList {
 public:
  // Building a FixtureWorld installs it at once, so it has to exist before a value is saved or
  // loaded through it. The destructor puts the earlier links and list back, which means that two
  // of these must end in the reverse order of their making.
  FixtureWorld() {
    previousLinks_ = InstallGameObjectLinks(this);
    previousList_ = InstallScheduledScriptList(this);
  }
  ~FixtureWorld() override {
    InstallGameObjectLinks(previousLinks_);
    InstallScheduledScriptList(previousList_);
  }

  // Gives the first object whose id matches, or null when there is none; the archive plays no
  // part. A null answer is a normal result and loads as the null object.
  ScriptObject* FindByNetworkId(const ParamArchive&, const ScriptNetworkId& id) override {
    for (FixtureObject* object : objects) {
      if (object->GetNetworkId() == id) return object;
    }
    return nullptr;
  }
  int Count() const override { return static_cast<int>(scripts.size()); }
  ScriptVM* At(int index) const override {
    // Both ends are tested because saved places need not lie in the list: the tests below load -1
    // and 5.
    return index >= 0 && index < Count() ? scripts[index] : nullptr;
  }

  // Plain pointers that own nothing: a test keeps its objects and scripts alive for as long as it
  // saves and loads through this world.
  std::vector<FixtureObject*> objects;
  std::vector<ScriptVM*> scripts;

 private:
  GameObjectLinks* previousLinks_;
  ScheduledScriptList* previousList_;
};

class GameValueFixture : public ::testing::Test {
 protected:
  GameValueFixture() {
    // Without this step CreateValue refuses the types as unknown, as the state with no added types
    // shows further down.
    for (int i = 0; i < kGameTypeCount; ++i) state.NewType(GameTypeInfoAt(i));
  }

  // Hands the state to a saving archive as its first parameter. Load sets the same state on its
  // archive by kArchiveGameStateParam instead.
  AutoArray<void*> Params() {
    AutoArray<void*> params;
    params.Add(&state);
    return params;
  }

  // The version chooses the form written: with 1 a script value saves a place and a side its name,
  // while 0x20001 and 0x2FFFF make an object value write its network id.
  std::string Save(GameValue value, int version = 1) {
    ParamArchiveSave save(version, Params());
    ParamArchive holder;
    // The class name has to stay the same here, in Load and in SavedValue, or a saved text would
    // not open again.
    EXPECT_TRUE(save.OpenSubclass("holder", holder));
    EXPECT_EQ(value.Serialize(holder), LSOK);
    save.CloseSubclass(holder);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  }

  LSError Load(const std::string& text, GameValue& into) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    EXPECT_TRUE(load.LoadStream(in)) << text;
    load.SetParam(&state, kArchiveGameStateParam);
    LSError result = LSOK;
    // Links can be resolved only after the first pass has read the data, so the same value is run
    // through both passes, with the class opened afresh for each. A failing pass ends the loop and
    // its result is returned, so an error from the first pass is not hidden by the second.
    for (int pass = 1; pass <= 2 && result == LSOK; ++pass) {
      load.SetPass(pass);
      ParamArchive holder;
      EXPECT_TRUE(load.OpenSubclass("holder", holder));
      result = into.Serialize(holder);
      load.CloseSubclass(holder);
    }
    return result;
  }

  // A saved value written by hand: the type and the members of its class.
  static std::string SavedValue(const char* type, const std::string& members, int version = 1) {
    // Follows the nesting that Save produces. For example SavedValue("SIDE", "value=\"PURPLE\";")
    // gives version=1, then class holder, in it class data, and in that type[]={"SIDE"} followed
    // by value="PURPLE".
    return "version=" + std::to_string(version) + ";\r\nclass holder\r\n{\r\nclass data\r\n{\r\ntype[]={\"" +
           type + "\"};\r\n" + members + "\r\n};\r\n};\r\n";
  }

  // Blanks inside quotes and between words go too, so "class value {" becomes "classvalue{". The
  // result is for searching only and would not load.
  static std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
      if (c != '\r' && c != '\n' && c != '\t' && c != ' ') line += c;
    }
    return line;
  }

  vorn::test::ReportLogOpen logs;
  GameState state;
  // Catches the reported texts, so a test can look for a message by its slot. A test that expects
  // two messages clears it in between.
  RecordingFrameFunctions recorded;
};

TEST_F(GameValueFixture, TextsOfNullAndDefaultValues) {
  struct Case {
    const char* what;
    GameValue value;
    const char* text;
  };
  // A number that belongs to no side reads ERROR, both below the range and above it, while a
  // freshly created side is a proper one named UNKNOWN. An empty config value has an empty text
  // where the other empty links have a <NULL> text.
  const Case cases[] = {
      {"created side", GameValue(CreateGameDataSide(nullptr)), "UNKNOWN"},
      {"west", GameValueExt(TWest), "WEST"},
      {"resistance", GameValueExt(TGuerrila), "GUER"},
      {"ambient life", GameValueExt(TAmbientLife), "AMBIENT LIFE"},
      {"side 12", GameValue(new GameDataSide(12)), "ERROR"},
      {"side -1", GameValue(new GameDataSide(-1)), "ERROR"},
      {"created object", GameValue(CreateGameDataObject(nullptr)), "<NULL-object>"},
      {"created script", GameValue(CreateGameDataScript(nullptr)), "<NULL-script>"},
      {"created target", GameValue(CreateGameDataTarget(nullptr)), "<NULL-target>"},
      {"created member", GameValue(CreateGameDataTeamMember(nullptr)), "<NULL - team member>"},
      {"created config", GameValue(CreateGameDataConfig(nullptr)), ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.value.GetText().CStr(), c.text) << c.what;
}

TEST_F(GameValueFixture, TypesAndTypeNames) {
  struct Case {
    GameValue value;
    const GameType& type;
    const char* typeName;
  };
  // Several of these values link to nothing, yet they keep their own type and are not nil: a null
  // object is still an object.
  const Case cases[] = {
      {GameValueExt(static_cast<ScriptObject*>(nullptr)), GameObject, "object"},
      {GameValueExt(TEast), GameSide, "side"},
      {GameValueExt(ParamEntryPtr()), GameConfig, "config"},
      {GameValueExt(static_cast<ScriptVM*>(nullptr)), GameScript, "script"},
      {GameValue(new GameDataTarget()), GameTarget, "target"},
      {GameValueExt(static_cast<ScriptTeamMember*>(nullptr)), GameTeamMember, "teamMember"},
      {GameValue(new GameDataCode()), GameCode, "code"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.value.GetType() == c.type) << c.typeName;
    EXPECT_STREQ(c.value.GetData()->GetTypeName(), c.typeName);
    EXPECT_FALSE(c.value.GetData()->IsNil());
  }
}

TEST_F(GameValueFixture, LinksReadNullOnceTheirThingIsGone) {
  // These three Refs are the only owners. The values made below hold links, so clearing a Ref
  // deletes the thing although values still name it.
  Ref<FixtureObject> object = new FixtureObject("crate 1", {2, 5});
  Ref<FixtureTarget> target = new FixtureTarget(object.Get());
  Ref<FixtureMember> member = new FixtureMember();
  const GameValue objectValue = GameValueExt(object.Get());
  // The clone links to the same object and does not copy it, which is why it compares equal to the
  // value it came from.
  const GameValue copy(objectValue.GetData()->Clone());
  const GameValue targetValue(new GameDataTarget(target.Get()));
  const GameValue memberValue = GameValueExt(member.Get());
  const GameValue nullObject(CreateGameDataObject(nullptr));

  EXPECT_STREQ(objectValue.GetText().CStr(), "crate 1");
  EXPECT_STREQ(targetValue.GetText().CStr(), "crate 1");
  EXPECT_STREQ(memberValue.GetText().CStr(), "Agent 0x1");
  EXPECT_TRUE(copy.IsEqualTo(objectValue));
  EXPECT_FALSE(objectValue.IsEqualTo(nullObject));

  // Deletes the object. The value's own link and the one inside the target both go null, and the
  // value now equals a null object, which it did not a few lines above.
  object = nullptr;
  EXPECT_STREQ(objectValue.GetText().CStr(), "<NULL-object>");
  EXPECT_TRUE(objectValue.IsEqualTo(nullObject));
  // The target is still there but its object is not.
  EXPECT_STREQ(targetValue.GetText().CStr(), "<NULL-target>");
  // Now the target goes as well, so the same text is reached by the value's own link being empty,
  // no longer by the target's missing object.
  target = nullptr;
  member = nullptr;
  EXPECT_STREQ(targetValue.GetText().CStr(), "<NULL-target>");
  EXPECT_STREQ(memberValue.GetText().CStr(), "<NULL - team member>");
  EXPECT_TRUE(memberValue.IsEqualTo(GameValue(CreateGameDataTeamMember(nullptr))));
}

TEST_F(GameValueFixture, SidesCompareByNumber) {
  EXPECT_TRUE(GameValueExt(TWest).IsEqualTo(GameValueExt(TWest)));
  EXPECT_FALSE(GameValueExt(TWest).IsEqualTo(GameValueExt(TEast)));
  const GameValue side = GameValueExt(TCivilian);
  EXPECT_TRUE(GameValue(side.GetData()->Clone()).IsEqualTo(side));
}

TEST_F(GameValueFixture, TypesWithoutACreateFunctionAreRefused) {
  // GameVector is registered but has no function to create a value, which is a different fault
  // from a type the state does not know. Both give a null value and differ in the message.
  EXPECT_TRUE(state.CreateValue(GameVector).IsNull());
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Missing create function"));
  recorded.Clear();
  // A second state without the added types: GameSide is unknown here, while the fixture's state
  // creates it in the last check.
  GameState coreOnly;
  EXPECT_TRUE(coreOnly.CreateValue(GameSide).IsNull());
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Unknown data type"));
  EXPECT_STREQ(state.CreateValue(GameSide).GetText().CStr(), "UNKNOWN");
}

// Configuration entries, over a small game configuration.
class ConfigValueFixture : public GameValueFixture {
 protected:
  ConfigValueFixture() {
    const std::string text =
        "class CfgVehicles { class Car { speed = 10; }; class Truck : Car {}; };";
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    // The configuration is global, so entries left by earlier code are removed before the small
    // one is parsed into it.
    GlobalConfig().Clear();
    EXPECT_EQ(GlobalConfig().ParseStream(in), LSOK);
    // This name is the first part of the path in an entry's text and in a saved path.
    GlobalConfig().SetName("config.bin");
  }
  // Runs after the test's local values are gone, so no entry pointer made in the test outlives the
  // classes it points into.
  ~ConfigValueFixture() override { GlobalConfig().Clear(); }

  static ParamEntryPtr Car() { return GlobalConfig().FindEntry("CfgVehicles").GetEntry("Car"); }

  std::string SavedPath(const std::string& names) {
    return SavedValue("CONFIG", "path[]={" + names + "};");
  }
};

TEST_F(ConfigValueFixture, TextIsThePathFromTheRoot) {
  EXPECT_STREQ(GameValueExt(Car()).GetText().CStr(), "config.bin/CfgVehicles/Car");
  // A value entry has no enclosing class of its own to climb through.
  EXPECT_STREQ(GameValueExt(Car().GetEntry("speed")).GetText().CStr(), "speed");
  EXPECT_FALSE(recorded.Contains(Slot::ErrF, ""));
}

TEST_F(ConfigValueFixture, EqualityIsByEntryWhateverTheOwner) {
  const ParamEntryPtr car = Car();
  ParamClass* const vehicles = GlobalConfig().FindEntry("CfgVehicles")->GetClassInterface();
  // The same entry is paired with an owner given by hand, so only the entry itself can make the
  // two values equal.
  const ParamEntryPtr throughOtherOwner(vehicles, car.GetPointer());
  EXPECT_TRUE(GameValueExt(car).IsEqualTo(GameValueExt(throughOtherOwner)));
  // Truck derives from Car and adds nothing, so a comparison by content could take them for the
  // same; by entry they differ.
  EXPECT_FALSE(GameValueExt(car).IsEqualTo(
      GameValueExt(GlobalConfig().FindEntry("CfgVehicles").GetEntry("Truck"))));
}

TEST_F(ConfigValueFixture, SavedPathsReloadFromTheGameConfiguration) {
  const std::string saved = Save(GameValueExt(Car()));
  EXPECT_NE(OneLine(saved).find("path[]={\"config.bin\",\"CfgVehicles\",\"Car\"}"), std::string::npos)
      << OneLine(saved);
  struct Case {
    const char* what;
    std::string text;
    const char* reloaded;
  };
  // The first name is not compared on loading: "mission.sqm" or "x" still starts at the global
  // configuration, and the remaining names are looked up from there. For "x", "CfgVehicles",
  // "Boat" the second name is found and the third is not, so the value ends empty. A lost entry is
  // no archive error, hence LSOK in every row.
  const Case cases[] = {
      {"saved value", saved, "config.bin/CfgVehicles/Car"},
      {"another root", SavedPath("\"mission.sqm\",\"CfgVehicles\",\"Truck\""),
       "config.bin/CfgVehicles/Truck"},
      {"second name gone", SavedPath("\"x\",\"CfgBoats\",\"Car\""), ""},
      {"last name gone", SavedPath("\"x\",\"CfgVehicles\",\"Boat\""), ""},
      {"below a value", SavedPath("\"x\",\"CfgVehicles\",\"Car\",\"speed\",\"more\""), ""},
      {"one name", SavedPath("\"anything\""), "config.bin"},
      {"empty path", SavedPath(""), ""},
      {"no path", SavedValue("CONFIG", ""), ""},
  };
  for (const Case& c : cases) {
    // Starts at Car, so an empty text afterwards proves that the load cleared the old entry and
    // did not just leave the value alone.
    GameValue value(new GameDataConfig(Car()));
    EXPECT_EQ(Load(c.text, value), LSOK) << c.what;
    EXPECT_STREQ(value.GetText().CStr(), c.reloaded) << c.what;
  }
}

TEST_F(ConfigValueFixture, OverlongPathIsABadArchive) {
  std::string names;
  // The loop includes the limit itself and so writes one name more than kMaxPathNames; a limit of
  // 3 would give four names. Unlike a name that is not found, this fails the load.
  for (int i = 0; i <= GameDataConfig::kMaxPathNames; ++i) names += std::string(i ? "," : "") + "\"a\"";
  GameValue value;
  EXPECT_EQ(Load(SavedPath(names), value), LSStructure);
}

TEST_F(GameValueFixture, SavedFormsUseTheirKeys) {
  Ref<FixtureObject> object = new FixtureObject("crate", {1, 2});
  Ref<FixtureTarget> target = new FixtureTarget(object.Get());
  Ref<FixtureMember> member = new FixtureMember();
  const std::string memberText = OneLine(Save(GameValueExt(member.Get())));
  // Written with a capital V for members and a small v for targets. The search respects case, so
  // changing either key breaks its check, as it would break reading older saves.
  EXPECT_NE(memberText.find("classValue{memberMarker=9;}"), std::string::npos) << memberText;
  const std::string targetText = OneLine(Save(GameValue(new GameDataTarget(target.Get()))));
  EXPECT_NE(targetText.find("classvalue{targetMarker=7;}"), std::string::npos) << targetText;
  // Empty links write no reference and load empty.
  const std::string emptyTarget = OneLine(Save(GameValue(new GameDataTarget())));
  EXPECT_EQ(emptyTarget.find("classvalue"), std::string::npos) << emptyTarget;
  const std::string side = OneLine(Save(GameValueExt(TFriendly)));
  // A side is saved by name and not by number, so the text stays readable and does not depend on
  // the numbering.
  EXPECT_NE(side.find("value=\"FRIENDLY\""), std::string::npos) << side;
}

TEST_F(GameValueFixture, SidesReloadByNameAndAnUnknownNameLoadsUnknown) {
  GameValue side(new GameDataSide(TWest));
  EXPECT_EQ(Load(Save(GameValueExt(TLogic)), side), LSOK);
  EXPECT_STREQ(side.GetText().CStr(), "LOGIC");
  // The value holds LOGIC at this point, so UNKNOWN afterwards comes from the load. The unknown
  // name is reported, but the load still succeeds.
  EXPECT_EQ(Load(SavedValue("SIDE", "value=\"PURPLE\";"), side), LSOK);
  EXPECT_STREQ(side.GetText().CStr(), "UNKNOWN");
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Unknown enum value PURPLE"));
}

TEST_F(GameValueFixture, NetworkFormCarriesTheIdAndResolvesInTheSecondPass) {
  FixtureWorld world;
  // The second number is 2 to the power 32, one more than 32 bits can hold. Cut to 32 bits it
  // would be saved as 0 and not as 4294967296.
  Ref<FixtureObject> object = new FixtureObject("jeep", {3, 0x100000000LL});
  world.objects.push_back(object.Get());
  const std::string saved = Save(GameValueExt(object.Get()), 0x20001);
  const std::string line = OneLine(saved);
  EXPECT_NE(line.find("creator=3;"), std::string::npos) << line;
  EXPECT_NE(line.find("id=4294967296;"), std::string::npos) << line;

  GameValue value(CreateGameDataObject(nullptr));
  EXPECT_EQ(Load(saved, value), LSOK);
  EXPECT_STREQ(value.GetText().CStr(), "jeep");

  // An id that names nothing loads the null object; an empty link writes
  // zeros.
  GameValue missing(CreateGameDataObject(nullptr));
  // Creator 3 is the jeep's, so only the second number differs: matching the creator alone must
  // not be enough to find the object.
  EXPECT_EQ(Load(SavedValue("OBJECT", "creator=3;id=99;", 0x20001), missing), LSOK);
  EXPECT_STREQ(missing.GetText().CStr(), "<NULL-object>");
  const std::string empty = OneLine(Save(GameValue(CreateGameDataObject(nullptr)), 0x2FFFF));
  EXPECT_NE(empty.find("creator=0;id=0;"), std::string::npos) << empty;
}

TEST_F(GameValueFixture, ScriptsSaveTheirPlaceAmongTheSavableScripts) {
  FixtureWorld world;
  ScriptVM notSaved(state);
  notSaved.Context().DisableSerialization();
  ScriptVM first(state);
  ScriptVM second(state);
  // The script that is not saved stands in the middle on purpose. The second script is at index 2
  // of the list but saves as 1, because only savable scripts are counted, and the load has to skip
  // the same script to get from 1 back to index 2.
  world.scripts = {&first, &notSaved, &second};

  struct Case {
    const char* what;
    ScriptVM* script;
    const char* saved;
    const ScriptVM* reloaded;
  };
  const Case cases[] = {
      {"first", &first, "value=0;", &first},
      {"after a script that is not saved", &second, "value=1;", &second},
      {"serialization disabled", &notSaved, "value=-1;", nullptr},
      {"no script", nullptr, "value=-1;", nullptr},
  };
  for (const Case& c : cases) {
    const std::string saved = Save(GameValueExt(c.script));
    EXPECT_NE(OneLine(saved).find(c.saved), std::string::npos) << c.what << ": " << saved;
    // Begins with a script set, so the two rows that save -1 show that loading empties the value.
    GameValue value(new GameDataScript(&first));
    EXPECT_EQ(Load(saved, value), LSOK) << c.what;
    EXPECT_EQ(static_cast<const GameDataScript*>(value.GetData())->GetScript(), c.reloaded)
        << c.what;
  }
  GameValue outside(new GameDataScript(&first));
  // Only two scripts can be saved, so place 5 is past the end. It loads as the null script and not
  // as an error.
  EXPECT_EQ(Load(SavedValue("SCRIPT", "value=5;"), outside), LSOK);
  EXPECT_STREQ(outside.GetText().CStr(), "<NULL-script>");
}

// The list over the process's World: a script value saves the place of
// its script among the World's savable scheduled scripts and finds the
// script there again when it loads.
TEST_F(GameValueFixture, ScriptsSaveTheirPlaceAmongTheWorldsScheduledScripts) {
  World world(nullptr, false);
  // Saving goes through the process's World, so this one must be it. The check stands before the
  // list is installed, and leaving the test here leaves nothing to put back.
  ASSERT_EQ(GetWorld(), &world);
  ScheduledScriptList* const previous = InstallWorldScheduledScripts();
  const Ref<ScriptVM> notSaved = new ScriptVM(state);
  notSaved->Context().DisableSerialization();
  const Ref<ScriptVM> first = new ScriptVM(state);
  const Ref<ScriptVM> second = new ScriptVM(state);
  // The script that is not saved is added first, which moves the other two to indexes 1 and 2
  // while their saved places are 0 and 1.
  for (const Ref<ScriptVM>& script : {notSaved, first, second}) world.AddScriptVM(script, false);

  struct Case {
    const char* what;
    ScriptVM* script;
    const char* saved;
  };
  const Case cases[] = {
      {"first savable", first.Get(), "value=0;"},
      {"second savable", second.Get(), "value=1;"},
      {"serialization disabled", notSaved.Get(), "value=-1;"},
  };
  for (const Case& c : cases) {
    const std::string saved = Save(GameValueExt(c.script));
    EXPECT_NE(OneLine(saved).find(c.saved), std::string::npos) << c.what << ": " << saved;
    // Begins with the script that no load can give back, so whatever is found afterwards, null
    // included, was set by the load.
    GameValue value(new GameDataScript(notSaved.Get()));
    EXPECT_EQ(Load(saved, value), LSOK) << c.what;
    EXPECT_EQ(static_cast<const GameDataScript*>(value.GetData())->GetScript(),
              c.script == notSaved.Get() ? nullptr : c.script)
        << c.what;
  }
  // Put back by hand, as this test has no FixtureWorld to do it, and before the local World is
  // destroyed.
  InstallScheduledScriptList(previous);
}

TEST_F(ConfigValueFixture, ARunningScriptKeepsItsGameValuesThroughASave) {
  FixtureWorld world;
  const Ref<GameDataNamespace> space = new GameDataNamespace(&state, "saved script");
  ScriptVM other(state);
  world.scripts = {&other};
  Ref<FixtureObject> object = new FixtureObject("crate", {1, 2});
  Ref<FixtureMember> member = new FixtureMember();
  GameArrayType values;
  values.Add(GameValueExt(TGuerrila));
  values.Add(GameValueExt(Car()));
  values.Add(GameValueExt(&other));
  values.Add(GameValueExt(object.Get()));
  values.Add(GameValue(new GameDataTarget()));
  values.Add(GameValueExt(member.Get()));
  const Ref<GameDataCode> code =
      new GameDataCode(state, "_kept = _this; waitUntil {false}", space.Get());
  const Ref<ScriptVM> script = new ScriptVM(state, *code, GameValue(values), space.Get(), false);
  // The condition is never true, so the script is still waiting when it is saved. By then it holds
  // the array twice, as its argument and in _kept.
  EXPECT_FALSE(script->Simulate(100.0f));

  ParamArchiveSave save(1, Params());
  EXPECT_EQ(save.SerializeObject("script", *script, 0), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string saved(out.GetData(), out.GetTotal());
  // With VORN_WRITE_FUZZ_SEEDS naming a folder the state is also a seed of
  // the script state fuzz target, in text form as its first byte selects.
  if (const char* const seeds = std::getenv("VORN_WRITE_FUZZ_SEEDS")) {
    std::ofstream(std::string(seeds) + "/game_values.txt", std::ios::binary) << 't' << saved;
  }

  // Made from the state alone, with no code or argument, so what is checked below came out of the
  // archive.
  const Ref<ScriptVM> restored = new ScriptVM(state);
  QIStrStream in(saved.data(), static_cast<int32_t>(saved.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  load.SetParam(&state, kArchiveGameStateParam);
  // The restored script's namespace has to be current while it loads. It is reset at the end
  // because the state outlives the local Ref to the namespace.
  state.SetCurrentNamespace(space.Get());
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    ASSERT_EQ(load.SerializeObject("script", *restored, 0), LSOK);
  }
  const GameArrayType& loaded = restored->Argument().GetArray();
  // Stops the test on a wrong size, since the checks below index up to 5.
  ASSERT_EQ(loaded.Size(), 6);
  EXPECT_STREQ(loaded[0].GetText().CStr(), "GUER");
  EXPECT_STREQ(loaded[1].GetText().CStr(), "config.bin/CfgVehicles/Car");
  // The other script is the only one in the world's list, so it was saved as place 0 and is found
  // there again.
  EXPECT_EQ(static_cast<const GameDataScript*>(loaded[2].GetData())->GetScript(), &other);
  // Objects and team members are saved through layers not present here.
  EXPECT_STREQ(loaded[3].GetText().CStr(), "<NULL-object>");
  EXPECT_STREQ(loaded[4].GetText().CStr(), "<NULL-target>");
  EXPECT_STREQ(loaded[5].GetText().CStr(), "<NULL - team member>");
  state.SetCurrentNamespace(nullptr);
}

}  // namespace
