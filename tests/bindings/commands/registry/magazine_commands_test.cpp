// Scripts read and fill magazines and weapon chambers cartridge by
// cartridge: only ammunition classes count, a list never passes its
// capacity, and the server's changes go out as the cartridge requests.

#include "bindings/commands/handlers/magazine_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/cartridge_command_seams.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "game/inventory/cartridge_list.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/game/inventory/magazine_fixture.h"
#include "world/world_network.h"

namespace vorn::test {
namespace magazine_commands_test {
namespace {

// What the commands asked of the network.
class CartridgeRequests final : public ScriptCartridgeNetwork {
 public:
  void AskForSetMagazineAmmo(Magazine&) override { ++magazineRequests; }
  // Keeps the muzzle index instead of a count, so a test can tell which chamber was asked for as
  // well as how often; the cartridges themselves are not recorded.
  void AskForSetChamberAmmo(EntityAI&, int32_t muzzle, const CartridgeList&) override { chamberRequests.push_back(muzzle); }
  void MarkObjectDirty(NetworkObject&) override { ++dirtyMarks; }
  int magazineRequests = 0;
  std::vector<int32_t> chamberRequests;
  int dirtyMarks = 0;
};

// A weapon of two muzzles, "MUZZLE_A" (a chamber of 3) and "Second" (1).
class TwoMuzzleWeapon final : public InventoryItem {
 public:
  TwoMuzzleWeapon() : InventoryItem(nullptr) {}
  // Adds the weapon kind to what an inventory item already claims. The object is built on a null
  // type, so this override is what makes it pass as a weapon.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || InventoryItem::IsKindOf(kind);
  }
  CartridgeList chambers[2];
};

// Describes the muzzles of the fixture's weapon to the commands. The names, the sizes and the
// chamber array must agree on the order: 0 is "MUZZLE_A" with room for 3, 1 is "Second" with room
// for 1.
class TwoMuzzleChambers final : public ScriptWeaponChambers {
 public:
  int32_t MuzzleCount(EntityAI& weapon) override { return 2; }
  RString MuzzleClassName(EntityAI&, int32_t muzzle) override { return muzzle == 0 ? "MUZZLE_A" : "Second"; }
  CartridgeList* Chamber(EntityAI& weapon, int32_t muzzle) override {
    // The cast is unchecked: it relies on the fixture making no weapon but a TwoMuzzleWeapon. The
    // muzzle must be 0 or 1, the range MuzzleCount announces.
    return &static_cast<TwoMuzzleWeapon&>(weapon).chambers[muzzle];
  }
  int32_t ChamberSize(EntityAI&, int32_t muzzle) override { return muzzle == 0 ? 3 : 1; }
};

// A network that denies being the server. The one test that needs it installs it for its own
// length.
class MagazineTestClient final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

// Holds everything the commands reach through process-wide hooks: type makers, cartridge network,
// weapon chambers and type bank. Each hook's former value is kept in a member, so other tests find
// the process as it was.
class MagazineCommandsTest : public GameCommandsTest {
 protected:
  // Each Install call returns what it replaces. Members are initialised in the order they are
  // declared, so requests_ and chambers_ already exist when their addresses are handed out.
  MagazineCommandsTest()
      : previousAmmoMaker_(InstallAmmoTypeMaker(nullptr)),
        previousMagazineMaker_(InstallMagazineTypeMaker(nullptr)),
        previousNetwork_(InstallScriptCartridgeNetwork(&requests_)),
        previousChambers_(InstallScriptWeaponChambers(&chambers_)) {
    InstallAmmunition();
    RegisterMagazineTypes();
    // Crate gives the type bank a class that exists but is no ammunition, which the skipping test
    // needs. The ammunition and magazine classes come from the shared fixtures.
    entities_test::ParseConfig(config_, "class CfgVehicles { class Crate { scope = 2; model = \"\"; }; };\n"
                                        "class CfgAmmo {" + std::string(ammo_fixture::kAmmoDefault) + "};\n" +
                                            "class CfgMagazines {" + magazine_fixture::SampleMagazineBase() +
                                            magazine_fixture::kMagazines + "};");
    // The bank gets the address of config_, so the text has to be parsed before this and the bank
    // has to let go of it before the fixture dies.
    GVehicleTypeBank().SetConfig(&config_);
    weapon_ = Ref<TwoMuzzleWeapon>(new TwoMuzzleWeapon);
    Set("w", weapon_.Get());
  }
  // Order matters here. The script variables and the references let go of the magazines and the
  // weapon first, then the bank drops its types and the config, and last the hooks go back in the
  // reverse of the order they were installed. Members are destroyed after this body, so no hook
  // still points at requests_ or chambers_ by then.
  ~MagazineCommandsTest() override {
    for (const std::string& name : variables_) State().VarSet(name.c_str(), GameValue(), false, false, &DefaultNamespace());
    magazines_.clear();
    weapon_ = Ref<TwoMuzzleWeapon>();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    InstallScriptWeaponChambers(previousChambers_);
    InstallScriptCartridgeNetwork(previousNetwork_);
    InstallMagazineTypeMaker(previousMagazineMaker_);
    InstallAmmoTypeMaker(previousAmmoMaker_);
  }

  void Set(const char* variable, Object* object) {
    // Remembered so that the destructor can set the variable to nil and end the script's hold on
    // the object.
    variables_.emplace_back(variable);
    State().VarSet(variable, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
  }
  // An empty magazine of the class under the variable.
  Magazine& MakeMagazine(const char* className, const char* variable) {
    auto* const type = dynamic_cast<MagazineType*>(GVehicleTypeBank().New(className));
    EXPECT_NE(type, nullptr) << className;
    Magazine* const made = AsMagazine(type->CreateEntity(false));
    // The reference keeps the magazine alive until the destructor, which is why a plain Magazine&
    // can be returned.
    magazines_.emplace_back(made);
    // Whatever count the type gives a new magazine, the tests start from zero.
    made->SetAmmoCount(0);
    Set(variable, made);
    return *made;
  }
  // Writes a script array of equal cartridges: Rounds(2) gives [["Round", 0], ["Round", 0]] and
  // Rounds(0) gives [].
  static std::string Rounds(int count, const char* name = "Round") {
    std::string list = "[";
    for (int i = 0; i < count; ++i) list += std::string(i > 0 ? ", " : "") + "[\"" + name + "\", 0]";
    return list + "]";
  }

  ParamFile config_;
  CartridgeRequests requests_;
  TwoMuzzleChambers chambers_;
  AmmoTypeMaker previousAmmoMaker_;
  AmmoTypeMaker previousMagazineMaker_;
  ScriptCartridgeNetwork* previousNetwork_;
  ScriptWeaponChambers* previousChambers_;
  WorldScriptObjects objects_;
  std::vector<Ref<Magazine>> magazines_;
  Ref<TwoMuzzleWeapon> weapon_;
  std::vector<std::string> variables_;
};

// Of 40 cartridges offered, a magazine for 30 takes 30 and the answer is the number taken. The
// network is asked once for the whole list, not once for each cartridge.
TEST_F(MagazineCommandsTest, AddingCartridgesStopsAtTheMagazinesCount) {
  Magazine& magazine = MakeMagazine("Mag30", "m");
  EXPECT_EQ(Text(("m addMagazineAmmoEx " + Rounds(40)).c_str()), "30");
  EXPECT_EQ(magazine.GetAmmoCount(), 30);
  EXPECT_EQ(requests_.magazineRequests, 1);
  EXPECT_EQ(requests_.dirtyMarks, 1);
  EXPECT_EQ(Text("magazineAmmo m"), "30");
  EXPECT_EQ(Text("maxMagazineAmmo m"), "30");
}

// The cartridge ahead of the number has already gone in and stays, hence a count of 1, but the
// error comes before anything is sent.
TEST_F(MagazineCommandsTest, ANumberAmongTheCartridgesEndsTheWalkWithTypeAndSendsNothing) {
  Magazine& magazine = MakeMagazine("Mag30", "m");
  EXPECT_EQ(Text("m addMagazineAmmoEx [[\"Round\", 0], 5, [\"Round\", 0]]"), "error " + std::to_string(EvalType));
  EXPECT_EQ(magazine.GetAmmoCount(), 1);
  EXPECT_EQ(requests_.magazineRequests, 0);
  EXPECT_EQ(requests_.dirtyMarks, 0);
  // A full magazine still walks on to report what follows.
  magazine.SetAmmoCount(30);
  EXPECT_EQ(Text(("m addMagazineAmmoEx (" + Rounds(2) + " + [true])").c_str()), "error " + std::to_string(EvalType));
}

// The answer counts only the cartridges taken. In the first case Crate is passed over and the
// Round after it still goes in, so the answer is 1 and no error is raised.
TEST_F(MagazineCommandsTest, CartridgesThatNameNoAmmunitionOrAreShortAreSkipped) {
  Magazine& magazine = MakeMagazine("Mag30", "m");
  struct Case {
    const char* cartridges;
    const char* added;
  };
  const Case cases[] = {
      {"[[\"Crate\", 0], [\"Round\", 0.5]]", "1"},   // a vehicle class is no ammunition
      {"[[\"Nothing\", 0]]", "0"},                   // no such class
      {"[[\"Round\"], [], [\"Other\", 0.25]]", "1"},  // too short
      {"[]", "0"},
  };
  for (const Case& c : cases) {
    magazine.SetAmmoCount(0);
    EXPECT_EQ(Text((std::string("m setMagazineAmmoEx ") + c.cartridges).c_str()), c.added) << c.cartridges;
  }
  EXPECT_EQ(magazine.GetAmmoCount(), 0);
}

// The cartridge added last is the top one. Third went in last, so removal answers it and leaves
// two.
TEST_F(MagazineCommandsTest, TheListReadsBottomFirstAndTheTopComesOffFirst) {
  MakeMagazine("Mag30", "m");
  EXPECT_EQ(Text("m addMagazineAmmoEx [[\"Round\", 0], [\"Other\", 0.5], [\"Third\", 1]]"), "3");
  EXPECT_EQ(Text("magazineAmmoEx m"), "[[\"Round\",0],[\"Other\",0.5],[\"Third\",1]]");
  EXPECT_EQ(Text("magazineRemoveBullet m"), "[\"Third\",1]");
  EXPECT_EQ(Text("magazineAmmo m"), "2");
}

TEST_F(MagazineCommandsTest, RemovingFromAnEmptyMagazineAnswersEmptyAndStillMarksTheUpdate) {
  MakeMagazine("Mag30", "m");
  EXPECT_EQ(Text("magazineRemoveBullet m"), "[]");
  EXPECT_EQ(requests_.magazineRequests, 1);
  EXPECT_EQ(requests_.dirtyMarks, 1);
}

// The number is rounded and held between 0 and the magazine's capacity: 31.6 ends at 30, -2 at 0
// and 7.4 at 7. Unlike addMagazineAmmoEx, this command leaves the object unmarked.
TEST_F(MagazineCommandsTest, SetMagazineAmmoRoundsAndHoldsToTheCount) {
  Magazine& magazine = MakeMagazine("Mag30", "m");
  const std::pair<const char*, int> cases[] = {{"31.6", 30}, {"-2", 0}, {"7.4", 7}};
  for (const auto& [count, held] : cases) {
    EXPECT_EQ(Text((std::string("m setMagazineAmmo ") + count).c_str()), "<null>");
    EXPECT_EQ(magazine.GetAmmoCount(), held) << count;
  }
  EXPECT_EQ(requests_.dirtyMarks, 0);
}

TEST_F(MagazineCommandsTest, AMuzzleIsFoundByItsTruncatedIndexOrItsNameInAnyCase) {
  // Only the second chamber is loaded, so a list that is not empty proves that "Second" was
  // picked. 1.9 is cut to 1, while -1 and 2 lie outside the two muzzles and read as empty.
  weapon_->chambers[1].Add(Cartridge{0.0f, Ref<ObjectType>(GVehicleTypeBank().New("Round"))});
  struct Case {
    const char* muzzle;
    const char* list;
  };
  const Case cases[] = {
      {"1.9", "[[\"Round\",0]]"}, {"-1", "[]"}, {"2", "[]"}, {"\"second\"", "[[\"Round\",0]]"},
      {"\"muzzle_a\"", "[]"},     {"\"none\"", "[]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text((std::string("weaponAmmoEx [w, ") + c.muzzle + "]").c_str()), c.list) << c.muzzle;
  }
  EXPECT_EQ(Text(("[w, \"MUZZLE_A\"] addWeaponAmmoEx " + Rounds(5)).c_str()), "3");
  EXPECT_EQ(weapon_->chambers[0].Count(), 3);
  // Checked before the removal and the set below, so the single entry belongs to the add: five
  // rounds offered, three taken, one request for muzzle 0.
  EXPECT_EQ(requests_.chamberRequests, std::vector<int32_t>{0});
  EXPECT_EQ(Text("weaponeRemoveBullet [w, 0]"), "[\"Round\",0]");
  // Two rounds are left after the removal. Setting an empty list clears them and answers 0 for the
  // cartridges added.
  EXPECT_EQ(Text("[w, 0] setWeaponAmmoEx []"), "0");
  EXPECT_EQ(weapon_->chambers[0].Count(), 0);
}

// A muzzle that is neither a number nor a name raises an error, while a left operand of three
// items just answers -1. Neither sends anything.
TEST_F(MagazineCommandsTest, AMuzzleOfTheWrongTypeIsATypeErrorAndMinusOne) {
  EXPECT_EQ(Text("[w, true] addWeaponAmmoEx []"), "error " + std::to_string(EvalType));
  EXPECT_EQ(Text("[w, 0, 1] addWeaponAmmoEx []"), "-1");
  EXPECT_TRUE(requests_.chamberRequests.empty());
}

TEST_F(MagazineCommandsTest, OnlyTheServerFillsMagazinesAndChambers) {
  MakeMagazine("Mag30", "m");
  MagazineTestClient client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  struct Case {
    const char* script;
    const char* text;
  };
  // The operands are otherwise valid, so the access check is the only ground for refusal. The
  // error text names the command, in some cases with a capital first letter.
  const Case cases[] = {{"[w, 0] addWeaponAmmoEx []", "AddWeaponAmmoEx"},
                        {"[w, 0] setWeaponAmmoEx []", "SetWeaponAmmoEx"},
                        {"m addMagazineAmmoEx []", "AddMagazineAmmoEx"},
                        {"m setMagazineAmmoEx []", "SetMagazineAmmoEx"},
                        {"m setMagazineAmmo 3", "setMagazineAmmo"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), "error " + std::to_string(EvalAccess)) << c.script;
    EXPECT_NE(ErrorText().find(c.text), std::string::npos) << ErrorText();
  }
  // The client is local to this test and has to be taken out before it goes out of scope.
  InstallWorldNetwork(previous);
  EXPECT_EQ(requests_.magazineRequests, 0);
  EXPECT_TRUE(requests_.chamberRequests.empty());
}

}  // namespace
}  // namespace magazine_commands_test
}  // namespace vorn::test
