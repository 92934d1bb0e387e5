/*
 * Lays out four requests about the ammunition of weapons and magazines for the message system. For
 * each record, CreateFormat declares the items with their defaults, ScanOffsets ties the item
 * names to indexes, and Field turns an index into the address of a member. These lists meet only
 * through names and positions, so a field that is added, moved or removed has to change in all
 * three.
 */
#include "network/formats/system/weapon_ammo_messages.h"

#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// "muzzle" is checked against the weapon's muzzles before use.
NetworkMessageFormat& NetworkAskForReloadWeaponRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  // "muzzle" is given M::Compact here but M::VarUInt in the two chamber requests, so its line
  // cannot simply be copied between the formats.
  return SystemFormatBuilder(format)
      .Ref("person")
      .Ref("weapon")
      .Integer("muzzle", M::Compact, 0)
      .Ref("magazine")
      .Bool("chamber", false)
      .Format();
}

void NetworkAskForReloadWeaponRecord::ScanOffsets(NetworkMessageFormat& format) {
  // The position in this list has to match the one in Field: "magazine" is fourth, so index 3 must
  // lead to &magazine there.
  BindFieldsInOrder(format, {"person", "weapon", "muzzle", "magazine", "chamber"});
}

void* NetworkAskForReloadWeaponRecord::Field(int32_t index) {
  // Being static, the table is built from the first object that gets here and then applied to
  // later ones through At, so it may name only members that lie at the same place in every
  // instance.
  static const RecordFieldPlaces kFields(this, {&person, &weapon, &muzzle, &magazine, &chamber});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForSetMagazineAmmoRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Ref("magazine")
      .Empty("types", T::StringArray)
      .Empty("ammo", T::TransferAmmoInfoArray)
      .Format();
}

void NetworkAskForSetMagazineAmmoRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"magazine", "types", "ammo"});
}

void* NetworkAskForSetMagazineAmmoRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&magazine, &types, &ammo});
  return kFields.At(this, index);
}

// "muzzle" is checked against the weapon's muzzles before use.
NetworkMessageFormat& NetworkAskForSetChamberAmmoRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Ref("weapon")
      .Integer("muzzle", M::VarUInt, 0)
      .Integer("doReload", M::VarUInt, 0)
      .Empty("types", T::StringArray)
      .Empty("ammo", T::TransferAmmoInfoArray)
      .Format();
}

void NetworkAskForSetChamberAmmoRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"weapon", "muzzle", "doReload", "types", "ammo"});
}

void* NetworkAskForSetChamberAmmoRecord::Field(int32_t index) {
  // "doReload" takes index 2, which puts the two lists at 3 and 4; in the magazine request they
  // are at 1 and 2.
  static const RecordFieldPlaces kFields(this, {&weapon, &muzzle, &doReload, &types, &ammo});
  return kFields.At(this, index);
}

// Passes the check of the client requests on "weapon" before it is relayed;
// "muzzle" is checked against the weapon's muzzles.
NetworkMessageFormat& NetworkAskForSetChamberStateRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Ref("weapon")
      .Integer("muzzle", M::VarUInt, 0)
      .Integer("flag", M::VarUInt, 0)
      .Format();
}

void NetworkAskForSetChamberStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"weapon", "muzzle", "flag"});
}

void* NetworkAskForSetChamberStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&weapon, &muzzle, &flag});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> WeaponAmmoMessageTypes() {
  // The span only points into this array, so it needs static storage to outlive the call. The
  // entries run upward by the number in each alias, from 160 to 202.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageAskForReloadWeapon>(),
      BindMessageType<NetworkMessageAskForSetMagazineAmmo>(),
      BindMessageType<NetworkMessageAskForSetChamberAmmo>(),
      BindMessageType<NetworkMessageAskForSetChamberState>(),
  };
  return kTypes;
}
