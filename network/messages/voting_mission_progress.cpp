/*
 * Copies the three vote members to the context's record when sending and from it otherwise.
 */
#include "network/messages/voting_mission_progress.h"

#include "network/formats/system/mission_and_file_transfer_messages.h"

int32_t VotingMissionProgressMessage::TransferMsg(NetworkMessageContext& context) {
  // The cast gives null for a missing record as well as for one of another type.
  auto* const record = dynamic_cast<NetworkMessageVotingMissionProgress*>(context.Record());
  if (record == nullptr) return kNetworkTransferBadRecord;
  if (context.IsSending()) {
    record->missions = missions;
    record->missionVotes = missionVotes;
    record->diff = diff;
  } else {
    missions = record->missions;
    missionVotes = record->missionVotes;
    diff = record->diff;
  }
  return kNetworkTransferOk;
}
