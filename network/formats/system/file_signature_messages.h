/*
 * Gives each file-check message a record of plain members and ties it to a type number through a
 * NetworkSystemMessage alias. The static CreateFormat and ScanOffsets work on a format and need no
 * record, while the virtual Field hands out one member of a live record by index, so the three
 * have to agree on the fields and their order. NetworkTextListRecord serves two numbers, 108 and
 * 129, so a change to its layout reaches both.
 */
#pragma once
// Three exchanges about files: whether the client's mission file is valid,
// the data signature checks (accepted keys, the signature and hash of a
// data bank or of one file) and the exchange of players' custom files.

#include <cstdint>
#include <span>

#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/shared_records.h"
#include "network/formats/system/system_message_types.h"

class NetworkAskMissionFileRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Starts as false, so a record that nobody filled in reports an invalid mission file rather than
  // a good one.
  bool valid = false;
};
using NetworkMessageAskMissionFile = NetworkSystemMessage<NetworkAskMissionFileRecord, 23>;

// Holds one name and one block of bytes, so a list of several accepted keys takes one message for
// each key.
class NetworkAcceptedKeyRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString name;
  NetworkRawData content;
};
using NetworkMessageAcceptedKey = NetworkSystemMessage<NetworkAcceptedKeyRecord, 107>;

// File names whose signatures the server tests beyond the data banks.
using NetworkMessageAdditionalSignedFiles = NetworkSystemMessage<NetworkTextListRecord, 108>;
// Names of custom files the client deletes from its per-player folder.
using NetworkMessageDeleteCustomFiles = NetworkSystemMessage<NetworkTextListRecord, 129>;

// A negative index asks for every loaded bank and additional signed file.
class NetworkDataSignatureAskRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  // The parameter hides the member of the same name, so the body can reach that member only as
  // this->index.
  void* Field(int32_t index) override;

  // The start value is the wide request: a sender that wants a single bank has to set 0 or above.
  int32_t index = -1;
  int32_t level = 0;
};
using NetworkMessageDataSignatureAsk = NetworkSystemMessage<NetworkDataSignatureAskRecord, 109>;

// There is room for one file name, one signature and one hash, so a request with a negative index
// needs a separate answer for each bank or file it covers.
class NetworkDataSignatureAnswerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t index = -1;
  RString filename;
  RString keyName;
  NetworkRawData keyContent;
  NetworkRawData signature;
  NetworkRawData hash;
  int32_t version = 1;
  int32_t level = 0;
};
using NetworkMessageDataSignatureAnswer =
    NetworkSystemMessage<NetworkDataSignatureAnswerRecord, 110>;

// One report names one file. A type of 0 is also the start value, so it cannot be told from a type
// that was never set.
class NetworkHackedDataRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t type = 0;
  RString filename;
};
using NetworkMessageHackedData = NetworkSystemMessage<NetworkHackedDataRecord, 111>;

// Picks its file by name, where type 109 picks by index.
class NetworkFileSignatureAskRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString file;
  int32_t level = 0;
};
using NetworkMessageFileSignatureAsk = NetworkSystemMessage<NetworkFileSignatureAskRecord, 139>;

// Close to type 110 but not interchangeable with it: this one carries dataToHash in place of hash,
// and index is declared last instead of first.
class NetworkFileSignatureAnswerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString fileName;
  RString keyName;
  NetworkRawData keyContent;
  NetworkRawData signature;
  NetworkRawData dataToHash;
  int32_t version = 1;
  int32_t level = 0;
  int32_t index = -1;
};
using NetworkMessageFileSignatureAnswer =
    NetworkSystemMessage<NetworkFileSignatureAnswerRecord, 140>;

// One entry of a player's custom file list; travels inside type 127.
class NetworkCustomFileRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString dst;
  // Signed, so a checksum with its top bit set is held as a negative number, for example
  // 0x80000000 as -2147483648. Compare it for equality, not for order.
  int32_t crc = 0;
  int32_t len = 0;
};
using NetworkMessageCustomFile = NetworkSystemMessage<NetworkCustomFileRecord, 126>;

class NetworkCustomFileListRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t player = 0;
  RString name;
  // The order matters after sending: type 128 names files by their position here, so reordering or
  // trimming the list between the two messages would make those positions point at other files.
  AutoArray<NetworkMessageRef> fileList;  // type 126 messages
};
using NetworkMessageCustomFileList = NetworkSystemMessage<NetworkCustomFileListRecord, 127>;

// The positions, in the player's list, of the files the client wants.
class NetworkCustomFilesWantedRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Tells whose list the positions count in; without it they mean nothing.
  int32_t player = 0;
  NetworkIntArray filesWanted;
};
using NetworkMessageCustomFilesWanted = NetworkSystemMessage<NetworkCustomFilesWantedRecord, 128>;

std::span<const NetworkMessageTypeBinding> FileSignatureMessageTypes();
