#pragma once
// The server dispatcher's rows for the player-connection messages: client
// states (5, 6), the login (13), custom-file uploads (25) and wanted lists
// (128), and the channel key exchange (233, 234). Each reads its body
// from the received record and hands it to the part that acts on it.

#include <cstdint>

class CustomFileDistribution;
class CustomFileUploads;
class IConnectionHost;
class NetworkMessage;
class PlayerConnections;
class PlayerLogins;

class PlayerMessageRows {
 public:
  PlayerMessageRows(IConnectionHost& host, PlayerConnections& connections, PlayerLogins& logins,
                    CustomFileUploads& uploads, CustomFileDistribution& files)
      : host_(host), connections_(connections), logins_(logins), uploads_(uploads), files_(files) {}

  // Whether the type is one of these rows.
  static bool Handles(int32_t type);
  // Acts on a message of one of the rows; false when its body does not read.
  bool OnMessage(int32_t from, NetworkMessage& message, int32_t type);

 private:
  IConnectionHost& host_;
  PlayerConnections& connections_;
  PlayerLogins& logins_;
  CustomFileUploads& uploads_;
  CustomFileDistribution& files_;
};

class ServerMessageTable;
// The rows above in the server's dispatcher table, handed to the server's
// player connections.
void AddPlayerConnectionServerMessageRows(ServerMessageTable& table);
