/*
 * Routes the player-connection messages from the server's dispatcher to the objects that act on
 * them. AddPlayerConnectionServerMessageRows puts one shared handler into the table for these
 * types, and that handler passes each message to the server's connection host. OnMessage decodes
 * the body into a local object and calls the login, connection, upload or file-distribution object
 * with it. A body that does not read reaches none of them.
 */
#include "network/server/player_message_rows.h"

#include <span>

#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/custom_file_upload.h"
#include "network/server/network_server.h"
#include "network/server/player_connection.h"
#include "network/server/player_logins.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_message_table.h"
#include "network/server/server_records.h"

namespace {

// These numbers are compared with the type of the received message, so they must stay equal to
// what the clients send.
constexpr int32_t kClientState = 5;
constexpr int32_t kPlayerClientState = 6;
constexpr int32_t kLoginMessage = 13;
constexpr int32_t kTransferFileToServer = 25;
constexpr int32_t kCustomFilesWanted = 128;

}  // namespace

// The same seven types appear here, in the switch of OnMessage and in the list at the end that
// fills the table. A new type has to be added in all three, or it is either not dispatched or not
// acted on.
bool PlayerMessageRows::Handles(int32_t type) {
  switch (type) {
    case kClientState:
    case kPlayerClientState:
    case kLoginMessage:
    case kTransferFileToServer:
    case kCustomFilesWanted:
    case kPublicKeyType:
    case kPublicKeyAckType:
      return true;
    default:
      return false;
  }
}

bool PlayerMessageRows::OnMessage(int32_t from, NetworkMessage& message, int32_t type) {
  switch (type) {
    case kClientState: {
      ClientStateMessage body;
      if (!ReadNetworkBody(message, nullptr, body)) return false;
      connections_.OnClientStateChanged(from, body.clientState);
      return true;
    }
    case kPlayerClientState: {
      PlayerClientStateMessage body;
      if (!ReadNetworkBody(message, nullptr, body)) return false;
      connections_.OnPlayerClientState(from, body.dpnid, body.clientState);
      return true;
    }
    case kLoginMessage: {
      PlayerIdentity identity;
      if (!ReadNetworkBody(message, nullptr, identity)) return false;
      logins_.OnLogin(from, identity);
      return true;
    }
    case kTransferFileToServer: {
      TransferFileToServerMessage body;
      if (!ReadNetworkBody(message, nullptr, body)) return false;
      FileChunk chunk;
      chunk.path = body.path.CStr();
      // The span points into the local body and ends with this case, so the receiver has to copy
      // any bytes it wants to keep after OnChunk returns.
      chunk.data =
          std::span<const uint8_t>(body.data.Data(), static_cast<size_t>(body.data.Size()));
      chunk.totSize = body.totSize;
      chunk.offset = body.offset;
      chunk.totSegments = body.totSegments;
      chunk.curSegment = body.curSegment;
      uploads_.OnChunk(from, chunk);
      return true;
    }
    case kCustomFilesWanted: {
      CustomFilesWantedMessage body;
      if (!ReadNetworkBody(message, nullptr, body)) return false;
      // As with the file chunk, the list is only borrowed from the local body for the length of
      // the call.
      files_.OnCustomFilesWanted(
          from, body.player,
          std::span<const int32_t>(body.filesWanted.Data(),
                                   static_cast<size_t>(body.filesWanted.Size())));
      return true;
    }
    case kPublicKeyType:
    case kPublicKeyAckType: {
      // The server's own client takes no part in the key exchange.
      if (from == kLocalPlayerId) return true;
      // The message is handed on undecoded, together with its type. One from a sender without a
      // player record is dropped, yet the result is true, since false stands for a body that did
      // not read or a foreign type.
      if (FindPlayerRecord(host_, from) != nullptr) host_.HandleKeyMessage(from, message, type);
      return true;
    }
    default:
      return false;
  }
}

void AddPlayerConnectionServerMessageRows(ServerMessageTable& table) {
  const ServerMessageHandler handler = [](NetworkServer& server, int32_t from,
                                          NetworkMessage& message, int32_t type) {
    // Without a connection host the message is dropped silently.
    if (ServerConnectionHost* connections = server.Connections()) {
      connections->OnMessage(from, message, type);
    }
  };
  for (const int32_t type : {kClientState, kPlayerClientState, kLoginMessage, kTransferFileToServer,
                             kCustomFilesWanted, kPublicKeyType, kPublicKeyAckType}) {
    table.Set(type, handler);
  }
}
