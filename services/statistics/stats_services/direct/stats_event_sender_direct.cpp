#include "services/statistics/stats_services/direct/stats_event_sender_direct.h"

namespace StatisticsLib {

namespace {

std::shared_ptr<StatsHttpRequest> MakeDirectRequest(const StatisticsSettings& settings) {
  return std::make_shared<StatsHttpRequestDirect>(settings);
}

constexpr StatsUploadSenderKind kDirectSenderKind{"StatsEventSenderDirect", "event", "Event", "events",
                                                  "Source\\StatsServices\\Direct\\Senders\\StatsEventSenderDirect",
                                                  &MakeDirectRequest};

}  // namespace

StatsEventSenderDirect::StatsEventSenderDirect(const StatisticsSettings& settings)
    : StatsUploadSender(kDirectSenderKind,
                        {settings.directQueueLimit, settings.directPoolSize, settings.directShutdownSendTime},
                        settings) {}

}  // namespace StatisticsLib
