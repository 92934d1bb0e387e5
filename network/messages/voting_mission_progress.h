#pragma once
// The state of a running mission vote as the server announces it and the
// client keeps it: the missions on offer, their votes and the difficulty.

#include <cstdint>

#include "core/strings/rstring.h"
#include "network/formats/network_simple_object.h"
#include "network/formats/network_value_types.h"

class VotingMissionProgressMessage final : public NetworkSimpleObject {
 public:
  static constexpr int32_t kType = 105;

  int32_t GetNMType(int32_t) const override { return kType; }
  // Copies the members into the context's record of type 105 or out of it;
  // another record is refused.
  int32_t TransferMsg(NetworkMessageContext& context) override;

  NetworkLocalizedStringArray missions;
  // Votes per mission, in the order of `missions`.
  NetworkIntArray missionVotes;
  RString diff;
};
