/*
 * Describes six message records to the network layer and gathers their eight message types into
 * one table. CreateFormat declares a record's fields with type, compression and default,
 * ScanOffsets lists the same names in the same order, and Field turns an index in that order into
 * the address of the matching member. The three lists of a record form one contract: position N
 * has to mean the same field in CreateFormat, ScanOffsets and Field. The compiler cannot check
 * this, because Field returns an untyped pointer. The table at the end hands the finished types to
 * the caller.
 */
#include "network/formats/system/mission_and_file_transfer_messages.h"

#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// Builds the layout of the mission header, 58 fields at indexes 0 to 57. The first parameter is
// unnamed because the layout is the same whatever update class is passed. The caller owns
// `format`; the builder is a temporary that lives until the end of the return expression, so the
// chain is complete, Format() included, before it goes away.
NetworkMessageFormat& NetworkMissionHeaderRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // The defaults repeat the member initializers of the class, for example true for createPlayers
  // and enableAIDisable, so both places have to change together. Empty fields get a data type and
  // no default argument. The diff switches occupy indexes 18 to 38 and randomSeed ends the list at
  // 57; a field put in the middle shifts the index of those after it and needs the same insertion
  // in the two methods below.
  return SystemFormatBuilder(format)
      .String("gameType", M::None)
      .String("island", M::None)
      .Empty("name", T::LocalizedString)
      .Empty("description", T::LocalizedString)
      .String("fileName", M::None)
      .String("fileDir", M::None)
      .Integer("fileSizeL", M::None, 0)
      .Integer("fileSizeH", M::None, 0)
      .Integer("fileCRC", M::None, 0)
      .Bool("createPlayers", true)
      .Integer("maxPlayers", M::None, 0)
      .String("diffName", M::None)
      .Bool("disabledAI", false)
      .Bool("enableAIDisable", true)
      .Bool("aiKills", false)
      .Bool("updateOnly", false)
      .Bool("hasMissionParams", false)
      .Bool("noCopy", false)
      .Bool("diffArmor", false)
      .Bool("diffFriendlyTag", false)
      .Bool("diffEnemyTag", false)
      .Bool("diffHUD", false)
      .Bool("diffHUDPerm", false)
      .Bool("diffHUDWp", false)
      .Bool("diffHUDWpPerm", false)
      .Bool("diffHUDGroupInfo", false)
      .Bool("diffAutoSpot", false)
      .Bool("diffMap", false)
      .Bool("diffWeaponCursor", false)
      .Bool("diffAutoGuideAT", false)
      .Bool("diffClockIndicator", false)
      .Bool("diff3rdPersonView", false)
      .Bool("diffUltraAI", false)
      .Bool("diffCameraShake", false)
      .Bool("diffUnlimitedSaves", false)
      .Bool("diffDeathMessages", false)
      .Bool("diffNetStats", false)
      .Bool("diffVonID", false)
      .Bool("diffExtendetInfoType", false)
      .Empty("addOns", T::StringArray)
      .Time("estimatedEndTime", -2147483647)
      .Empty("titleParam1", T::LocalizedString)
      .Empty("valuesParam1", T::FloatArray)
      .Empty("textsParam1", T::LocalizedStringArray)
      .Float("defValueParam1", M::None, 0.0f)
      .Empty("titleParam2", T::LocalizedString)
      .Empty("valuesParam2", T::FloatArray)
      .Empty("textsParam2", T::LocalizedStringArray)
      .Float("defValueParam2", M::None, 0.0f)
      .Empty("sizesParamArray", T::FloatArray)
      .Empty("textsParamArray", T::LocalizedStringArray)
      .Empty("valuesParamArray", T::FloatArray)
      .Empty("titleParamArray", T::LocalizedStringArray)
      .Empty("defaultParamArray", T::FloatArray)
      .Integer("forceCameraType", M::None, 0)
      .Integer("disableCrosshair", M::None, 0)
      .Float("environmentTimeMul", M::None, 0.0f)
      .Integer("randomSeed", M::None, 0)
      .Format();
}

// Names the fields for the binding step in index order. Index 6 is "fileSizeL", which is also the
// seventh call in CreateFormat and the seventh address in Field. The spelling has to match the
// format as well, including that of "diffExtendetInfoType".
void NetworkMissionHeaderRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"gameType",
                             "island",
                             "name",
                             "description",
                             "fileName",
                             "fileDir",
                             "fileSizeL",
                             "fileSizeH",
                             "fileCRC",
                             "createPlayers",
                             "maxPlayers",
                             "diffName",
                             "disabledAI",
                             "enableAIDisable",
                             "aiKills",
                             "updateOnly",
                             "hasMissionParams",
                             "noCopy",
                             "diffArmor",
                             "diffFriendlyTag",
                             "diffEnemyTag",
                             "diffHUD",
                             "diffHUDPerm",
                             "diffHUDWp",
                             "diffHUDWpPerm",
                             "diffHUDGroupInfo",
                             "diffAutoSpot",
                             "diffMap",
                             "diffWeaponCursor",
                             "diffAutoGuideAT",
                             "diffClockIndicator",
                             "diff3rdPersonView",
                             "diffUltraAI",
                             "diffCameraShake",
                             "diffUnlimitedSaves",
                             "diffDeathMessages",
                             "diffNetStats",
                             "diffVonID",
                             "diffExtendetInfoType",
                             "addOns",
                             "estimatedEndTime",
                             "titleParam1",
                             "valuesParam1",
                             "textsParam1",
                             "defValueParam1",
                             "titleParam2",
                             "valuesParam2",
                             "textsParam2",
                             "defValueParam2",
                             "sizesParamArray",
                             "textsParamArray",
                             "valuesParamArray",
                             "titleParamArray",
                             "defaultParamArray",
                             "forceCameraType",
                             "disableCrosshair",
                             "environmentTimeMul",
                             "randomSeed"});
}

// Finds a member by index without a switch. kFields is a function-local static, so it is built
// once, by the first record on which Field is called, while At receives the current `this`. For
// that to work with other records, the table has to stand for places within the object and not for
// addresses in the first record. Index 10 therefore gives maxPlayers of the calling record,
// whichever record built the table.
void* NetworkMissionHeaderRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&gameType,
                                                &island,
                                                &name,
                                                &description,
                                                &fileName,
                                                &fileDir,
                                                &fileSizeL,
                                                &fileSizeH,
                                                &fileCRC,
                                                &createPlayers,
                                                &maxPlayers,
                                                &diffName,
                                                &disabledAI,
                                                &enableAIDisable,
                                                &aiKills,
                                                &updateOnly,
                                                &hasMissionParams,
                                                &noCopy,
                                                &diffArmor,
                                                &diffFriendlyTag,
                                                &diffEnemyTag,
                                                &diffHUD,
                                                &diffHUDPerm,
                                                &diffHUDWp,
                                                &diffHUDWpPerm,
                                                &diffHUDGroupInfo,
                                                &diffAutoSpot,
                                                &diffMap,
                                                &diffWeaponCursor,
                                                &diffAutoGuideAT,
                                                &diffClockIndicator,
                                                &diff3rdPersonView,
                                                &diffUltraAI,
                                                &diffCameraShake,
                                                &diffUnlimitedSaves,
                                                &diffDeathMessages,
                                                &diffNetStats,
                                                &diffVonID,
                                                &diffExtendetInfoType,
                                                &addOns,
                                                &estimatedEndTime,
                                                &titleParam1,
                                                &valuesParam1,
                                                &textsParam1,
                                                &defValueParam1,
                                                &titleParam2,
                                                &valuesParam2,
                                                &textsParam2,
                                                &defValueParam2,
                                                &sizesParamArray,
                                                &textsParamArray,
                                                &valuesParamArray,
                                                &titleParamArray,
                                                &defaultParamArray,
                                                &forceCameraType,
                                                &disableCrosshair,
                                                &environmentTimeMul,
                                                &randomSeed});
  // The void* drops the type, so the caller has to treat index 0 as RString, index 6 as int32_t
  // and index 9 as bool, as CreateFormat declares them. The pointer leads into this record and
  // must not be used after the record is gone.
  return kFields.At(this, index);
}

// Types 22, 24 and 25 share this builder and offset table. A handler checks a
// received segment before it writes anything: "totSize", "offset", "curSegment"
// and "totSegments" are non-negative, offset + segment length <= totSize <= the
// MaxCustomFileSize setting, and curSegment < totSegments. The "path" of type
// 25 (the destination folder and the file name) is resolved with backslashes as
// separators, "." and ".." removed and drive or absolute forms refused, and
// must lie inside the sender's own folder under the players root, compared
// component by component (so "players/12" does not admit "players/123"), with
// no symbolic link leading out of it.
NetworkMessageFormat& NetworkFileSegmentRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  // With totSize 1000, a segment of 100 bytes at offset 900 just fits, because 900 + 100 = 1000,
  // and one of 101 bytes does not. curSegment counts from 0, so with totSegments 10 the last valid
  // number is 9. The default of 1 for totSegments keeps curSegment 0 in range in an untouched
  // record, since 0 < 1 holds and 0 < 0 would not. VarUInt spends fewer bytes on small numbers,
  // but the members are signed, so the test for non-negative values still has meaning.
  return SystemFormatBuilder(format)
      .String("path", M::None)
      .Empty("data", T::RawData)
      .Integer("totSize", M::VarUInt, 0)
      .Integer("offset", M::VarUInt, 0)
      .Integer("totSegments", M::VarUInt, 1)
      .Integer("curSegment", M::VarUInt, 0)
      .Format();
}

// The last four names belong to int32_t members. Swapping two of them, such as "totSegments" and
// "curSegment", would compile and keep the types right, yet exchange the two numbers in the
// message.
void NetworkFileSegmentRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"path", "data", "totSize", "offset", "totSegments", "curSegment"});
}

void* NetworkFileSegmentRecord::Field(int32_t index) {
  // One table serves types 22, 24 and 25, because the place of a member depends on the record and
  // not on the type number.
  static const RecordFieldPlaces kFields(
      this, {&path, &data, &totSize, &offset, &totSegments, &curSegment});
  return kFields.At(this, index);
}

// Accepted only from player 2 or the administrator.
NetworkMessageFormat& NetworkMissionParamsRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // param1 and param2 are single floats, while paramsArray takes a list, so the number of
  // parameters is not fixed by the format. "updateOnly" has the same name and default as in the
  // mission header but is a separate field, at index 3 here and at 15 there.
  return SystemFormatBuilder(format)
      .Float("param1", M::None, 0.0f)
      .Float("param2", M::None, 0.0f)
      .Empty("paramsArray", T::FloatArray)
      .Bool("updateOnly", false)
      .Format();
}

void NetworkMissionParamsRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"param1", "param2", "paramsArray", "updateOnly"});
}

void* NetworkMissionParamsRecord::Field(int32_t index) {
  // Index 2 is a NetworkFloatArray and not a float like the two entries before it, so code that
  // walks the parameters has to change type there.
  static const RecordFieldPlaces kFields(this, {&param1, &param2, &paramsArray, &updateOnly});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkVoteMissionRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  // The body says what is voted for but not who votes, so a receiver has to learn the voter from
  // outside these two fields.
  return SystemFormatBuilder(format).String("name", M::None).String("diff", M::None).Format();
}

// Both members are RString, so an exchanged order here or in Field would deliver the name as the
// diff with no type error to show it.
void NetworkVoteMissionRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"name", "diff"});
}

void* NetworkVoteMissionRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&name, &diff});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkVotingMissionProgressRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // missionVotes passes a compression as third argument, which "missions" leaves at its default;
  // with VarUInt a small count takes fewer bytes than a full 32-bit integer. The format does not
  // tie the lengths of the two arrays together: 3 missions with 2 vote counts can be expressed, so
  // code that pairs them by position has to compare the sizes first.
  return SystemFormatBuilder(format)
      .Empty("missions", T::LocalizedStringArray)
      .Empty("missionVotes", T::IntArray, M::VarUInt)
      .String("diff", M::None)
      .Format();
}

void NetworkVotingMissionProgressRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"missions", "missionVotes", "diff"});
}

void* NetworkVotingMissionProgressRecord::Field(int32_t index) {
  // The first two entries are arrays with different element types and the third is a single
  // string, in the order of the format.
  static const RecordFieldPlaces kFields(this, {&missions, &missionVotes, &diff});
  return kFields.At(this, index);
}

// Accepted only from player 2.
NetworkMessageFormat& NetworkMissionStatsRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  // Both counts default to 0, so an untouched record says that nothing is to be created or
  // updated. The unsigned coding suits counts; a negative number has no meaning here.
  return SystemFormatBuilder(format)
      .Integer("toCreate", M::VarUInt, 0)
      .Integer("toUpdate", M::VarUInt, 0)
      .Format();
}

void NetworkMissionStatsRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"toCreate", "toUpdate"});
}

void* NetworkMissionStatsRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&toCreate, &toUpdate});
  return kFields.At(this, index);
}

// Gives a view of eight bindings for six records, since the file segment record appears under
// three type numbers. The entries stand in ascending order of type, 20, 22, 24, 25, 86, 104, 105
// and 122, which makes a duplicate easy to spot. A new alias in the header has to be added here as
// well, or the caller of this function does not get it.
std::span<const NetworkMessageTypeBinding> MissionAndFileTransferMessageTypes() {
  // The array must be static because the function returns a view and not a copy: a span over an
  // automatic array would dangle after the return. As constexpr data it is ready before dynamic
  // initialization, so other static initializers can call this function too.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageMissionHeader>(),
      BindMessageType<NetworkMessageTransferFile>(),
      BindMessageType<NetworkMessageTransferMissionFile>(),
      BindMessageType<NetworkMessageTransferFileToServer>(),
      BindMessageType<NetworkMessageMissionParams>(),
      BindMessageType<NetworkMessageVoteMission>(),
      BindMessageType<NetworkMessageVotingMissionProgress>(),
      BindMessageType<NetworkMessageMissionStats>(),
  };
  // The span takes its length from the array, 8 at present, so a new entry needs no count to be
  // updated.
  return kTypes;
}
