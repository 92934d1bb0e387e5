#pragma once
// The one-line statistics of a session channel that server admins read in
// the report log: latency, bandwidth state, losses, queues and the
// guaranteed messages waiting for acknowledgement.

#include <string>

class NetChannel;

std::string FormatChannelStatistics(const NetChannel& channel);
