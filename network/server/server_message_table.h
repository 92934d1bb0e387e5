#pragma once
// The server's dispatcher as a table by message type. Each group of rows
// is added by the file that handles those types, through one adding
// function listed in AddServerMessageRows. A type with no row is reported
// as unhandled on the console; a type marked ignored is dropped silently.

#include <array>
#include <cstdint>

#include "network/formats/network_message_registry.h"

class NetworkMessage;
class NetworkServer;

using ServerMessageHandler = void (*)(NetworkServer& server, int32_t from, NetworkMessage& message,
                                      int32_t type);

class ServerMessageTable {
 public:
  enum class Row : uint8_t { NoCase, Ignored, Handled };

  // A later call for the same type replaces the row.
  void Set(int32_t type, ServerMessageHandler handler);
  void Ignore(int32_t type);
  Row RowOf(int32_t type) const;
  // The handler of a handled row; null otherwise.
  ServerMessageHandler HandlerOf(int32_t type) const;

 private:
  static bool InRange(int32_t type) { return type >= 0 && type < kNetworkMessageTypeCount; }

  std::array<ServerMessageHandler, kNetworkMessageTypeCount> handlers_{};
  std::array<Row, kNetworkMessageTypeCount> rows_{};
};

// Every row group of the server; the server calls it once when it is made.
void AddServerMessageRows(ServerMessageTable& table);

// The row groups, one per handling file.
void AddIgnoredServerMessageRows(ServerMessageTable& table);
