// A weapon with real attachments: which magazines its slots take, the
// wanted magazine leaving its slot, what optics, suppressors and other
// attachments change, and emptying the chamber by hand.

#include <gtest/gtest.h>

#include <algorithm>

#include "entities/character_items.h"
#include "entities/entity_creation.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "entities/weapon_animation_sources.h"
#include "entities/weapons_state.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "game/inventory/character_item_records.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/person_inventory.h"
#include "core/value_pack.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "objects/object_network.h"
#include "tests/entities/person_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_attachments_test {

// Puts weapons through attaching, loading, storing, syncing and wear, and checks what their
// magazines, optics and suppressors change. The fixture loads slots, magazines and weapons from
// the config strings into a bank and installs the services that the weapon code reaches through
// globals; helpers make the entities and keep them alive until teardown. The magazine in a
// muzzle's slot, the magazine the muzzle wants and the rounds in its chamber are separate state,
// and several tests check that changing one has the right effect on the others. Installed objects
// are taken out again when a test ends.
constexpr const char* kSlots = R"(class CfgSlots {
  class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; };
  class Slot_Magazine3 { name = "Magazine3"; }; class Slot_Optic { name = "Optic"; };
  class Slot_Muzzle { name = "WeaponMuzzle"; }; class Slot_Grip { name = "Grip"; }; };
)";

// Both magazines name the same two slots, so when one is refused the reason is the muzzle's
// magazine list and not the slot.
constexpr const char* kSlotMagazines = R"(
  class SlotMag : Mag30 { inventorySlot[] = {"Magazine", "Magazine2"}; };
  class OtherSlotMag : Mag7 { inventorySlot[] = {"Magazine", "Magazine2"}; };
)";

// In Twin the weapon itself is muzzle 0 and Second is muzzle 1, both taking SlotMag. The other
// variants change one thing about the chamber: where it may be filled from, or its size of 3, 6 or
// 0.
constexpr const char* kCarbines = R"(
  class Carbine : MuzzleBase { magazines[] = {"SlotMag"}; attachments[] = {"Optic", "WeaponMuzzle", "Grip"};
    recoilModifier = "[0.5, 0.5, 0.5]"; };
  class Twin : Carbine { muzzles[] = {"this", "Second"}; class Second : MuzzleBase { magazines[] = {"SlotMag"}; }; };
  class Plain : Carbine { camberableFrom[] = {}; };
  class Triple : Carbine { chamberSize = 3; };
  class Revolver : Carbine { chamberSize = 6; ejectType = 8; drumReloadStart = 0.8; drumReloadEnd = 0.2; };
  class Chamberless : Carbine { chamberSize = 0; };
)";

// The silencer's three recoil numbers differ, so a mix-up of components would show. The handle has
// one condition that holds and one that does not, and BareSilencer has a barrelArmor of 0 for the
// division that wear would need.
constexpr const char* kAttachments = R"(
  class Scope { scope = 2; simulation = "itemoptics"; model = ""; autoQuickbar = 0; inventorySlot = "Optic";
    class OpticsInfo { modelOptics = "-"; opticsZoomMin = 0.1; opticsZoomMax = 0.5; opticsZoomInit = 0.25;
      distanceZoomMin = 100; distanceZoomMax = 300; discreteDistance = 100; opticsDisablePeripherialVision = 0;
      opticsFlare = 0; opticsPPEffects[] = {}; }; };
  class Silencer { scope = 2; simulation = "itemsuppressor"; model = ""; autoQuickbar = 0;
    inventorySlot = "WeaponMuzzle"; soundIndex = 2; barrelArmor = 4; selectionFireAnim = "flash";
    noiseShootModifier = -0.5; recoilModifier = "[0.5, 0.8, 1]"; };
  class BareSilencer : Silencer { barrelArmor = 0; };
  class Handle { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; inventorySlot = "Grip";
    dexterityCondition = "true"; dexterityModifier = 0.25; dispersionCondition = "false";
    dispersionModifier = 0.5; noiseShootModifier = -0.25; };
)";

class WeaponAttachmentsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  // The compiler is installed in the initializer list, before the body loads a config whose
  // recoilModifier strings are expressions. The compiler that was there before is kept for the
  // destructor to put back.
  WeaponAttachmentsTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    // The simulation words have to be known before the bank makes types of the classes that use
    // them.
    RegisterInventoryItemTypes();
    RegisterItemOpticsTypes();
    RegisterItemSuppressorTypes();
    UseAmmo(std::string(kSlots) + "class CfgMagazines {" + magazine_fixture::SampleMagazineBase() +
                magazine_fixture::kMagazines + kSlotMagazines + "};\nclass CfgWeapons {" +
                muzzle_fixture::MuzzleBaseClass() + kCarbines + "};\n",
            kAttachments);
    // The slot table is read from config_, which UseAmmo has filled by now.
    slots_.Load(config_);
    InstallInventorySlots(&slots_);
    InstallMagazineActionServices(&services_);
  }
  ~WeaponAttachmentsTest() override {
    // The entities go first, while the services, slots and compiler they may use are still
    // installed.
    made_.clear();
    services_.given.clear();
    services_.deleted.clear();
    InstallMagazineActionServices(nullptr);
    InstallInventorySlots(nullptr);
    InstallWeaponItems(nullptr);
    // Tests install networks of their own: none outlives its test.
    InstallObjectNetwork(nullptr);
    // Registering null takes back the words the constructor registered, so that later tests do not
    // find them.
    for (const char* word : {"inventoryitem", "itemoptics", "itemsuppressor"}) VehicleTypeClasses().Register(word, nullptr);
    InstallConfigCodeCompiler(previousCompiler_);
  }

  ::Weapon& MakeWeapon(const char* name) {
    // The type is shared by all weapons of its class, so whatever is changed here is seen by the
    // next weapon made of it.
    WeaponType* const type = Weapon(name);
    // The magazine slots of the test's slot table, not the program's.
    std::vector<AttachmentSlotInfo>& slots = type->MutableInventory().attachments;
    // Slots with an id below 0 are dropped, which can be repeated without harm when a test makes a
    // second weapon of the class.
    slots.erase(std::remove_if(slots.begin(), slots.end(), [](const AttachmentSlotInfo& s) { return s.slotId < 0; }),
                slots.end());
    // Adds the magazine slots if they are not there yet. Without this test a second Carbine would
    // add them to the shared type again.
    if (std::none_of(slots.begin(), slots.end(),
                     [this](const AttachmentSlotInfo& s) { return s.slotId == Slot("Magazine"); })) {
      type->AddMagazineSlots(slots_);
    }
    auto* const weapon = static_cast<::Weapon*>(type->CreateEntity(false));
    // made_ holds the reference that keeps the weapon alive, so the returned reference is good
    // until teardown, even when the vector grows and moves its Refs.
    made_.emplace_back(weapon);
    // Slot names must resolve in the same table that Slot() asks, or the ids in the tests would
    // not match the weapon's.
    weapon->UseSlots(&slots_);
    return *weapon;
  }
  // Makes an entity of any class in the bank and, as with weapons, leaves its ownership with
  // made_.
  EntityAI& Make(const char* name) {
    made_.emplace_back(static_cast<EntityAI*>(bank_.New(name)->CreateEntity(false)));
    return *made_.back();
  }
  ::Magazine& NewMagazine(const char* name) { return static_cast<::Magazine&>(Make(name)); }
  // The type comes from Crate; what these tests need of a person is hands, storage and being a
  // parent.
  Person& NewPerson() {
    made_.emplace_back(new Person(nullptr, dynamic_cast<EntityAIType*>(bank_.New("Crate")), CreationRecord{}));
    return static_cast<Person&>(*made_.back());
  }
  int32_t Slot(const char* name) const { return slots_.SlotId(name); }

  // Must stay declared before previousCompiler_: members are initialized in this order, and
  // installing takes the address of a compiler that has to be constructed by then.
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  InventorySlots slots_;
  magazine_fixture::RecordingServices services_;
  std::vector<Ref<EntityAI>> made_;
};

TEST_F(WeaponAttachmentsTest, TheSlotsTakeOnlyMagazinesAMuzzleAccepts) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  ::Magazine& right = NewMagazine("SlotMag");
  ::Magazine& wrong = NewMagazine("OtherSlotMag");
  EXPECT_TRUE(carbine.CanAttachInSlot(&right, Slot("Magazine"), true));
  // OtherSlotMag names this slot as its own, yet Carbine's muzzle does not list it.
  EXPECT_FALSE(carbine.CanAttachInSlot(&wrong, Slot("Magazine"), true));
  // The entity's own attach test asks the weapon.
  EXPECT_FALSE(carbine.CanAddAttachmentEx(&wrong, Slot("Magazine")));
  EXPECT_TRUE(carbine.CanAddAttachmentEx(&right, Slot("Magazine")));
  // Another item goes to the entity's own test.
  EntityAI& scope = Make("Scope");
  EXPECT_TRUE(carbine.CanAttachInSlot(&scope, Slot("Optic"), true));
  EXPECT_FALSE(carbine.CanAttachInSlot(&scope, Slot("Grip"), true));

  // Two magazines of the type fill two muzzles only when both take it.
  ::Weapon& twin = MakeWeapon("Twin");
  ::Magazine& second = NewMagazine("SlotMag");
  ASSERT_TRUE(twin.AddAttachment(right, Slot("Magazine")));
  EXPECT_EQ(twin.GetMagazineOfMuzzle(0), &right);
  // Muzzle 0 is filled, so the second magazine is led to muzzle 1 and may enter that muzzle's
  // slot.
  EXPECT_EQ(twin.FindMuzzleForMagazine(&second), 1);
  EXPECT_TRUE(twin.CanAttachInSlot(&second, Slot("Magazine2"), true));
  ASSERT_TRUE(carbine.AddAttachment(second, Slot("Magazine")));
  // Carbine's one muzzle has its magazine by now, so there is no muzzle left to take another,
  // although SlotMag names "Magazine2" too.
  EXPECT_FALSE(carbine.CanAttachInSlot(&NewMagazine("SlotMag"), Slot("Magazine2"), true));

  // Locked or ruined, the weapon takes nothing.
  ::Weapon& locked = MakeWeapon("Carbine");
  // The locked and the ruined weapon are each made fresh and empty, so a refusal comes from that
  // state and not from a filled muzzle.
  locked.LockInventory(1);
  EXPECT_FALSE(locked.CanAttachInSlot(&NewMagazine("SlotMag"), Slot("Magazine"), true));
  ::Weapon& ruined = MakeWeapon("Carbine");
  ruined.SetDamage(1.0f, true);
  EXPECT_FALSE(ruined.CanAttachInSlot(&scope, Slot("Optic"), true));
}

TEST_F(WeaponAttachmentsTest, AWantedMagazineLeavingItsSlotIsWantedNoMore) {
  ::Weapon& twin = MakeWeapon("Twin");
  ::Magazine& loaded = NewMagazine("SlotMag");
  ::Magazine& other = NewMagazine("SlotMag");
  ASSERT_TRUE(twin.AddAttachment(loaded, Slot("Magazine")));
  ASSERT_TRUE(twin.AddAttachment(other, Slot("Magazine2")));
  twin.GetMuzzle(0)->magazineWanted = Ref<EntityAI>(&loaded);
  // The second muzzle wants the first's magazine: its removal from the
  // first slot is not the second's slot.
  twin.GetMuzzle(1)->magazineWanted = Ref<EntityAI>(&loaded);
  ASSERT_TRUE(twin.RemoveAttachment(loaded));
  EXPECT_EQ(twin.GetMuzzle(0)->magazineWanted, nullptr);
  EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), &loaded);
  // A magazine no muzzle wants changes nothing.
  ASSERT_TRUE(twin.RemoveAttachment(other));
  // Muzzle 1's own slot was emptied this time, but by a magazine it did not want. The wish is
  // cleared when both match: the slot is the muzzle's and the magazine is the wanted one.
  EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), &loaded);
}

TEST_F(WeaponAttachmentsTest, AttachmentsChangeOpticsSoundRecoilAndModifiers) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  Person& person = NewPerson();
  // The bare weapon comes first as a baseline: no optics, sound variant 0, no noise modifier, and
  // just its own recoil of 0.5.
  EXPECT_EQ(carbine.GetAttachedOptics(), nullptr);
  EXPECT_EQ(carbine.GetAttachedOpticsInfo(), nullptr);
  EXPECT_EQ(carbine.GetSuppressorSoundVariant(), 0);
  EXPECT_EQ(carbine.GetAttachmentsNoiseShootModifier(), 0.0f);
  const Vector3 own = carbine.GetRecoilModifier(&person);
  EXPECT_NEAR(own.x, 0.5f, 1e-6f);

  EntityAI& scope = Make("Scope");
  EntityAI& silencer = Make("Silencer");
  EntityAI& handle = Make("Handle");
  ASSERT_TRUE(carbine.AddAttachment(scope, Slot("Optic")));
  ASSERT_TRUE(carbine.AddAttachment(silencer, Slot("WeaponMuzzle")));
  ASSERT_TRUE(carbine.AddAttachment(handle, Slot("Grip")));
  EXPECT_EQ(carbine.GetAttachedOptics(), &scope);
  ASSERT_NE(carbine.GetAttachedOpticsInfo(), nullptr);
  EXPECT_FLOAT_EQ(carbine.GetAttachedOpticsInfo()->opticsZoomInit, 0.25f);
  EXPECT_EQ(carbine.GetSuppressorSoundVariant(), 2);
  // The modifiers add up over the attachments: -0.5 from the silencer and -0.25 from the handle.
  EXPECT_FLOAT_EQ(carbine.GetAttachmentsNoiseShootModifier(), -0.75f);
  // Only the handle's dexterity condition holds; its dispersion one not.
  EXPECT_FLOAT_EQ(carbine.GetAttachmentsDexterityModifier(&person), 0.25f);
  EXPECT_FLOAT_EQ(carbine.GetAttachmentsDispersionModifier(&person), 0.0f);
  // Per component: the weapon's (0.5) times the suppressor's.
  const Vector3 recoil = carbine.GetRecoilModifier(&person);
  // The config lists the numbers in the order z, x, y: "[0.5, 0.8, 1]" puts 0.8 in x, 1 in y and
  // 0.5 in z.
  EXPECT_NEAR(recoil.x, 0.5f * 0.8f, 1e-6f);
  EXPECT_NEAR(recoil.y, 0.5f * 1.0f, 1e-6f);
  EXPECT_NEAR(recoil.z, 0.5f * 0.5f, 1e-6f);

  // A ruined suppressor gives no sound variant.
  silencer.SetDamage(1.0f, true);
  EXPECT_EQ(carbine.GetSuppressorSoundVariant(), 0);
}

TEST_F(WeaponAttachmentsTest, TheWantedMagazineMovesIntoTheSlotItsCopyNames) {
  // Server and client must end in the same state, so the whole sequence runs once as each.
  for (const bool server : {false, true}) {
    SCOPED_TRACE(server ? "server" : "client");
    // The network lives for one pass of the loop and is uninstalled at the end of the pass, before
    // it is destroyed.
    entities_test::FakeServer network(server);
    InstallObjectNetwork(&network);
    ::Weapon& twin = MakeWeapon("Twin");
    ::Magazine& magazine = NewMagazine("SlotMag");
    magazine.SetGroundLocation(Vector3(1.0f, 0.0f, 2.0f), Quaternion{});
    // The magazine must start somewhere definite, so that the step below is a move from the ground
    // into a slot.
    ASSERT_EQ(magazine.CurrentLocation().type, InventoryPlace::kGround);
    twin.GetMuzzle(1)->AttachWantedMagazine(&magazine);
    // Asking for the magazine notes its destination in the network location while it still lies on
    // the ground. The move below takes the slot from there.
    EXPECT_EQ(magazine.NetworkLocation().slot, Slot("Magazine2"));
    twin.GetMuzzle(1)->MoveWantedMagazineToSlot();
    EXPECT_EQ(twin.GetMagazineOfMuzzle(1), &magazine);
    EXPECT_EQ(twin.GetMagazineOfMuzzle(0), nullptr);
    // The noted destination is cleared on arrival; left in place, the magazine would still count
    // as on its way.
    EXPECT_FALSE(magazine.NetworkLocation().IsValid());
    // Loaded, it stays the wanted one; the slot's magazine becomes it again.
    EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), &magazine);
    twin.GetMuzzle(1)->chamberWanted = Ref<EntityAI>(&magazine);
    // Besides taking the slot's magazine as the wanted one, this drops the pending chamber
    // request.
    twin.GetMuzzle(1)->SetWantedMagazineToCurrent();
    EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), &magazine);
    EXPECT_EQ(twin.GetMuzzle(1)->chamberWanted, nullptr);
    InstallObjectNetwork(nullptr);
  }
}

// The person's refresh after the chamber was emptied, recorded.
class RefreshRecorder final : public WeaponItems {
 public:
  void RefreshWeaponMode(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode) const override {
    ++refreshed;
    lastMuzzle = muzzle;
  }
  // The interface's method is const, so the counters have to be mutable.
  mutable int refreshed = 0;
  mutable int32_t lastMuzzle = -1;
};

TEST_F(WeaponAttachmentsTest, OnlyTheCarryingPersonIsOfferedToEmptyTheChamber) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  Person& carrier = NewPerson();
  Person& stranger = NewPerson();
  RefreshRecorder refresh;
  InstallWeaponItems(&refresh);
  const auto offered = [&](Person& person) {
    bool found = false;
    // The callback runs once per offered action, so an earlier hit is kept with the `or` and not
    // overwritten by the next action.
    carbine.GetActions([&](UIAction entry) { found = found || entry.action->Type() == action_type::kEmptyMagazine; },
                       &person);
    return found;
  };
  // Without a parent the weapon is carried by nobody, and even its later carrier gets no offer.
  EXPECT_FALSE(offered(carrier));
  carbine.SetHierarchyParent(&carrier);
  EXPECT_TRUE(offered(carrier));
  EXPECT_FALSE(offered(stranger));

  ASSERT_TRUE(carbine.GetMuzzle(0)->AddToChamber(Round("Round", 0.0f)));
  const ActionBasic empty(action_type::kEmptyMagazine, &carbine);
  // A stranger's request does nothing.
  carbine.PerformAction(empty, &stranger);
  EXPECT_EQ(carbine.GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(refresh.refreshed, 0);
  carbine.PerformAction(empty, &carrier);
  EXPECT_EQ(carbine.GetMuzzle(0)->chamber.Count(), 0);
  ASSERT_EQ(services_.given.size(), 1u);
  // The round is not lost: it comes back to the person in a magazine holding that single round.
  EXPECT_EQ(services_.given[0]->GetAmmoCount(), 1);
  EXPECT_EQ(refresh.refreshed, 1);
  EXPECT_EQ(refresh.lastMuzzle, 0);

  // A muzzle that chambers from no pile keeps its rounds.
  ::Weapon& plain = MakeWeapon("Plain");
  plain.SetHierarchyParent(&carrier);
  ASSERT_TRUE(plain.GetMuzzle(0)->AddToChamber(Round("Round", 0.0f)));
  // Plain has an empty camberableFrom list, so the request leaves the round where it is even
  // though the carrier makes it.
  plain.PerformAction(ActionBasic(action_type::kEmptyMagazine, &plain), &carrier);
  EXPECT_EQ(plain.GetMuzzle(0)->chamber.Count(), 1);
}

TEST_F(WeaponAttachmentsTest, ARestoredInventoryLoadsTheMagazinesInTheSlots) {
  // Stored children are made by the world, here from the test's bank.
  struct InstalledWorld {
    InstalledWorld() { InstallEntityWorld(&world); }
    ~InstalledWorld() { InstallEntityWorld(nullptr); }
    entities_test::RecordingEntityWorld world;
  } installed;
  installed.world.makeVehicle = [this](const char* name) { return bank_.New(name)->CreateEntity(false); };
  ::Weapon& twin = MakeWeapon("Twin");
  ValuePackWriter child;
  // Three integers come before the slot name in a stored child, and the reader has to consume them
  // in that order to reach the name.
  for (int i = 0; i < 3; ++i) child.WriteInt(i);
  child.WriteString("Magazine2");
  ValuePackReader in(child.Data(), child.Size());
  EntityAI* const made = twin.LoadStoredChild(in, "SlotMag");
  ASSERT_NE(made, nullptr);
  // "Magazine2" is the slot of muzzle 1, so the stored name alone decides which muzzle gets the
  // magazine.
  EXPECT_EQ(twin.GetMagazineOfMuzzle(1), made);
  ValuePackWriter unknown;
  for (int i = 0; i < 3; ++i) unknown.WriteInt(0);
  unknown.WriteString("NoSuchSlot");
  ValuePackReader unknownIn(unknown.Data(), unknown.Size());
  // A slot name the table does not know gives no entity, instead of one put in some other place.
  EXPECT_EQ(twin.LoadStoredChild(unknownIn, "SlotMag"), nullptr);

  // A muzzle that already wants another magazine keeps it.
  ::Magazine& other = NewMagazine("SlotMag");
  ::Magazine& first = NewMagazine("SlotMag");
  ASSERT_TRUE(twin.AddAttachment(first, Slot("Magazine")));
  twin.GetMuzzle(0)->magazineWanted = Ref<EntityAI>(&other);
  // Muzzle 0 has `first` in its slot but wants `other`, so it is left alone and its chamber stays
  // empty. Muzzle 1 wants nothing yet, so it adopts its magazine and chambers a round from it.
  twin.OnInventoryRestored();
  EXPECT_EQ(twin.GetMuzzle(0)->magazineWanted.Get(), &other);
  EXPECT_EQ(twin.GetMuzzle(0)->chamber.Count(), 0);
  EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), made);
  EXPECT_EQ(twin.GetMuzzle(1)->chamber.Count(), 1);
  // One of the 30 rounds went into the chamber, leaving 29.
  EXPECT_EQ(static_cast<::Magazine*>(made)->GetAmmoCount(), 29);
  EXPECT_FALSE(made->NetworkLocation().IsValid());
}

TEST_F(WeaponAttachmentsTest, AStoredCharactersRifleComesBackWithItsMagazineAndChamber) {
  // The constructor's body installs the members after they are built, and the destructor's body
  // removes them in reverse before they are destroyed, so no global points at a dead object.
  struct InstalledRecords {
    InstalledRecords() {
      InstallEntityWorld(&world);
      InstallCharacterItemRecords(&records);
      InstallPersonHandsInventory(&hands);
    }
    ~InstalledRecords() {
      InstallPersonHandsInventory(nullptr);
      InstallCharacterItemRecords(nullptr);
      InstallEntityWorld(nullptr);
    }
    entities_test::RecordingEntityWorld world;
    InventoryCharacterItemRecords records{true};
    PersonInventory hands;
  } installed;
  installed.world.makeVehicle = [this](const char* name) {
    Object* const made = bank_.New(name)->CreateEntity(false);
    // Loading makes its weapons here and not through MakeWeapon, so the test's slot table has to
    // be handed over at this point for stored slot names to resolve.
    if (made->IsKindOf(NetworkObjectKind::Weapon)) static_cast<::Weapon*>(made)->UseSlots(&slots_);
    return made;
  };
  ::Weapon& rifle = MakeWeapon("Carbine");
  ::Magazine& magazine = NewMagazine("SlotMag");
  ASSERT_TRUE(rifle.AddAttachment(magazine, Slot("Magazine")));
  // Brings the rifle into its loaded state before storing: 1 round in the chamber and 29 in the
  // magazine.
  rifle.OnInventoryRestored();
  ASSERT_EQ(rifle.GetMuzzle(0)->chamber.Count(), 1);
  ASSERT_EQ(magazine.GetAmmoCount(), 29);
  Person& survivor = NewPerson();
  survivor.SetItemInHands(&rifle);
  // The quick bar points at a magazine that sits inside the rifle, so loading has to link it to
  // the newly made magazine and not just to something in the hands.
  survivor.SetEntityInQuickBar(4, &magazine);
  ValuePackWriter out;
  survivor.WriteStorage(out);
  survivor.DropHandsLinks();

  Person& loaded = NewPerson();
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(loaded.LoadStorage(in, nullptr));
  EntityAI* const held = loaded.GetEntityInHands();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->IsKindOf(NetworkObjectKind::Weapon));
  auto& back = static_cast<::Weapon&>(*held);
  ::Magazine* const backMagazine = back.GetMagazineOfMuzzle(0);
  ASSERT_NE(backMagazine, nullptr);
  // The muzzle wants the magazine again, and the stored chamber is not
  // filled a second time from it.
  EXPECT_EQ(back.GetMuzzle(0)->magazineWanted.Get(), backMagazine);
  EXPECT_EQ(back.GetMuzzle(0)->chamber.Count(), 1);
  // A second filling from the magazine would leave 28 here.
  EXPECT_EQ(backMagazine->GetAmmoCount(), 29);
  EXPECT_EQ(loaded.GetEntityInQuickBar(4), backMagazine);
  loaded.DropHandsLinks();
}

TEST_F(WeaponAttachmentsTest, TheTypesOfWeaponsAndMagazinesAreFoundOnlyInTheirOwnRoots) {
  // The lookups go through the program's own bank, which borrows the test's config. Its types are
  // cleared before the config they came from is taken away.
  struct ProgramBank {
    explicit ProgramBank(ParamFile& config) { GVehicleTypeBank().SetConfig(&config); }
    ~ProgramBank() {
      GVehicleTypeBank().Clear();
      GVehicleTypeBank().SetConfig(nullptr);
    }
  } bank(config_);
  const GameWeaponItems items;
  // A name of 256 characters must come back as not found, like any unknown name.
  const std::string overlong(256, 'C');
  const struct {
    const char* name;
    bool weapon;
    bool magazine;
  } cases[] = {{"Carbine", true, false}, {"carbine", true, false}, {"SlotMag", false, true},
               {"Scope", false, false},  {"Nothing", false, false}, {"", false, false},
               {overlong.c_str(), false, false}};
  for (const auto& c : cases) {
    const Ref<EntityType> weapon = items.FindWeaponType(c.name);
    const Ref<EntityType> magazine = items.FindMagazineType(c.name);
    EXPECT_EQ(weapon != nullptr, c.weapon) << c.name;
    EXPECT_EQ(magazine != nullptr, c.magazine) << c.name;
    if (weapon != nullptr) {
      // The lookup ignores case, but the type keeps its spelling from the config: "carbine" also
      // gives "Carbine".
      EXPECT_EQ(weapon->GetClassName(), RString("Carbine"));
    }
  }
}

TEST_F(WeaponAttachmentsTest, TheHeldWeaponsMuzzleDrivesTheHoldersWeaponSources) {
  GameWeaponItems items;
  // The sources reach the held weapon through the installed items, so these have to be in place
  // before the first phase is asked.
  InstallWeaponItems(&items);
  ::Weapon& rifle = MakeWeapon("Carbine");
  ::Magazine& magazine = NewMagazine("SlotMag");
  magazine.SetAmmoCount(15, nullptr, 0.0f);
  ASSERT_TRUE(rifle.AddAttachment(magazine, Slot("Magazine")));
  Person& holder = NewPerson();
  holder.SetItemInHands(&rifle);
  // A source is tied to a weapon type but is asked about the holder, so it has to find a weapon of
  // that type in the holder's hands. The last of the four is tied to Twin, which is not held.
  const AnimationSourceRevolving cylinder(RString("cylinder"), Ref<EntityType>(Weapon("Carbine")));
  const AnimationSourceReload bolt(RString("bolt"), Ref<EntityType>(Weapon("Carbine")));
  const AnimationSourceReloadMagazine loader(RString("loader"), Ref<EntityType>(Weapon("Carbine")));
  const AnimationSourceReload otherBolt(RString("other"), Ref<EntityType>(Weapon("Twin")));
  const ObjectVisualState& state = holder.GetVisualState();

  // Half the 30 cartridges left turns the cylinder half way.
  EXPECT_FLOAT_EQ(cylinder.GetPhase(state, holder), 0.5f);
  Muzzle& muzzle = *rifle.GetMuzzle(0);
  muzzle.reload = 1.3f;
  EXPECT_FLOAT_EQ(bolt.GetPhase(state, holder), 1.0f);
  // The reload of 1.3 counts as at most 1 and adds that much to the cartridges: (15 + 1) / 30.
  EXPECT_FLOAT_EQ(cylinder.GetPhase(state, holder), 16.0f / 30.0f);
  magazine.reloadMagazine = 2.0f;
  magazine.reloadMagazineTotal = 8.0f;
  muzzle.reloadActionPhase = 0.5f;
  // The action's phase and the share of the magazine's reload add up: 0.5 + 2 / 8 = 0.75.
  EXPECT_FLOAT_EQ(loader.GetPhase(state, holder), 0.75f);
  // A source of a weapon the holder does not carry stays at rest.
  EXPECT_FLOAT_EQ(otherBolt.GetPhase(state, holder), 0.0f);

  const std::optional<WeaponMuzzleAnimation> values = items.MuzzleAnimationValues(WeaponModePtr(&rifle, 0, 0));
  ASSERT_TRUE(values.has_value());
  ASSERT_TRUE(values->magazine.has_value());
  EXPECT_EQ(values->magazine->cartridges, 15);
  EXPECT_EQ(values->magazine->capacity, std::optional<int32_t>(30));
  EXPECT_EQ(values->multiplier, std::optional<int32_t>(1));
  // The weapon has no muzzle 3, so there is no record at all. An unknown mode of a known muzzle,
  // below, still gives one with the mode's part left out.
  EXPECT_FALSE(items.MuzzleAnimationValues(WeaponModePtr(&rifle, 3, 0)).has_value());
  // Without its magazine the muzzle still reports its reload, but no mode
  // record of an unknown mode.
  ASSERT_TRUE(rifle.RemoveAttachment(magazine));
  const std::optional<WeaponMuzzleAnimation> bare = items.MuzzleAnimationValues(WeaponModePtr(&rifle, 0, 9));
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->magazine.has_value());
  EXPECT_FALSE(bare->multiplier.has_value());
  // The record carries the reload as it is, 1.3; the limit to 1 is applied by the sources.
  EXPECT_FLOAT_EQ(bare->reload, 1.3f);
  holder.DropHandsLinks();
}

TEST_F(WeaponAttachmentsTest, AReceivedMoveIntoACarriedWeaponGoesToItsMuzzle) {
  GameWeaponSyncDeferrals deferrals;
  using Step = IInventorySyncDeferrals::MagazineStep;
  entities_test::FakeServer client(false);
  InstallObjectNetwork(&client);
  ::Weapon& twin = MakeWeapon("Twin");
  Person& carrier = NewPerson();
  ::Magazine& magazine = NewMagazine("SlotMag");
  magazine.SetGroundLocation(Vector3(1.0f, 0.0f, 2.0f), Quaternion{});
  // This is a copy, so it still names the ground after the magazine has moved, and the later calls
  // can use it as the place the move came from.
  const InventoryLocation ground = magazine.CurrentLocation();
  InventoryLocation intoSecond;
  intoSecond.SetAttachment(&twin, &magazine, Slot("Magazine2"));
  // No muzzle loads from the optic slot, so this move is left to the ordinary path even when the
  // weapon is carried.
  InventoryLocation intoOptic;
  intoOptic.SetAttachment(&twin, &magazine, Slot("Optic"));

  // Lying uncarried, the weapon takes the move at once.
  EXPECT_EQ(deferrals.DeferMagazine(magazine, ground, intoSecond), Step::kNotHandled);
  twin.SetHierarchyParent(&carrier);
  EXPECT_EQ(deferrals.DeferMagazine(magazine, ground, intoOptic), Step::kNotHandled);
  EXPECT_EQ(deferrals.DeferMagazine(magazine, ground, intoSecond), Step::kHandled);
  EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), &magazine);
  EXPECT_EQ(magazine.NetworkLocation().slot, Slot("Magazine2"));
  // Pending: handled again without asking twice.
  twin.GetMuzzle(1)->magazineWanted = Ref<EntityAI>();
  EXPECT_EQ(deferrals.DeferMagazine(magazine, ground, intoSecond), Step::kHandled);
  EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted, nullptr);

  // Already there: from an unknown place the weapon re-arms, else refused.
  magazine.ClearInventoryLocation();
  ASSERT_TRUE(twin.AddAttachment(magazine, Slot("Magazine2")));
  EXPECT_EQ(deferrals.DeferMagazine(magazine, ground, intoSecond), Step::kRefused);
  EXPECT_EQ(deferrals.DeferMagazine(magazine, InventoryLocation{}, intoSecond), Step::kRearm);
  // Rearming adopts the slot's magazine as the wanted one and fills the chamber from it.
  deferrals.Rearm(twin);
  EXPECT_EQ(twin.GetMuzzle(1)->magazineWanted.Get(), &magazine);
  EXPECT_EQ(twin.GetMuzzle(1)->chamber.Count(), 1);

  // The server applies its own moves at once.
  entities_test::FakeServer server(true);
  InstallObjectNetwork(&server);
  ::Magazine& other = NewMagazine("SlotMag");
  InventoryLocation intoFirst;
  intoFirst.SetAttachment(&twin, &other, Slot("Magazine"));
  // The weapon is still carried and the slot is muzzle 0's, so being the server is the one thing
  // that keeps this move from being handled here.
  EXPECT_EQ(deferrals.DeferMagazine(other, ground, intoFirst), Step::kNotHandled);
  // Both networks are locals of this test and must not stay installed beyond it.
  InstallObjectNetwork(nullptr);
}

// The phase a weapon's own source gives for the word on the weapon.
float SourceValue(const char* word, const EntityAI& weapon) {
  const Ref<AnimationSource> source = WeaponAnimationSource(InternedString(word));
  EXPECT_NE(source, nullptr) << word;
  // A missing source gives -1, outside the 0 to 1 of the expected values, so the caller's
  // comparison fails as well instead of a null being followed.
  return source != nullptr ? source->GetPhase(weapon.CurrentState(), weapon) : -1.0f;
}

TEST_F(WeaponAttachmentsTest, TheSourcesFollowTheFirstMuzzle) {
  // Without muzzles, and on anything that is no weapon, every source reads 0.
  const Ref<::Weapon> bare(new ::Weapon(nullptr));
  EntityAI& scope = Make("Scope");
  for (const char* word : {"revolving", "reload", "reloadmagazine", "isempty", "drawbow", "bullet1"}) {
    EXPECT_EQ(SourceValue(word, *bare), 0.0f) << word;
    EXPECT_EQ(SourceValue(word, scope), 0.0f) << word;
  }
  // "bullet" alone is no numbered source: it goes to the item's sources.
  EXPECT_EQ(WeaponAnimationSource(InternedString("bullet")), nullptr);
  EXPECT_EQ(WeaponAnimationSource(InternedString("damper")), nullptr);

  ::Weapon& triple = MakeWeapon("Triple");
  Muzzle& muzzle = *triple.GetMuzzle(0);
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", 0.0f)));
  // The second round is a spent case, marked by the negative value, and it still takes up a place
  // in the chamber of three.
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", -1.0f)));
  struct Case {
    const char* word;
    float expected;
  };
  // A live round, a spent case, past the chamber, before the first.
  for (const Case c : {Case{"bullet1", 1.0f}, Case{"bullet2", 0.5f}, Case{"bullet3", 0.0f}, Case{"bullet0", 0.0f}}) {
    EXPECT_EQ(SourceValue(c.word, triple), c.expected) << c.word;
  }
  // A bolt waiting to be worked reads a whole reload.
  muzzle.reload = ::Muzzle::kManualRechamber;
  EXPECT_EQ(SourceValue("reload", triple), 1.0f);
  muzzle.bowDraw = 1.5f;
  // A draw of 1.5 is limited to 1.
  EXPECT_EQ(SourceValue("drawbow", triple), 1.0f);
}

TEST_F(WeaponAttachmentsTest, EmptinessAndTheMagazineReloadWatchTheMagazine) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  Muzzle& muzzle = *carbine.GetMuzzle(0);
  EXPECT_EQ(SourceValue("isempty", carbine), 1.0f);
  ::Magazine& magazine = NewMagazine("SlotMag");
  ASSERT_TRUE(carbine.AddAttachment(magazine, Slot("Magazine")));
  // The chamber is still empty, but outside a reload action the rounds in the magazine count.
  EXPECT_EQ(SourceValue("isempty", carbine), 0.0f);
  // During a reload action the empty chamber shows, rounds in the magazine or not.
  muzzle.reloadActionPhase = 0.25f;
  EXPECT_EQ(SourceValue("isempty", carbine), 1.0f);
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", 0.0f)));
  EXPECT_EQ(SourceValue("isempty", carbine), 0.0f);

  magazine.reloadMagazine = 1.0f;
  magazine.reloadMagazineTotal = 2.0f;
  // The action's phase plus the magazine's share: 0.25 + 1 / 2 = 0.75.
  EXPECT_FLOAT_EQ(SourceValue("reloadmagazine", carbine), 0.75f);
  muzzle.reloadActionPhase = 0.75f;
  // 0.75 + 0.5 would be 1.25 and is limited to 1.
  EXPECT_FLOAT_EQ(SourceValue("reloadmagazine", carbine), 1.0f);
  magazine.reloadMagazineTotal = 0.0f;
  // With a total of 0 the share is left out, not divided, and the phase of 0.75 remains.
  EXPECT_FLOAT_EQ(SourceValue("reloadmagazine", carbine), 0.75f);
}

TEST_F(WeaponAttachmentsTest, TheDrumTurnsWithTheCycleAndSpins) {
  ::Weapon& revolver = MakeWeapon("Revolver");
  Muzzle& muzzle = *revolver.GetMuzzle(0);
  EXPECT_EQ(SourceValue("revolving", revolver), 0.0f);
  muzzle.chamber.cycle = 2;
  // The drum counts down with the cycle: (6 - 2) / 6. At cycle 0 the six positions wrap round to
  // 0, as the first check shows.
  EXPECT_FLOAT_EQ(SourceValue("revolving", revolver), 4.0f / 6.0f);
  // Between the reload's end and start points the drum is partly turned.
  muzzle.reload = 0.5f;
  // The reload of 0.5 lies half way between the end point 0.2 and the start point 0.8, so half a
  // position is added: (0.5 + 4) / 6 = 0.75.
  EXPECT_FLOAT_EQ(SourceValue("revolving", revolver), (0.5f + 4.0f) / 6.0f);
  muzzle.reload = 0.0f;

  // 1.5 s of spin left: 6 x 1.5 x 1.5 = 13.5 positions on, within the drum.
  muzzle.chamber.cycle = 0;
  // The spin is stored as the game time at which it ends, so the time left is 1.5 s as long as the
  // clock stands.
  muzzle.drumSpinUntil = CurrentEntityWorld().GetGameTime().AddMilliseconds(1500);
  // 13.5 positions are two whole turns of 6 and 1.5 more, which gives 1.5 / 6 = 0.25.
  EXPECT_NEAR(SourceValue("revolving", revolver), 1.5f / 6.0f, 1e-5f);

  // No chamber and no magazine: nothing to divide by.
  ::Weapon& chamberless = MakeWeapon("Chamberless");
  EXPECT_EQ(SourceValue("revolving", chamberless), 0.0f);
}

TEST_F(WeaponAttachmentsTest, AShotWearsTheBarrelAndTheSuppressorOnIt) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  // Without a suppressor only the barrel wears: 0.2 at "barrelArmor" 4.
  WearBarrel(WeaponModePtr(&carbine, 0, 0), 0.2f);
  EXPECT_FLOAT_EQ(carbine.GetDamage(), 0.05f);
  EntityAI& silencer = Make("Silencer");
  ASSERT_TRUE(carbine.AddAttachment(silencer, Slot("WeaponMuzzle")));
  EXPECT_EQ(carbine.GetSuppressor(), &silencer);
  WearBarrel(WeaponModePtr(&carbine, 0, 0), 0.2f);
  // The barrel wears with the suppressor on as it did without: 0.05 + 0.2 / 4 = 0.1. The
  // suppressor takes 0.2 / 4 by its own armour.
  EXPECT_FLOAT_EQ(carbine.GetDamage(), 0.1f);
  EXPECT_FLOAT_EQ(silencer.GetDamage(), 0.05f);
  // A worn-out suppressor is still the one that wears.
  silencer.SetDamage(1.0f, true);
  // This lookup does not ask whether the suppressor is ruined, unlike the sound variant and the
  // flash, which stop counting it then.
  EXPECT_EQ(carbine.GetSuppressor(), &silencer);
}

TEST_F(WeaponAttachmentsTest, AnUnarmouredSuppressorIsWornOutNotGivenADamageThatIsNoNumber) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  EntityAI& bare = Make("BareSilencer");
  ASSERT_TRUE(carbine.AddAttachment(bare, Slot("WeaponMuzzle")));
  // No wear (an ammunition without "damageBarrel") leaves it as it is.
  WearBarrel(WeaponModePtr(&carbine, 0, 0), 0.0f);
  // Wear of 0 on armour of 0 would be 0 / 0, which is no number and would stay in the damage from
  // then on.
  EXPECT_FLOAT_EQ(bare.GetDamage(), 0.0f);
  WearBarrel(WeaponModePtr(&carbine, 0, 0), 0.1f);
  // Any wear above 0 on armour of 0 counts as complete, so 0.1 takes the suppressor straight to 1.
  EXPECT_FLOAT_EQ(bare.GetDamage(), 1.0f);
  // The barrel has armour 4: 0.1 / 4 = 0.025, the shot with no wear having added nothing.
  EXPECT_FLOAT_EQ(carbine.GetDamage(), 0.025f);
}

TEST_F(WeaponAttachmentsTest, AnIntactSuppressorCarriesTheFlash) {
  ::Weapon& carbine = MakeWeapon("Carbine");
  EXPECT_EQ(carbine.ShownFireFlash(), -1);
  carbine.SetFireFlashIndex(2);
  EXPECT_EQ(carbine.ShownFireFlash(), 2);
  EntityAI& silencer = Make("Silencer");
  ASSERT_TRUE(carbine.AddAttachment(silencer, Slot("WeaponMuzzle")));
  // The intact suppressor takes over the flash, so the weapon itself shows none, which reads -1.
  // The index of 2 is kept underneath and shows again once the suppressor is ruined.
  EXPECT_EQ(carbine.ShownFireFlash(), -1);
  silencer.SetDamage(1.0f, true);
  EXPECT_EQ(carbine.ShownFireFlash(), 2);

  EXPECT_TRUE(carbine.IsAnimated(0, false));
  EXPECT_EQ(carbine.GetDrawPass(0), 2);
  EXPECT_FALSE(carbine.HasProxyContent());
  ASSERT_TRUE(carbine.GetMuzzle(0)->AddToChamber(Round("Round", 0.0f)));
  EXPECT_TRUE(carbine.HasProxyContent());
  // A round without a proxy model draws nothing.
  EXPECT_EQ(carbine.GetProxyCartridge(1), nullptr);
  // The weapon has proxy content as soon as a round is chambered, so a caller can still get null
  // for the cartridge and has to expect it.
  EXPECT_EQ(carbine.GetProxyCartridge(0), nullptr);
}

}  // namespace weapon_attachments_test
