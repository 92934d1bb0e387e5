// Arbitrary configuration text through the real parser with the
// ammunition, magazine and weapon types registered: every class of
// "CfgWeapons" becomes a type (its muzzles, modes, optics and magazine
// lists read), a weapon is made of it, and each muzzle is stepped through
// a reload, cycled through its vision modes and saved and loaded through
// the archive. Input after a line "#record" is a weapon's storage record
// and, the same bytes, its store record and its stored children (by slot
// name, then restored into the muzzles), loaded into each weapon; input
// after a line "#message" is the body of a weapon update (152), decoded
// with its registered format (its nested muzzle updates, 154, with
// theirs), or by its first byte a position update (153), received by each
// weapon on a client or, by that byte, on the server, then diffed against
// the weapon's next update. A loaded or received chamber never holds more
// than its muzzle's "chamberSize", the weapon keeps its type's muzzles and
// the weighed error is a number. The bank's counts must match its lists
// after every step.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "core/value_pack.h"
#include "entities/character_items.h"
#include "entities/entity_messages.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_messages.h"
#include "game/weapons/weapon_type.h"
#include "models/shape_bank.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace weapon_record_fuzz {

constexpr std::string_view kRecordMark = "\n#record\n";
constexpr std::string_view kMessageMark = "\n#message\n";

class WeaponFuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
};

WeaponFuzzSide gWeaponFuzzSide;

bool SetUpWeaponMessages() {
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterWeaponMessageFormats();
  InstallObjectNetwork(&gWeaponFuzzSide);
  return true;
}

// Each received record also goes through the difference step against the
// weapon's next update and back: the mask names what it emptied.
void DiffAgainst(NetworkMessage& sent, const NetworkMessage& previous) {
  NetworkDiffMask mask;
  sent.CalculateDiff(previous, mask);
  sent.ApplyDiff(&previous, mask);
}

void ReceiveWeaponPosition(Weapon& weapon, const uint8_t* body, size_t size) {
  NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdatePositionWeapon::kType, body, size);
  if (!record) return;
  const int32_t muzzles = weapon.MuzzleCount();
  NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdatePosition, NetworkTransferDirection::RecordToObject);
  weapon.TransferMsg(receiving);
  if (weapon.MuzzleCount() != muzzles) __builtin_trap();
  NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageUpdatePositionWeapon::kType);
  NetworkMessageContext sending(sent.Get(), nullptr, NMCUpdatePosition, NetworkTransferDirection::ObjectToRecord);
  weapon.TransferMsg(sending);
  if (static_cast<NetworkMessageUpdatePositionWeapon&>(*sent).muzzles.Size() != muzzles) __builtin_trap();
  // The received position may hold any float: only weighing it must not fail.
  sent->CalculateError(*record);
  record->CalculateError(*sent);
  DiffAgainst(*sent, *record);
}

// The first byte: bit 0 the server receives, bit 1 the body is a position
// update (153) instead of the general one (152).
void ReceiveWeaponMessage(Weapon& weapon, std::string_view message) {
  if (message.empty()) return;
  gWeaponFuzzSide.server = (static_cast<uint8_t>(message[0]) & 1) != 0;
  const auto* const body = reinterpret_cast<const uint8_t*>(message.data()) + 1;
  if ((static_cast<uint8_t>(message[0]) & 2) != 0) {
    ReceiveWeaponPosition(weapon, body, message.size() - 1);
    gWeaponFuzzSide.server = false;
    return;
  }
  NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateWeapon::kType, body, message.size() - 1);
  if (!record) return;
  const int32_t muzzles = weapon.MuzzleCount();
  NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  weapon.TransferMsg(receiving);
  if (weapon.MuzzleCount() != muzzles) __builtin_trap();
  for (int32_t i = 0; i < weapon.MuzzleCount(); ++i) {
    const Muzzle& muzzle = *weapon.GetMuzzle(i);
    if (muzzle.chamber.Count() > muzzle.type->chamberSize && muzzle.chamber.Count() > 0) __builtin_trap();
  }
  if (std::isnan(weapon.CalculateKindError(*record, NMCUpdateGeneric))) __builtin_trap();
  NetworkMessageRef sent = CreateNetworkMessage(NetworkMessageUpdateWeapon::kType);
  NetworkMessageContext sending(sent.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  weapon.TransferMsg(sending);
  if (std::isnan(sent->CalculateError(*record)) || std::isnan(record->CalculateError(*sent))) __builtin_trap();
  DiffAgainst(*sent, *record);
  gWeaponFuzzSide.server = false;
}

// The muzzle's state saved and read back into a fresh record of its type.
void RoundTripMuzzle(Weapon& weapon, const Muzzle& muzzle) {
  ParamArchiveSave save(1);
  ParamArchive child;
  if (!save.OpenSubclass("muzzle", child)) return;
  Muzzle saved = muzzle;
  if (saved.Serialize(child) != LSOK) return;
  save.CloseSubclass(child);
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(save.GetCurrentClass());
  ParamClass* const root = entry != nullptr ? entry->GetEntry()->GetClassInterface() : nullptr;
  if (root == nullptr) return;
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(root, root)));
  ParamArchive read;
  if (!load.OpenSubclass("muzzle", read)) return;
  Muzzle loaded;
  loaded.Init(&weapon, muzzle.muzzleIndex, muzzle.type.Get());
  read.SetPass(1);
  loaded.Serialize(read);
}

void ExerciseWeapon(Weapon& weapon, std::string_view record, std::string_view message) {
  if (!record.empty()) {
    ValuePackReader in(reinterpret_cast<const uint8_t*>(record.data()), record.size());
    weapon.LoadStorage(in);
    // The same bytes as a store record.
    ValuePackReader store(reinterpret_cast<const uint8_t*>(record.data()), record.size());
    weapon.CallOnStoreLoad(store);
    // And as the weapon's stored children (its attachments by slot name),
    // the muzzles then taking what their slots hold.
    ValuePackReader children(reinterpret_cast<const uint8_t*>(record.data()), record.size());
    QuickBarPairs quickBar;
    weapon.LoadCharacterChildren(children, &weapon, quickBar, true);
    if (children.Position() > record.size()) __builtin_trap();
    weapon.AfterCharacterLoad(nullptr);
    for (int32_t i = 0; i < weapon.MuzzleCount(); ++i) {
      const Muzzle& muzzle = *weapon.GetMuzzle(i);
      if (muzzle.chamber.Count() > muzzle.type->chamberSize && muzzle.chamber.Count() > 0) __builtin_trap();
    }
  }
  ValuePackWriter out;
  weapon.SaveStorage(out);
  ValuePackReader back(out.Data(), out.Size());
  weapon.LoadStorage(back);
  ValuePackWriter stored;
  weapon.CallOnStoreSave(stored);
  ValuePackReader storedBack(stored.Data(), stored.Size());
  weapon.CallOnStoreLoad(storedBack);
  weapon.HeatUp();
  weapon.CoolDown(1.0f);
  for (int32_t i = 0; i < weapon.MuzzleCount(); ++i) {
    Muzzle& muzzle = *weapon.GetMuzzle(i);
    const MuzzleType& type = *muzzle.type;
    for (int32_t mode = 0; mode < type.ModeCount(); ++mode) {
      muzzle.reload = 1.0f;
      muzzle.SimulateReload(weapon.GetMagazineOfMuzzle(i), type.Mode(mode), 0.05f, Time(0));
      type.Mode(mode)->GetSoundBeginVariant(mode);
      type.Mode(mode)->GetSoundSetShotVariant(mode);
    }
    for (int32_t optics = 0; optics < static_cast<int32_t>(type.opticsModes.size()); ++optics) {
      int32_t vision = 0;
      int32_t flir = -1;
      type.GetInitialVisionPars(optics, vision, flir);
      for (int step = 0; step < 4; ++step) type.CycleVisionMode(optics, vision, flir);
    }
    type.GetDefaultAmmo();
    RoundTripMuzzle(weapon, muzzle);
  }
  ReceiveWeaponMessage(weapon, message);
}

extern "C" int VORN_FUZZ_ENTRY(weapon_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  InstallAmmunition();
  RegisterMagazineTypes();
  RegisterWeaponTypes();
  static const bool messagesReady = SetUpWeaponMessages();
  (void)messagesReady;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t messageMark = input.find(kMessageMark);
  const std::string_view message =
      messageMark == std::string_view::npos ? std::string_view() : input.substr(messageMark + kMessageMark.size());
  input = input.substr(0, messageMark);
  const size_t mark = input.find(kRecordMark);
  const std::string_view configText = input.substr(0, mark);
  const std::string_view record =
      mark == std::string_view::npos ? std::string_view() : input.substr(mark + kRecordMark.size());
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, reinterpret_cast<const uint8_t*>(configText.data()), configText.size())) return 0;
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, {"CfgWeapons"}),
      [&](const std::string& name) {
        Ref<EntityType> type(bank.New(name.c_str()));
        auto* const weaponType = dynamic_cast<WeaponType*>(type.Get());
        Ref<Object> made(weaponType != nullptr ? weaponType->CreateEntity(false) : nullptr);
        if (made && made->IsKindOf(NetworkObjectKind::Weapon)) {
          if (auto* const weapon = dynamic_cast<Weapon*>(made.Get())) ExerciseWeapon(*weapon, record, message);
        }
        return made;
      },
      [](const std::string&) {});
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace weapon_record_fuzz
