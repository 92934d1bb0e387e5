/*
 * Declares message bodies as classes with public fields and ties them to their type numbers
 * through aliases. A record derives from NetworkMessage and supplies two static methods, which
 * deal with the format of the class, and the virtual Field, which reaches into one object.
 * NetworkSystemMessage joins a record to a number, so several messages can share a body, as the
 * file segments do. The order of the lists in the .cpp file, and not the order of the members
 * here, decides the field indexes.
 */
#pragma once
// Messages that describe the running mission to a client (header, parameters,
// object creation progress), carry the votes for the next mission and move
// files in segments between server and clients.

#include <cstdint>
#include <span>

#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// Holds the description of a mission, the data of its file and its diff switches in a single
// message. createPlayers and enableAIDisable start as true and the other bool members as false, so
// a sender has to clear those two explicitly.
class NetworkMissionHeaderRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString gameType;
  RString island;
  NetworkLocalizedString name;
  NetworkLocalizedString description;
  RString fileName;
  RString fileDir;
  int32_t fileSizeL = 0;
  int32_t fileSizeH = 0;
  int32_t fileCRC = 0;
  bool createPlayers = true;
  int32_t maxPlayers = 0;
  RString diffName;
  bool disabledAI = false;
  bool enableAIDisable = true;
  bool aiKills = false;
  bool updateOnly = false;
  bool hasMissionParams = false;
  bool noCopy = false;
  bool diffArmor = false;
  bool diffFriendlyTag = false;
  bool diffEnemyTag = false;
  bool diffHUD = false;
  bool diffHUDPerm = false;
  bool diffHUDWp = false;
  bool diffHUDWpPerm = false;
  bool diffHUDGroupInfo = false;
  bool diffAutoSpot = false;
  bool diffMap = false;
  bool diffWeaponCursor = false;
  bool diffAutoGuideAT = false;
  bool diffClockIndicator = false;
  bool diff3rdPersonView = false;
  bool diffUltraAI = false;
  bool diffCameraShake = false;
  bool diffUnlimitedSaves = false;
  bool diffDeathMessages = false;
  bool diffNetStats = false;
  bool diffVonID = false;
  bool diffExtendetInfoType = false;
  NetworkStringArray addOns;
  // One above the smallest int32_t, so it can be negated to 2147483647 without overflow.
  // CreateFormat repeats the number as the default of a Time field.
  int32_t estimatedEndTime = -2147483647;
  // Two fixed sets of title, values, texts and default come first, then the ParamArray members,
  // whose titles and defaults are lists. sizesParamArray holds floats, so a size taken from it has
  // to be converted before it can serve as a count.
  NetworkLocalizedString titleParam1;
  NetworkFloatArray valuesParam1;
  NetworkLocalizedStringArray textsParam1;
  float defValueParam1 = 0.0f;
  NetworkLocalizedString titleParam2;
  NetworkFloatArray valuesParam2;
  NetworkLocalizedStringArray textsParam2;
  float defValueParam2 = 0.0f;
  NetworkFloatArray sizesParamArray;
  NetworkLocalizedStringArray textsParamArray;
  NetworkFloatArray valuesParamArray;
  NetworkLocalizedStringArray titleParamArray;
  NetworkFloatArray defaultParamArray;
  int32_t forceCameraType = 0;
  int32_t disableCrosshair = 0;
  float environmentTimeMul = 0.0f;
  int32_t randomSeed = 0;
};
using NetworkMessageMissionHeader = NetworkSystemMessage<NetworkMissionHeaderRecord, 20>;

// One piece of a file. The three aliases differ in nothing but the type number, so the purpose of
// a transfer has to be read from that number, and a changed field alters the three messages at
// once.
class NetworkFileSegmentRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString path;
  NetworkRawData data;
  int32_t totSize = 0;
  int32_t offset = 0;
  int32_t totSegments = 1;
  int32_t curSegment = 0;
};
using NetworkMessageTransferFile = NetworkSystemMessage<NetworkFileSegmentRecord, 22>;
using NetworkMessageTransferMissionFile = NetworkSystemMessage<NetworkFileSegmentRecord, 24>;
using NetworkMessageTransferFileToServer = NetworkSystemMessage<NetworkFileSegmentRecord, 25>;

// The members have the types of the defaults in the mission header: param1 and param2 match
// defValueParam1 and defValueParam2, and paramsArray matches defaultParamArray, so a default can
// be assigned without conversion.
class NetworkMissionParamsRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  float param1 = 0.0f;
  float param2 = 0.0f;
  NetworkFloatArray paramsArray;
  bool updateOnly = false;
};
using NetworkMessageMissionParams = NetworkSystemMessage<NetworkMissionParamsRecord, 86>;

class NetworkVoteMissionRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString name;
  RString diff;
};
using NetworkMessageVoteMission = NetworkSystemMessage<NetworkVoteMissionRecord, 104>;

class NetworkVotingMissionProgressRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkLocalizedStringArray missions;
  NetworkIntArray missionVotes;
  RString diff;
};
using NetworkMessageVotingMissionProgress =
    NetworkSystemMessage<NetworkVotingMissionProgressRecord, 105>;

class NetworkMissionStatsRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t toCreate = 0;
  int32_t toUpdate = 0;
};
using NetworkMessageMissionStats = NetworkSystemMessage<NetworkMissionStatsRecord, 122>;

// The returned span views static storage, so the caller may keep it and must not free it.
std::span<const NetworkMessageTypeBinding> MissionAndFileTransferMessageTypes();
