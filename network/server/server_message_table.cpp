/*
 * Fills and reads two parallel arrays indexed by message type, one with the handler and one with
 * the kind of row. Both writers change the two entries together, so a Handled row has a non-null
 * handler and other rows have none. A type outside the range is skipped on writing and reads as
 * NoCase with a null handler.
 */
#include "network/server/server_message_table.h"

#include "network/server/player_message_rows.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_chat.h"
#include "network/server/server_administration.h"
#include "network/server/server_objects.h"
#include "network/server/server_replication.h"
#include "network/server/server_requests.h"
#include "network/server/server_signatures.h"
#include "network/server/server_statistics.h"

void ServerMessageTable::Set(int32_t type, ServerMessageHandler handler) {
  if (!InRange(type)) return;
  handlers_[static_cast<size_t>(type)] = handler;
  // A null handler clears the row: the type reads as NoCase again.
  rows_[static_cast<size_t>(type)] = handler != nullptr ? Row::Handled : Row::NoCase;
}

void ServerMessageTable::Ignore(int32_t type) {
  if (!InRange(type)) return;
  handlers_[static_cast<size_t>(type)] = nullptr;
  rows_[static_cast<size_t>(type)] = Row::Ignored;
}

ServerMessageTable::Row ServerMessageTable::RowOf(int32_t type) const {
  return InRange(type) ? rows_[static_cast<size_t>(type)] : Row::NoCase;
}

ServerMessageHandler ServerMessageTable::HandlerOf(int32_t type) const {
  return InRange(type) ? handlers_[static_cast<size_t>(type)] : nullptr;
}

void AddIgnoredServerMessageRows(ServerMessageTable& table) {
  // Messages a client may send that the server has no use for.
  for (const int32_t type : {35, 112, 115, 117, 119, 151, 215, 229, 230, 231, 232})
    table.Ignore(type);
}

void AddServerMessageRows(ServerMessageTable& table) {
  // Runs first, so a later group that sets one of the ignored types replaces its row.
  AddIgnoredServerMessageRows(table);
  AddPlayerConnectionServerMessageRows(table);
  AddLoginQueueServerMessageRows(table);
  AddMissionCycleServerMessageRows(table);
  AddChatServerMessageRows(table);
  AddAdministrationServerMessageRows(table);
  AddObjectsServerMessageRows(table);
  AddReplicationServerMessageRows(table);
  AddRequestsServerMessageRows(table);
  AddSignaturesServerMessageRows(table);
  AddStatisticsServerMessageRows(table);
}
