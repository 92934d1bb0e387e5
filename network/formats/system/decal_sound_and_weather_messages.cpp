/*
 * Describes the decal, sound, spy camera and weather records so that message code can reach their
 * members by index. For each record, CreateFormat declares the items with type, compression and
 * default, ScanOffsets binds the item names, and Field turns an index into the address of a
 * member. A record's three lists have to stay in one order, because only the position ties a name
 * to its member. DecalSoundAndWeatherMessageTypes hands out the table of message types built on
 * these records, and the spy camera record can also be written through a ParamArchive.
 */
#include "network/formats/system/decal_sound_and_weather_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// The update class has no name here because it is not read: the items are the same for every
// class. Each default equals the member's initialiser in the header, so change both together. For
// example, "componentIndex" is -1 in both places, which keeps an unset component apart from index
// 0.
NetworkMessageFormat& NetworkProjectileDecalRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  // The two UnitByte items, "ammoDamage" and "hitDepth", are coded differently from the other
  // floats in this file, which use None.
  return SystemFormatBuilder(format)
      .Ref("directHit")
      .Integer("componentIndex", M::None, -1)
      .String("ammoType", M::Compact)
      .Float("ammoDamage", M::UnitByte, 0.0f)
      .Vector("hitPosWorld", Vector3())
      .Vector("hitPosLcl", Vector3())
      .Vector("surfNormal", Vector3(0.0f, 1.0f, 0.0f))
      .Vector("inSpeed", Vector3())
      .Vector("outSpeed", Vector3())
      .Vector("hitDirLcl", Vector3(0.0f, 0.0f, 1.0f))
      .Vector("hitDirUpLcl", Vector3(0.0f, 1.0f, 0.0f))
      .Float("hitDepth", M::UnitByte, 0.0f)
      .Format();
}

void NetworkProjectileDecalRecord::ScanOffsets(NetworkMessageFormat& format) {
  // Inserting a name here without the same insertion in CreateFormat and Field would shift every
  // later item onto its neighbour's member.
  BindFieldsInOrder(
      format, {"directHit", "componentIndex", "ammoType", "ammoDamage", "hitPosWorld", "hitPosLcl",
               "surfNormal", "inSpeed", "outSpeed", "hitDirLcl", "hitDirUpLcl", "hitDepth"});
}

// The result is an untyped address, so the caller has to treat it as the type that CreateFormat
// gave to the item at this index. Index 0 is "directHit", a reference; index 4 is "hitPosWorld", a
// vector; index 11 is "hitDepth", a float.
void* NetworkProjectileDecalRecord::Field(int32_t index) {
  // Built once, on the first call, from whichever object made that call. Later calls reuse the
  // table and pass their own object to At, so the table must serve for every object of this class.
  static const RecordFieldPlaces kFields(
      this, {&directHit, &componentIndex, &ammoType, &ammoDamage, &hitPosWorld, &hitPosLcl,
             &surfNormal, &inSpeed, &outSpeed, &hitDirLcl, &hitDirUpLcl, &hitDepth});
  return kFields.At(this, index);
}

// "creator" and "soundId" come last and use VarUInt, the same coding and default as in the sound
// state format below.
NetworkMessageFormat& NetworkPlaySoundRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .String("name", M::None)
      .Vector("position", Vector3())
      .Vector("speed", Vector3())
      .Float("volume", M::None, 0.0f)
      .Float("frequency", M::None, 0.0f)
      .Float("distance", M::None, 0.0f)
      .Integer("creator", M::VarUInt, 0)
      .Integer("soundId", M::VarUInt, 0)
      .Format();
}

void NetworkPlaySoundRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"name", "position", "speed", "volume", "frequency", "distance",
                             "creator", "soundId"});
}

// Indices 0 to 7 run from "name" to "soundId", so 6 gives the address of creator. In the sound
// state record the same member name sits at index 1, so an index has meaning only together with
// its record.
void* NetworkPlaySoundRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this, {&name, &position, &speed, &volume, &frequency, &distance, &creator, &soundId});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkSoundStateRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("state", M::VarUInt, 0)
      .Integer("creator", M::VarUInt, 0)
      .Integer("soundId", M::VarUInt, 0)
      .Format();
}

void NetworkSoundStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"state", "creator", "soundId"});
}

void* NetworkSoundStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&state, &creator, &soundId});
  return kFields.At(this, index);
}

// "dpid" uses None, unlike the VarUInt of the "creator" items above.
NetworkMessageFormat& NetworkSpyCamRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("dpid", M::None, 0)
      .String("content", M::None)
      .Format();
}

void NetworkSpyCamRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpid", "content"});
}

void* NetworkSpyCamRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpid, &content});
  return kFields.At(this, index);
}

// Nearly all values start at zero. The exceptions are "stormThreshold" 0.8, "lightningTimeout" 60,
// "windMaxSpeed" 10, and "windFnSpeed" and "windFnMax" at 1, which with "windFnMin" at 0 gives a
// default span of 0 to 1.
NetworkMessageFormat& NetworkWeatherInitRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 0)
      .Float("overcastWanted", M::None, 0.0f)
      .Float("overcast", M::None, 0.0f)
      .Float("fogWanted", M::None, 0.0f)
      .Float("fog", M::None, 0.0f)
      .Float("rainWanted", M::None, 0.0f)
      .Float("rain", M::None, 0.0f)
      .Float("rainDelta", M::None, 0.0f)
      .Float("stormThreshold", M::None, 0.8f)
      .Float("lightningTimeout", M::None, 60.0f)
      .Vector("windSpeed", Vector3())
      .Float("windMaxSpeed", M::None, 10.0f)
      .Float("windFnSpeed", M::None, 1.0f)
      .Float("windFnMin", M::None, 0.0f)
      .Float("windFnMax", M::None, 1.0f)
      .Float("nextChangeDelta", M::None, 0.0f)
      .Format();
}

void NetworkWeatherInitRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(
      format, {"player", "overcastWanted", "overcast", "fogWanted", "fog", "rainWanted", "rain",
               "rainDelta", "stormThreshold", "lightningTimeout", "windSpeed", "windMaxSpeed",
               "windFnSpeed", "windFnMin", "windFnMax", "nextChangeDelta"});
}

void* NetworkWeatherInitRecord::Field(int32_t index) {
  // Wanted and present values alternate: 1 is overcastWanted and 2 is overcast, 3 and 4 the same
  // for fog, 5 and 6 for rain. Swapping a pair would still compile and have the right type, but
  // would exchange the two meanings.
  static const RecordFieldPlaces kFields(
      this, {&player, &overcastWanted, &overcast, &fogWanted, &fog, &rainWanted, &rain, &rainDelta,
             &stormThreshold, &lightningTimeout, &windSpeed, &windMaxSpeed, &windFnSpeed,
             &windFnMin, &windFnMax, &nextChangeDelta});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkWeatherUpdateNowRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("type", M::None, 0)
      .Float("overcast", M::None, 0.0f)
      .Float("fog", M::None, 0.0f)
      .Float("rain", M::None, 0.0f)
      .Float("rainDelta", M::None, 0.0f)
      .Float("nextChangeDelta", M::None, 0.0f)
      .Format();
}

void NetworkWeatherUpdateNowRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"type", "overcast", "fog", "rain", "rainDelta", "nextChangeDelta"});
}

void* NetworkWeatherUpdateNowRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this, {&type, &overcast, &fog, &rain, &rainDelta, &nextChangeDelta});
  return kFields.At(this, index);
}

// The defaults 0.8 and 60 are the same as for these two items in the weather init format, so keep
// the two formats in step.
NetworkMessageFormat& NetworkWeatherStormRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Float("stormThreshold", M::None, 0.8f)
      .Float("lightningTimeout", M::None, 60.0f)
      .Format();
}

void NetworkWeatherStormRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"stormThreshold", "lightningTimeout"});
}

void* NetworkWeatherStormRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&stormThreshold, &lightningTimeout});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> DecalSoundAndWeatherMessageTypes() {
  // Static storage keeps the array alive after the return, which the span needs because it does
  // not own its elements.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageProjectileDecal>(),
      BindMessageType<NetworkMessagePlaySound>(),
      BindMessageType<NetworkMessageSoundState>(),
      BindMessageType<NetworkMessageSpyCam>(),
      BindMessageType<NetworkMessageWeatherInit>(),
      BindMessageType<NetworkMessageWeatherUpdateNow>(),
      BindMessageType<NetworkMessageWeatherStorm>(),
  };
  return kTypes;
}

// Works apart from the format and Field: members are named here one by one, so a new member has to
// be added here as well to be archived.
LSError NetworkSpyCamRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // An error ends the body at once, so "content" is not attempted when "dpid" fails, and the
    // error goes back to SerializeNetworkMessageBody.
    if ((error = body.SerializeInt("dpid", dpid, V)) != LSOK) return error;
    if ((error = body.SerializeString("content", content, V)) != LSOK) return error;
    return error;
  });
}
