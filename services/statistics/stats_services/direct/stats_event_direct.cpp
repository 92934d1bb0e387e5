#include "services/statistics/stats_services/direct/stats_event_direct.h"

#include <utility>

namespace StatisticsLib {

namespace {
// A direct event is done once its post succeeded: the answer's body says nothing more.
constexpr StatsUploadKind kDirectEventKind{"StatsEventDirect", "event",
                                           "Source\\StatsServices\\Direct\\Senders\\StatsEventDirect", false};
}  // namespace

StatsEventDirect::StatsEventDirect(std::string jsonText, std::string url, int32_t attempts)
    : StatsUpload(kDirectEventKind, std::move(jsonText), std::move(url), attempts) {}

}  // namespace StatisticsLib
