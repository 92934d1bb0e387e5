// The action that loads a carried magazine into one muzzle: what the own
// person is offered, its bytes and their reading back (names that resolve to
// nothing, cut or corrupt bytes), its archive entries, its script array and
// its identity and order.

#include "game/weapons/load_magazine_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/action_params.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "game/weapons/weapon_user_actions.h"
#include "objects/object_actions.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"
#include "tests/support/fuzz_seed_writer.h"

namespace load_magazine_action_test {
namespace {

// Both rifles below take this magazine, so two loads of it can differ in the weapon or muzzle
// alone.
constexpr const char* kMagazines = R"(
  class LoadMag : DefaultMagazine { scope = 2; displayName = "Load magazine"; count = 30; ammo = "Round";
    inventorySlot = "Magazine"; };
)";
// Neither class lists muzzles, so each rifle is its own single muzzle and Muzzle(0) carries the
// rifle's class name.
constexpr const char* kWeapons = R"(
  class LoadRifle : MuzzleBase { displayName = "Load rifle"; magazines[] = {"LoadMag"}; autoReload = 0; };
  class OtherRifle : MuzzleBase { displayName = "Other rifle"; magazines[] = {"LoadMag"}; };
)";

// The weapon types a received action names are the configuration's, so the
// rig's types come from the process's bank here.
class LoadMagazineActionTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  LoadMagazineActionTest() {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() +
            magazine_fixture::kMagazines + kMagazines + "};\nclass CfgWeapons {" +
            muzzle_fixture::MuzzleBaseClass() + kWeapons + "};\n");
    // The bank gets its configuration before the rig is built, because the rig makes its types
    // from that bank. An offer's type and one looked up by name are then the same object, and the
    // tests can compare their addresses.
    GVehicleTypeBank().SetConfig(&config_);
    rig_ = std::make_unique<firing_fixture::FiringRig>(GVehicleTypeBank());
    RegisterWeaponActions();
  }
  // The order matters: the rig's entities use types of the bank, so they go first, then the types,
  // then the bank's pointer to config_, which dies with the base fixture after this body. The
  // script error is process state too and is reset so that it does not reach the next test.
  ~LoadMagazineActionTest() override {
    rig_.reset();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    GlobalGameState().SetError(EvalOK);
  }

  firing_fixture::Shooter& Shooter() { return *rig_->shooter; }
  // The cast is not checked, so the name has to be a declared weapon class. Repeated calls with
  // one name give the same type object, which the address comparisons below rely on.
  WeaponType& Rifle(const char* name) {
    return *dynamic_cast<WeaponType*>(GVehicleTypeBank().New(name));
  }

  // The person's own load offers.
  std::vector<Ref<Action>> Loads() {
    std::vector<Ref<Action>> loads;
    Shooter().GetActions(
        [&](const UIAction& entry) {
          // Load actions are picked by a range of type numbers, both ends included, so the load
          // types have to stay next to each other. Entries without an action are skipped.
          if (entry.action != nullptr && entry.action->Type() >= action_type::kLoadMagazine &&
              entry.action->Type() <= action_type::kLoadEmptyMagazine) {
            loads.push_back(entry.action);
          }
        },
        &Shooter());
    return loads;
  }

  // Takes the path of a received request: type and raw bytes go to the registry, with the shooter
  // as the target. The result is null when the bytes cannot be read.
  Ref<Action> Rebuilt(int32_t type, std::vector<uint8_t> params) {
    InputAction request;
    request.type = type;
    request.params = std::move(params);
    return TheActionTypes().Rebuild(request, &Shooter());
  }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

// The objects a received identity names.
class IdWorld final : public ObjectActionRequestWorld {
 public:
  // Installing happens while previous_ is initialised, after objects_, which is declared first;
  // the list is therefore filled before any lookup can arrive. The destructor puts the former
  // world back, so nested worlds must end in reverse order.
  explicit IdWorld(std::vector<std::pair<NetworkId, Object*>> objects)
      : objects_(std::move(objects)), previous_(InstallObjectActionRequestWorld(this)) {}
  ~IdWorld() override { InstallObjectActionRequestWorld(previous_); }
  Object* Target(const NetworkId& id) const override {
    for (const auto& [known, object] : objects_) {
      if (known == id) return object;
    }
    // An identity missing from the list resolves to no object.
    return nullptr;
  }

 private:
  std::vector<std::pair<NetworkId, Object*>> objects_;
  const ObjectActionRequestWorld* previous_;
};

// Builds the expected bytes by hand, independent of WriteParams: gunner, magazine, weapon name,
// muzzle name. Each identity takes 12 bytes, so the names begin at offset 24, the length of the
// first one leading.
std::vector<uint8_t> LoadBytes(const NetworkId& gunner, const NetworkId& magazine,
                               const char* weapon, const char* muzzle) {
  std::vector<uint8_t> out;
  WriteNetworkIdParam(out, gunner);
  WriteNetworkIdParam(out, magazine);
  WriteStringParam(out, RString(weapon));
  WriteStringParam(out, RString(muzzle));
  return out;
}

TEST_F(LoadMagazineActionTest,
       TheOfferNamesTheWeaponTypeAndItsMuzzleAndTravelsBackAsTheSameAction) {
  // The magazine that comes with the rifle yields no offer; the spare of 30 rounds yields the
  // single one.
  rig_->Armed("LoadRifle", "LoadMag", 10);
  ::Magazine& spare = rig_->Mag("LoadMag", 30);
  // Identities are given before WriteParams runs, since the bytes carry these and not pointers.
  Shooter().SetNetworkId(NetworkId{2, 41});
  spare.SetNetworkId(NetworkId{2, 42});
  const std::vector<Ref<Action>> loads = Loads();
  ASSERT_EQ(loads.size(), 1u);
  const auto& offer = dynamic_cast<const ActionMagazineAndMuzzle&>(*loads[0]);
  EXPECT_EQ(offer.Weapon(), &Rifle("LoadRifle"));
  ASSERT_NE(offer.Muzzle(), nullptr);
  EXPECT_EQ(offer.Muzzle(), Rifle("LoadRifle").Muzzle(0));
  EXPECT_STREQ(MuzzleName(*offer.Muzzle()).CStr(), "LoadRifle")
      << "a weapon that is its own muzzle names itself";
  EXPECT_EQ(offer.MagazineObject(), &spare);

  const std::vector<uint8_t> bytes = offer.WriteParams();
  // Must stay in scope for both rebuilds below: it turns the two identities back into the shooter
  // and the spare.
  const IdWorld world({{NetworkId{2, 41}, &Shooter()}, {NetworkId{2, 42}, &spare}});
  EXPECT_EQ(bytes, LoadBytes(NetworkId{2, 41}, NetworkId{2, 42}, "LoadRifle", "LoadRifle"));
  const Ref<Action> back = Rebuilt(offer.Type(), bytes);
  ASSERT_NE(back, nullptr);
  const auto* const rebuilt = dynamic_cast<const ActionMagazineAndMuzzle*>(back.Get());
  ASSERT_NE(rebuilt, nullptr) << "the type's class, not the plain magazine action";
  EXPECT_TRUE(rebuilt->SameAs(offer));
  EXPECT_TRUE(rebuilt->IsEqual(&offer));
  EXPECT_EQ(rebuilt->SecondId(), (NetworkId{2, 42}))
      << "the check asks the target for its offers with it";
  EXPECT_EQ(rebuilt->Weapon(), offer.Weapon());
  EXPECT_EQ(rebuilt->Muzzle(), offer.Muzzle());
  EXPECT_EQ(rebuilt->Gunner(), &Shooter());
  EXPECT_EQ(rebuilt->MagazineObject(), &spare);
  // A person named as the magazine is no magazine.
  const Ref<Action> swapped = Rebuilt(
      offer.Type(), LoadBytes(NetworkId{2, 41}, NetworkId{2, 41}, "LoadRifle", "LoadRifle"));
  // The identity does resolve, but to a person, so the action is still built, with no magazine,
  // and no longer equals the offer.
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(static_cast<const ActionMagazineAndMuzzle&>(*swapped).MagazineObject(), nullptr);
  EXPECT_FALSE(swapped->IsEqual(&offer));
}

TEST_F(LoadMagazineActionTest, NamesThatNameNothingReadAsNoneAndBadBytesReadAsNoAction) {
  const NetworkId gunner{2, 41};
  const NetworkId magazine{2, 42};
  struct Named {
    const char* what;
    const char* weapon;
    const char* muzzle;
    bool weaponFound;
    bool muzzleFound;
  };
  // The muzzle is sought within the weapon that was found. OtherRifle is a declared weapon but no
  // muzzle of LoadRifle, so that row keeps its weapon and loses its muzzle; without a weapon there
  // is no muzzle either.
  const Named kNamed[] = {
      {"both names, letter case aside", "loadrifle", "LOADRIFLE", true, true},
      {"a muzzle of another weapon", "LoadRifle", "OtherRifle", true, false},
      {"a class the configuration does not declare", "NoSuchRifle", "NoSuchRifle", false, false},
      {"a magazine class is no weapon type", "LoadMag", "LoadMag", false, false},
      {"no names", "", "", false, false},
  };
  for (const Named& c : kNamed) {
    const Ref<Action> back =
        Rebuilt(action_type::kLoadMagazine, LoadBytes(gunner, magazine, c.weapon, c.muzzle));
    // An unknown name is not a read failure: the action exists and merely holds null for what was
    // not found.
    ASSERT_NE(back, nullptr) << c.what;
    const auto& read = static_cast<const ActionMagazineAndMuzzle&>(*back);
    EXPECT_EQ(read.Weapon() != nullptr, c.weaponFound) << c.what;
    EXPECT_EQ(read.Muzzle() != nullptr, c.muzzleFound) << c.what;
  }

  std::vector<uint8_t> whole = LoadBytes(gunner, magazine, "LoadRifle", "LoadRifle");
  // Empty names keep the layout short; byte 24, right after the two 12-byte identities, belongs to
  // the weapon name's length.
  std::vector<uint8_t> longName = LoadBytes(gunner, magazine, "", "");
  longName[24] = 0xff;  // a name length far beyond the bytes
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Here the bytes themselves are malformed, and the result is no action at all. The first row
  // keeps bytes 12 to 23, the magazine's identity; the second drops the last 3 bytes of the muzzle
  // name.
  const Bad kBad[] = {
      {"the magazine identity alone", std::vector<uint8_t>(whole.begin() + 12, whole.begin() + 24)},
      {"cut inside the second name", std::vector<uint8_t>(whole.begin(), whole.end() - 3)},
      {"a byte left over",
       [&] {
         // A complete action followed by one extra byte is refused too, so the reader has to use
         // up the bytes exactly.
         std::vector<uint8_t> more = whole;
         more.push_back(0);
         return more;
       }()},
      {"a name longer than its bytes", longName},
  };
  for (const Bad& c : kBad)
    EXPECT_EQ(Rebuilt(action_type::kLoadMagazine, c.bytes), nullptr) << c.what;
}

TEST_F(LoadMagazineActionTest, TheArchiveKeepsTheNamesAndLoadsTheTypesBack) {
  ParamArchiveSave save(1);
  ActionMagazineAndMuzzle load(action_type::kLoadOtherMagazine, nullptr, nullptr, nullptr,
                               &Rifle("LoadRifle"), Rifle("LoadRifle").Muzzle(0));
  // Types are saved by class name. Weapon and muzzle give the same text because the rifle is its
  // own muzzle.
  ASSERT_EQ(load.Serialize(save), LSOK);
  const auto* const saved = dynamic_cast<const ParamClassEntry*>(save.GetCurrentClass());
  ParamClass& root = *saved->GetEntry()->GetClassInterface();
  EXPECT_STREQ(root.FindEntry("weapon")->GetValueRaw().CStr(), "LoadRifle");
  EXPECT_STREQ(root.FindEntry("muzzle")->GetValueRaw().CStr(), "LoadRifle");

  // The reader walks the tree that the save built, so `save` has to outlive it.
  ParamArchiveLoadEntry reader(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  // Loading takes two passes over one object: the action is created from the archive and read in
  // pass 1, then read again in pass 2 before it is compared.
  reader.SetPass(1);
  const Ref<Action> back = CreateActionFromArchive(reader);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Serialize(reader), LSOK);
  reader.SetPass(2);
  ASSERT_EQ(back->Serialize(reader), LSOK);
  EXPECT_TRUE(back->IsEqual(&load));

  // Without a weapon type nothing of it is saved.
  ParamArchiveSave empty(1);
  ActionMagazineAndMuzzle none(action_type::kLoadMagazine, nullptr);
  ASSERT_EQ(none.Serialize(empty), LSOK);
  const ParamClass& emptyRoot = *dynamic_cast<const ParamClassEntry*>(empty.GetCurrentClass())
                                     ->GetEntry()
                                     ->GetClassInterface();
  // The entries are absent, not written as empty names.
  EXPECT_FALSE(emptyRoot.FindEntry("weapon").IsValid());
  EXPECT_FALSE(emptyRoot.FindEntry("muzzle").IsValid());
}

TEST_F(LoadMagazineActionTest, TheScriptArrayTakesSixElementsWithTheNamesAsTexts) {
  GameState& state = GlobalGameState();
  // One element short: type name, three empty values and one text. The error has to be EvalDim,
  // and its text must contain both the count given, 5, and the count wanted, 6.
  GameArrayType five;
  for (const GameValue& value :
       {GameValue("LoadMagazine"), GameValue(), GameValue(), GameValue(), GameValue("x")})
    five.Add(value);
  ActionMagazineAndMuzzle load(action_type::kLoadMagazine, nullptr);
  EXPECT_FALSE(load.SetParamsFromScript(state, five));
  EXPECT_EQ(state.GetLastErrorCode(), EvalDim);
  const std::string text = state.GetLastErrorText().CStr();
  EXPECT_NE(text.find('5'), std::string::npos) << text;
  EXPECT_NE(text.find('6'), std::string::npos) << text;

  GameArrayType numbers = five;
  // The count is now right, but a number stands where the muzzle's name belongs, so the error
  // changes to EvalType.
  numbers.Add(GameValue(1.0f));
  // Clearing the error before each call makes sure that the code read afterwards comes from that
  // call.
  state.SetError(EvalOK);
  EXPECT_FALSE(load.SetParamsFromScript(state, numbers));
  EXPECT_EQ(state.GetLastErrorCode(), EvalType);

  GameArrayType named;
  // The muzzle is written in lower case on purpose: names from scripts are matched without regard
  // to case, as names in received bytes are. The empty values leave gunner and magazine unset.
  for (const GameValue& value : {GameValue("LoadMagazine"), GameValue(), GameValue(), GameValue(),
                                 GameValue("LoadRifle"), GameValue("loadrifle")})
    named.Add(value);
  state.SetError(EvalOK);
  ASSERT_TRUE(load.SetParamsFromScript(state, named));
  EXPECT_EQ(load.Weapon(), &Rifle("LoadRifle"));
  EXPECT_EQ(load.Muzzle(), Rifle("LoadRifle").Muzzle(0));
  EXPECT_EQ(load.Gunner(), nullptr);
}

TEST_F(LoadMagazineActionTest, LoadsDifferInTheirWeaponTypeOrMuzzleAndOrderByTheirNames) {
  WeaponType& load = Rifle("LoadRifle");
  WeaponType& other = Rifle("OtherRifle");
  const ActionMagazineAndMuzzle a(action_type::kLoadMagazine, nullptr, nullptr, nullptr, &load,
                                  load.Muzzle(0));
  const ActionMagazineAndMuzzle b(action_type::kLoadMagazine, nullptr, nullptr, nullptr, &other,
                                  other.Muzzle(0));
  // Shares type and weapon with the first load, so the muzzle alone makes the two differ.
  const ActionMagazineAndMuzzle noMuzzle(action_type::kLoadMagazine, nullptr, nullptr, nullptr,
                                         &load, nullptr);
  EXPECT_TRUE(a.IsEqual(a.Clone().Get()));
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(&noMuzzle));
  EXPECT_LT(a.Compare(b), 0) << "\"LoadRifle\" before \"OtherRifle\"";
  EXPECT_GT(b.Compare(a), 0);
  // The weapons are equal here, so the muzzle names decide, and the empty name sorts before
  // "LoadRifle".
  EXPECT_GT(a.Compare(noMuzzle), 0) << "no muzzle orders as the empty name";
  EXPECT_EQ(a.Compare(*a.Clone()), 0);
  // The type number is the same and neither has a gunner or magazine; the class of the action is
  // what separates them.
  const ActionMagazine plain(action_type::kLoadMagazine, nullptr);
  EXPECT_FALSE(plain.IsEqual(&noMuzzle)) << "another class is another action";
  // The processed mark belongs to one action object: a clone of a processed action starts
  // unprocessed.
  Ref<Action> processed = a.Clone();
  processed->processed = true;
  EXPECT_FALSE(processed->Clone()->processed);
}

// The seeds of the load's fuzz target: the byte that picks the type, then
// the bytes the load's own writer writes (with names and without).
TEST(LoadMagazineFuzzSeeds, EverySeedReadsAsAMagazineAction) {
  // No fixture and no configuration are set up here, so "SampleRifle" need not name a weapon. The
  // seeds have to be readable, not to resolve.
  RegisterWeaponActions();
  RegisterMagazineActions();
  std::vector<std::vector<uint8_t>> seeds;
  for (const char* name : {"", "SampleRifle"}) {
    // The picks 0 to 2 are added to kLoadMagazine and give the three load types in turn. The pick
    // byte goes into the seed but not into the request's parameters.
    for (uint8_t type = 0; type < 3; ++type) {
      std::vector<uint8_t> seed{type};
      const std::vector<uint8_t> bytes = LoadBytes(NetworkId{2, 41}, NetworkId{2, 42}, name, name);
      seed.insert(seed.end(), bytes.begin(), bytes.end());
      seeds.push_back(seed);
      InputAction request;
      request.type = action_type::kLoadMagazine + type;
      request.params = bytes;
      EXPECT_NE(TheActionTypes().Rebuild(request, nullptr), nullptr) << name;
    }
  }
  // A fill and a placing: the gunner and the magazine.
  for (const auto& [pick, type] : {std::pair<uint8_t, int32_t>{3, action_type::kMoveToMagazine},
                                   std::pair<uint8_t, int32_t>{4, action_type::kPutMagazine}}) {
    // These two types carry the identities without names, 24 bytes in all, and continue the
    // numbering with picks 3 and 4.
    std::vector<uint8_t> bytes;
    WriteNetworkIdParam(bytes, NetworkId{2, 41});
    WriteNetworkIdParam(bytes, NetworkId{2, 42});
    std::vector<uint8_t> seed{pick};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    seeds.push_back(seed);
    InputAction request;
    request.type = type;
    request.params = bytes;
    EXPECT_NE(TheActionTypes().Rebuild(request, nullptr), nullptr) << type;
  }
  // Eight seeds in all: two names times three load types, plus the fill and the placing.
  vorn::test::WriteFuzzSeedsOnRequest("load_magazine_action_fuzz", seeds);
}

}  // namespace
}  // namespace load_magazine_action_test
