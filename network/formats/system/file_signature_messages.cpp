/*
 * Describes the records for mission file requests, accepted keys, signature questions and answers,
 * and custom file lists. As a message is handled, CreateFormat supplies the items and their
 * defaults, ScanOffsets ties the names to positions, and Field resolves a position to a member of
 * the object at hand. Names and member addresses must therefore be listed in the order of the
 * format. FileSignatureMessageTypes gathers the message types into one table for registration.
 */
#include "network/formats/system/file_signature_messages.h"

#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// A single flag that defaults to false, so a record left at its defaults does not claim to be
// valid.
NetworkMessageFormat& NetworkAskMissionFileRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Bool("valid", false).Format();
}

void NetworkAskMissionFileRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"valid"});
}

void* NetworkAskMissionFileRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&valid});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAcceptedKeyRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  // Empty declares an item by type alone, with no default value to pass; "content" is raw data, so
  // its length is not fixed by the format.
  return SystemFormatBuilder(format).String("name", M::None).Empty("content", T::RawData).Format();
}

void NetworkAcceptedKeyRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"name", "content"});
}

void* NetworkAcceptedKeyRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&name, &content});
  return kFields.At(this, index);
}

// An answer's "index" is checked against the list of banks before use.
NetworkMessageFormat& NetworkDataSignatureAskRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // "index" defaults to -1, which is no position in a list, and uses Compact, while "level" starts
  // at 0 and uses VarUInt. The signature answers below code these two items in the same way.
  return SystemFormatBuilder(format)
      .Integer("index", M::Compact, -1)
      .Integer("level", M::VarUInt, 0)
      .Format();
}

void NetworkDataSignatureAskRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"index", "level"});
}

void* NetworkDataSignatureAskRecord::Field(int32_t index) {
  // The parameter index hides the member of the same name. Without this-> the table would take the
  // address of the parameter, which lies outside the object and is gone after the call.
  static const RecordFieldPlaces kFields(this, {&this->index, &level});
  return kFields.At(this, index);
}

// "index" is checked against the list of banks before use. The signature is
// verified only with the server's own accepted key of the name "keyName",
// never with "keyContent", which is the client's word. "filename" is logged
// only with control characters replaced.
NetworkMessageFormat& NetworkDataSignatureAnswerRecord::CreateFormat(int32_t,
                                                                     NetworkMessageFormat& format) {
  // "version" defaults to 1 and not 0, unlike "level". The three raw data items stand side by side
  // with the same type, so exchanging two of them would not show up as a type mismatch.
  return SystemFormatBuilder(format)
      .Integer("index", M::Compact, -1)
      .String("filename", M::None)
      .String("keyName", M::None)
      .Empty("keyContent", T::RawData)
      .Empty("signature", T::RawData)
      .Empty("hash", T::RawData)
      .Integer("version", M::VarUInt, 1)
      .Integer("level", M::VarUInt, 0)
      .Format();
}

void NetworkDataSignatureAnswerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"index", "filename", "keyName", "keyContent", "signature", "hash",
                             "version", "level"});
}

void* NetworkDataSignatureAnswerRecord::Field(int32_t index) {
  // As in the ask record, this-> picks the member and not the parameter. Positions run from 0 for
  // index to 7 for level, with keyContent at 3, signature at 4 and hash at 5.
  static const RecordFieldPlaces kFields(
      this, {&this->index, &filename, &keyName, &keyContent, &signature, &hash, &version, &level});
  return kFields.At(this, index);
}

// "filename" is the client's text: logged only with control characters
// replaced.
NetworkMessageFormat& NetworkHackedDataRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("type", M::VarUInt, 0)
      .String("filename", M::None)
      .Format();
}

void NetworkHackedDataRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"type", "filename"});
}

// Index 0 is an integer and index 1 a string, so the caller must go by the item type in the format
// before it uses the address.
void* NetworkHackedDataRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&type, &filename});
  return kFields.At(this, index);
}

// Asks by file name, where the data signature question asks by "index"; "level" is coded alike in
// both.
NetworkMessageFormat& NetworkFileSignatureAskRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .String("file", M::None)
      .Integer("level", M::VarUInt, 0)
      .Format();
}

void NetworkFileSignatureAskRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"file", "level"});
}

void* NetworkFileSignatureAskRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&file, &level});
  return kFields.At(this, index);
}

// As 110: "index" bounded by the list of banks, the signature verified only
// with the server's own accepted key named "keyName" (never "keyContent"),
// "fileName" logged only with control characters replaced.
NetworkMessageFormat& NetworkFileSignatureAnswerRecord::CreateFormat(int32_t,
                                                                     NetworkMessageFormat& format) {
  // The items differ in order from the data signature answer: "index" comes last instead of first,
  // and "dataToHash" stands where "hash" would. The two formats are not interchangeable, even
  // though they share most names.
  return SystemFormatBuilder(format)
      .String("fileName", M::None)
      .String("keyName", M::None)
      .Empty("keyContent", T::RawData)
      .Empty("signature", T::RawData)
      .Empty("dataToHash", T::RawData)
      .Integer("version", M::VarUInt, 1)
      .Integer("level", M::VarUInt, 0)
      .Integer("index", M::Compact, -1)
      .Format();
}

void NetworkFileSignatureAnswerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"fileName", "keyName", "keyContent", "signature", "dataToHash",
                             "version", "level", "index"});
}

void* NetworkFileSignatureAnswerRecord::Field(int32_t index) {
  // The member index is at position 7 here but at 0 in the data signature answer. It needs this->
  // for the same reason as there, as the parameter has the same name.
  static const RecordFieldPlaces kFields(this, {&fileName, &keyName, &keyContent, &signature,
                                                &dataToHash, &version, &level, &this->index});
  return kFields.At(this, index);
}

// One entry of a custom file list. "crc" and "len" use None, unlike the VarUInt and Compact
// integers of the signature formats.
NetworkMessageFormat& NetworkCustomFileRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .String("dst", M::None)
      .Integer("crc", M::None, 0)
      .Integer("len", M::None, 0)
      .Format();
}

void NetworkCustomFileRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dst", "crc", "len"});
}

void* NetworkCustomFileRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dst, &crc, &len});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkCustomFileListRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  // The last argument of Nested names the type of the array's elements, taken from kType so that
  // it follows the number given to NetworkMessageCustomFile.
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 0)
      .String("name", M::None)
      .Nested("fileList", T::MessageArray, NetworkMessageCustomFile::kType)
      .Format();
}

void NetworkCustomFileListRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "name", "fileList"});
}

void* NetworkCustomFileListRecord::Field(int32_t index) {
  // Position 2 gives the address of the whole array, not of an entry; the entries are messages
  // with their own Field.
  static const RecordFieldPlaces kFields(this, {&player, &name, &fileList});
  return kFields.At(this, index);
}

// Every entry of "filesWanted" is checked to lie below the size of the
// player's list before it picks a file.
NetworkMessageFormat& NetworkCustomFilesWantedRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // The M::VarUInt given to Empty sets the coding of the integer array, whereas "player" uses None
  // as it does in the file list.
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 0)
      .Empty("filesWanted", T::IntArray, M::VarUInt)
      .Format();
}

// Both names must match the strings in CreateFormat exactly, as they are plain text that the
// compiler does not compare.
void NetworkCustomFilesWantedRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "filesWanted"});
}

void* NetworkCustomFilesWantedRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&player, &filesWanted});
  return kFields.At(this, index);
}

// A message type defined for this group has to be entered in the table as well, since callers of
// this function see only what is listed here.
std::span<const NetworkMessageTypeBinding> FileSignatureMessageTypes() {
  // Being constexpr and static, the table is built at compile time and outlives the call, so the
  // returned span stays valid.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageAskMissionFile>(),
      BindMessageType<NetworkMessageAcceptedKey>(),
      BindMessageType<NetworkMessageAdditionalSignedFiles>(),
      BindMessageType<NetworkMessageDataSignatureAsk>(),
      BindMessageType<NetworkMessageDataSignatureAnswer>(),
      BindMessageType<NetworkMessageHackedData>(),
      BindMessageType<NetworkMessageCustomFile>(),
      BindMessageType<NetworkMessageCustomFileList>(),
      BindMessageType<NetworkMessageCustomFilesWanted>(),
      BindMessageType<NetworkMessageDeleteCustomFiles>(),
      BindMessageType<NetworkMessageFileSignatureAsk>(),
      BindMessageType<NetworkMessageFileSignatureAnswer>(),
  };
  return kTypes;
}
