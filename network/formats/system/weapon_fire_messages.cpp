/*
 * Lays out the messages about shots, damage and deaths for the message system. Each record
 * describes itself three times: CreateFormat declares the items with compression and default,
 * ScanOffsets binds the item names to indexes, and Field maps an index to the member's address.
 * The order must be the same in all three, since a slip would hand out the address of another
 * member, possibly of another type. The firearm hit extends the close-combat hit and shifts its
 * own indexes past the inherited ones. The death broadcast can also be serialized to a
 * ParamArchive, by name instead of by index.
 */
#include "network/formats/system/weapon_fire_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// Refused, never corrected, unless the shooter ("gunner", and "vehicle"
// when it is a person) is the sender's own.
NetworkMessageFormat& NetworkFireWeaponRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // "pos" and "dir" both start as (0, 0, 1) instead of the zero vector. The member initializers in
  // the record repeat these defaults, so a change to one belongs in the other as well.
  return SystemFormatBuilder(format)
      .Ref("vehicle")
      .Ref("gunner")
      .Ref("target")
      .Vector("pos", Vector3(0, 0, 1))
      .Vector("dir", Vector3(0, 0, 1))
      .Ref("weapon")
      .Integer("muzzle", M::Compact, 0)
      .Integer("mode", M::Compact, 0)
      .Integer("shotTimestamp", M::VarUInt, 0)
      .Ref("magazine")
      .Float("visible", M::None, 0.0f)
      .String("ammoType", M::Compact)
      .Float("damageByAmmo", M::None, 0.0f)
      .Format();
}

void NetworkFireWeaponRecord::ScanOffsets(NetworkMessageFormat& format) {
  // Thirteen names, counted from 0: "weapon" gets index 5 and "damageByAmmo" index 12.
  BindFieldsInOrder(format,
                    {"vehicle", "gunner", "target", "pos", "dir", "weapon", "muzzle", "mode",
                     "shotTimestamp", "magazine", "visible", "ammoType", "damageByAmmo"});
}

void* NetworkFireWeaponRecord::Field(int32_t index) {
  // Built once, on the first call, and shared by later calls for other objects. That works because
  // At is given the current object each time and the members lie at the same places in every
  // instance.
  static const RecordFieldPlaces kFields(
      this, {&vehicle, &gunner, &target, &pos, &dir, &weapon, &muzzle, &mode, &shotTimestamp,
             &magazine, &visible, &ammoType, &damageByAmmo});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkExplosionDamageEffectsRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // "componentIndex" starts at -1, which cannot be mistaken for a zero-based index. The two
  // factors use different compressions and opposite defaults, 1 for energy and 0 for explosion, so
  // their lines are not interchangeable.
  return SystemFormatBuilder(format)
      .Ref("owner")
      .Ref("directHit")
      .Integer("componentIndex", M::None, -1)
      .String("type", M::Compact)
      .Vector("pos", Vector3(0, 0, 0))
      .Vector("surfNormal", Vector3(0, 1, 0))
      .Vector("inSpeed", Vector3(0, 0, 0))
      .Vector("outSpeed", Vector3(0, 0, 0))
      .Float("energyFactor", M::UnitVarInt, 1.0f)
      .Float("explosionFactor", M::UnitByte, 0.0f)
      .Format();
}

void NetworkExplosionDamageEffectsRecord::ScanOffsets(NetworkMessageFormat& format) {
  // The damage report further down shares many of these names but not their positions:
  // "componentIndex" is 2 here and 5 there. An index is therefore meaningful only together with
  // its own record.
  BindFieldsInOrder(format, {"owner", "directHit", "componentIndex", "type", "pos", "surfNormal",
                             "inSpeed", "outSpeed", "energyFactor", "explosionFactor"});
}

void* NetworkExplosionDamageEffectsRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this, {&owner, &directHit, &componentIndex, &type, &pos, &surfNormal, &inSpeed, &outSpeed,
             &energyFactor, &explosionFactor});
  return kFields.At(this, index);
}

// Refused unless it passes the check of the client requests against the
// state of the directly hit entity.
NetworkMessageFormat& NetworkExplosionDamageRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  // "shotTimestamp" is declared with M::None here and with M::VarUInt in the weapon shot, although
  // both members are int32_t. The compression belongs to the message, not to the name.
  return SystemFormatBuilder(format)
      .Ref("owner")
      .Ref("directHit")
      .Vector("originDir", Vector3(0, 0, 0))
      .Vector("directHitModelPos", Vector3(0, 0, 0))
      .Ref("componentOwner")
      .Integer("componentIndex", M::None, -1)
      .Integer("shotTimestamp", M::None, 0)
      .String("type", M::Compact)
      .Vector("pos", Vector3(0, 0, 0))
      .Vector("surfNormal", Vector3(0, 1, 0))
      .Vector("inSpeed", Vector3(0, 0, 0))
      .Vector("outSpeed", Vector3(0, 0, 0))
      .Float("energyFactor", M::UnitVarInt, 1.0f)
      .Float("explosionFactor", M::UnitByte, 0.0f)
      .Float("hitDepth", M::UnitByte, 0.0f)
      .Format();
}

void NetworkExplosionDamageRecord::ScanOffsets(NetworkMessageFormat& format) {
  // The fifteen names must stay in step with the addresses in Field. Index 7 is "type" in both
  // lists; leaving out "componentOwner" in one of them alone would shift each later item by one,
  // and index 7 would then name "pos" in that list.
  BindFieldsInOrder(format,
                    {"owner", "directHit", "originDir", "directHitModelPos", "componentOwner",
                     "componentIndex", "shotTimestamp", "type", "pos", "surfNormal", "inSpeed",
                     "outSpeed", "energyFactor", "explosionFactor", "hitDepth"});
}

void* NetworkExplosionDamageRecord::Field(int32_t index) {
  // Several neighbours here are vectors, so a swap such as inSpeed with outSpeed would compile and
  // keep the types right while exchanging the values.
  static const RecordFieldPlaces kFields(
      this, {&owner, &directHit, &originDir, &directHitModelPos, &componentOwner, &componentIndex,
             &shotTimestamp, &type, &pos, &surfNormal, &inSpeed, &outSpeed, &energyFactor,
             &explosionFactor, &hitDepth});
  return kFields.At(this, index);
}

// Refused unless it passes the check of the client requests.
NetworkMessageFormat& NetworkExplosionDamageNewRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  // A shorter report than the one above: it has no factors, speeds or component index, and the
  // reporting side is called "source" instead of "owner".
  return SystemFormatBuilder(format)
      .Ref("source")
      .Ref("directHit")
      .Vector("pos", Vector3(0, 0, 0))
      .Vector("surfNormal", Vector3(0, 1, 0))
      .String("type", M::Compact)
      .Format();
}

void NetworkExplosionDamageNewRecord::ScanOffsets(NetworkMessageFormat& format) {
  // "type" comes last here, at index 4, after the two vectors; in the other explosion records it
  // stands before "pos".
  BindFieldsInOrder(format, {"source", "directHit", "pos", "surfNormal", "type"});
}

void* NetworkExplosionDamageNewRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&source, &directHit, &pos, &surfNormal, &type});
  return kFields.At(this, index);
}

// From a client, "source" is replaced with the sender's own person, here
// and in the firearm hit built on these items; "targetComponentIndex" is
// checked against the target's components.
NetworkMessageFormat& NetworkCloseCombatDamageRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // These six items are also the start of the firearm hit, which calls this function first. Adding
  // or removing one changes both messages and calls for a new kFieldCount.
  return SystemFormatBuilder(format)
      .Ref("source")
      .Ref("target")
      .Integer("targetComponentIndex", M::None, -1)
      .Vector("modelPos", Vector3(0, 0, 0))
      .Vector("pos", Vector3(0, 0, 0))
      .Vector("surfNormal", Vector3(0, 1, 0))
      .Format();
}

void NetworkCloseCombatDamageRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format,
                    {"source", "target", "targetComponentIndex", "modelPos", "pos", "surfNormal"});
}

void* NetworkCloseCombatDamageRecord::Field(int32_t index) {
  // Firearm hits reach this table too, through the qualified call in their own Field. It covers
  // only members of this class, which lie at the same places within the base part of a derived
  // record.
  static const RecordFieldPlaces kFields(
      this, {&source, &target, &targetComponentIndex, &modelPos, &pos, &surfNormal});
  return kFields.At(this, index);
}

// Builds on the close-combat format in place: the base call fills "format" with its six items, and
// the second builder then adds two more to the same object. The base has to come first, because
// the indexes set in ScanOffsets count its items as 0 to 5.
NetworkMessageFormat& NetworkFireArmDamageRecord::CreateFormat(int32_t updateClass,
                                                               NetworkMessageFormat& format) {
  NetworkCloseCombatDamageRecord::CreateFormat(updateClass, format);
  return SystemFormatBuilder(format)
      .Float("energyFactor", M::UnitVarInt, 1.0f)
      .Float("explosionFactor", M::UnitByte, 0.0f)
      .Format();
}

void NetworkFireArmDamageRecord::ScanOffsets(NetworkMessageFormat& format) {
  NetworkCloseCombatDamageRecord::ScanOffsets(format);
  // The added items follow the inherited ones: with kFieldCount at 6, "energyFactor" gets index 6
  // and "explosionFactor" index 7.
  format.SetItemOffset("energyFactor", kFieldCount);
  format.SetItemOffset("explosionFactor", kFieldCount + 1);
}

void* NetworkFireArmDamageRecord::Field(int32_t index) {
  // The base name is spelled out to bypass virtual dispatch; a plain Field(index) would call this
  // function again without end.
  if (index < kFieldCount) return NetworkCloseCombatDamageRecord::Field(index);
  static const RecordFieldPlaces kFields(this, {&energyFactor, &explosionFactor});
  // The table holds only the two added members, so the index is brought back to its own start: 7 -
  // 6 = 1 gives explosionFactor.
  return kFields.At(this, index - kFieldCount);
}

// Only from the administrator or player 2; refused, never corrected.
NetworkMessageFormat& NetworkAskForDamageSystemDiagRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // Both items are references, so an exchanged order in one of the lists would still compile and
  // would swap the two.
  return SystemFormatBuilder(format).Ref("player").Ref("target").Format();
}

void NetworkAskForDamageSystemDiagRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "target"});
}

void* NetworkAskForDamageSystemDiagRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&player, &target});
  return kFields.At(this, index);
}

// Only from the administrator or player 2, and never routed by
// "playerDpnid" as a client chose it.
NetworkMessageFormat& NetworkDamageSystemDiagAnswerRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The two health lists start empty and carry no compression argument, unlike "playerDpnid",
  // which is given M::None explicitly.
  return SystemFormatBuilder(format)
      .Integer("playerDpnid", M::None, 0)
      .Ref("player")
      .Ref("target")
      .Empty("playerHealthData", T::FloatArray)
      .Empty("targetHealthData", T::FloatArray)
      .Format();
}

void NetworkDamageSystemDiagAnswerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format,
                    {"playerDpnid", "player", "target", "playerHealthData", "targetHealthData"});
}

void* NetworkDamageSystemDiagAnswerRecord::Field(int32_t index) {
  // "playerDpnid" is index 0 and an int32_t, while "player" is index 1 and a NetworkRef; the
  // similar names must not be confused.
  static const RecordFieldPlaces kFields(
      this, {&playerDpnid, &player, &target, &playerHealthData, &targetHealthData});
  return kFields.At(this, index);
}

// Refused unless it passes the check of the client requests.
NetworkMessageFormat& NetworkAskForDamageOnImpulseRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // "impulse" shares M::UnitVarInt with the energy factors elsewhere in these formats, but starts
  // at 0 where they start at 1.
  return SystemFormatBuilder(format)
      .Ref("victim")
      .Ref("responsible")
      .Float("impulse", M::UnitVarInt, 0.0f)
      .Vector("modelPos", Vector3(0, 0, 0))
      .Format();
}

void NetworkAskForDamageOnImpulseRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"victim", "responsible", "impulse", "modelPos"});
}

void* NetworkAskForDamageOnImpulseRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&victim, &responsible, &impulse, &modelPos});
  return kFields.At(this, index);
}

// Only from player 2.
NetworkMessageFormat& NetworkBroadcastDeathRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  // The item names also serve as the keys in Serialize, where they are written out again, so a
  // renamed item has to be renamed in both places.
  return SystemFormatBuilder(format).String("dodo", M::None).String("killer", M::None).Format();
}

void NetworkBroadcastDeathRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dodo", "killer"});
}

void* NetworkBroadcastDeathRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dodo, &killer});
  return kFields.At(this, index);
}

// Gathers the bindings of the messages laid out here. A new message has to be added to the array
// to reach the caller.
std::span<const NetworkMessageTypeBinding> WeaponFireMessageTypes() {
  // Static, because the returned span does not own its elements. The entries follow the numbers in
  // the aliases, from 28 up to 198, and not the order of the definitions above.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageExplosionDamageEffects>(),
      BindMessageType<NetworkMessageFireWeapon>(),
      BindMessageType<NetworkMessageBroadcastDeath>(),
      BindMessageType<NetworkMessageCloseCombatDamage>(),
      BindMessageType<NetworkMessageFireArmDamage>(),
      BindMessageType<NetworkMessageExplosionDamageNew>(),
      BindMessageType<NetworkMessageAskForDamageSystemDiag>(),
      BindMessageType<NetworkMessageDamageSystemDiagAnswer>(),
      BindMessageType<NetworkMessageExplosionDamage>(),
      BindMessageType<NetworkMessageAskForDamageOnImpulse>(),
  };
  return kTypes;
}

LSError NetworkBroadcastDeathRecord::Serialize(ParamArchive& archive) {
  // The helper is given the record and a callback for its own fields. The callback holds the raw
  // "this" pointer, so the record has to stay alive while it runs.
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // The first failure ends the body and is returned as it is, so "killer" is not touched once
    // "dodo" has failed. Both strings are passed the same version.
    if ((error = body.SerializeString("dodo", dodo, V)) != LSOK) return error;
    if ((error = body.SerializeString("killer", killer, V)) != LSOK) return error;
    return error;
  });
}
