/*
 * Gathers events into one JSON document and cuts it into groups for the sender. AddEvent appends
 * to the list, ShouldSendEvents tests count and age, and CreateEventGroupAndClear turns the list
 * into a group and passes it on. The test runs after each added event and on each Simulate call,
 * and the destructor passes on what is left.
 */
#include "services/statistics/stats_services/batch/stats_event_collector_batch.h"

#include <ctime>
#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_services/batch/stats_data_item_json_batch.h"
#include "services/statistics/stats_services/stats_json.h"

namespace StatisticsLib {

namespace {
constexpr const char* kBatchCollectorSource = "Source\\StatsServices\\Batch\\Collectors\\StatsEventCollectorBatch";
}  // namespace

StatsJsonBuilderBatch::StatsJsonBuilderBatch(const StatisticsSettings& settings, StatsClock clock)
    : clock_(std::move(clock)),
      _platform(settings.batchPlatform),
      _collectUrl(settings.batchCollectUrl),
      _hashKey(settings.hashKey),
      _attempts(settings.batchAttempts) {
  StatsLog(StatsLogInfo, "Creating StatsJsonBuilderBatch");
}

StatsJsonBuilderBatch::~StatsJsonBuilderBatch() { StatsLog(StatsLogInfo, "Destroying StatsJsonBuilderBatch"); }

time_t StatsJsonBuilderBatch::Now() const { return clock_ ? clock_() : std::time(nullptr); }

void StatsJsonBuilderBatch::Initialize() {
  StatsLog(StatsLogInfo, "StatsJsonBuilderBatch: Initializing");
  _firstEventTime = 0;
  // The old document's allocator holds the memory of the old events, so the list has to be made
  // new together with it.
  _document = std::make_unique<rapidjson::Document>();
  _document->SetObject();
  _eventList.SetArray();
}

int32_t StatsJsonBuilderBatch::GetEventCount() const {
  return _eventList.IsArray() ? static_cast<int32_t>(_eventList.Size()) : 0;
}

// Meaningful only with an event in the list, as an empty builder has the start time 0;
// ShouldSendEvents returns before this when there is none.
int64_t StatsJsonBuilderBatch::GetOldestEventAge() const {
  const int64_t age = static_cast<int64_t>(Now()) - _firstEventTime;
  // A clock set back counts as age 0: a first event at 1000 and a time of 990 would give -10.
  return age < 0 ? 0 : age;
}

void StatsJsonBuilderBatch::AddEvent(const StatEventContext& context) {
  StatsLog(StatsLogInfo, "StatsJsonBuilderBatch: Processing event: %s",
           context.Event() != nullptr ? context.EventName().c_str() : "null");
  if (_document == nullptr) Initialize();
  // Only the first event sets the time, so the age is that of the oldest one.
  if (GetEventCount() == 0) _firstEventTime = static_cast<int64_t>(Now());
  StatsDataItemJsonBatch item(_document->GetAllocator(), clock_);
  item.Value().SetObject();
  item.SendEvent(context, _platform);
  _eventList.PushBack(item.Value(), _document->GetAllocator());
}

// Leaves the builder empty and ready for new events on both paths; null means there was nothing to
// group.
std::shared_ptr<StatsEventGroupBatch> StatsJsonBuilderBatch::BuildGroup() {
  StatsLog(StatsLogInfo, "StatsJsonBuilderBatch: Building group.");
  if (GetEventCount() == 0) {
    StatsLog(StatsLogWarning, "StatsJsonBuilderBatch: Is empty by trying to build a group!");
    Initialize();
    return nullptr;
  }
  StatsLog(StatsLogInfo, "StatsJsonBuilderBatch: Printing json to text");
  // AddMember moves the list into the document and leaves it null, until Initialize makes it an
  // array again.
  _document->AddMember("eventList", _eventList, _document->GetAllocator());
  std::string text = WriteStatsJson(*_document);
  StatsLog(StatsLogInfo, "StatsJsonBuilderBatch: Creating new group");
  auto group = std::make_shared<StatsEventGroupBatch>(std::move(text), _collectUrl, _hashKey, _attempts);
  // This frees the memory the text was written from, so it has to come after the printing.
  Initialize();
  return group;
}

StatsEventCollectorBatch::StatsEventCollectorBatch(const StatisticsSettings& settings, StatsClock clock)
    : StatsJsonBuilderBatch(settings, std::move(clock)),
      _maxEventAge(settings.batchMaxEventAge),
      _maxGroupEvents(settings.batchMaxGroupEvents) {
  StatsLog(StatsLogInfo, "Creating StatsEventCollectorBatch");
  Initialize();
}

StatsEventCollectorBatch::~StatsEventCollectorBatch() {
  StatsLog(StatsLogInfo, "Destroying StatsEventCollectorBatch");
  // Events that reached neither limit are grouped here; they get to the sender only if it still
  // lives.
  if (!IsEmpty()) CreateEventGroupAndClear();
}

bool StatsEventCollectorBatch::SendEvent(const StatEventContext& context) {
  if (context.Event() == nullptr) {
    StatsReportFailure(kBatchCollectorSource, __LINE__, "SendEvent", "eventItem._event");
    return false;
  }
  StatsLog(StatsLogInfo, "StatsEventCollectorBatch: processing new event: %s", context.EventName().c_str());
  // Added before the test, so the new event counts: with a limit of 3, the third one closes the
  // group. The result true means the event was taken, not that it was sent.
  AddEvent(context);
  if (ShouldSendEvents()) {
    StatsLog(StatsLogInfo, "StatsEventCollectorBatch: Events ready to sent");
    CreateEventGroupAndClear();
  }
  return true;
}

bool StatsEventCollectorBatch::ShouldSendEvents() const {
  if (IsEmpty()) return false;
  const int32_t count = GetEventCount();
  if (count >= _maxGroupEvents) {
    StatsLog(StatsLogInfo, "StatsEventCollectorBatch: the events should be sent, there are %d events.", count);
    return true;
  }
  const int64_t age = GetOldestEventAge();
  // With a limit of 60, an oldest event of 59 seconds waits and one of 60 goes.
  if (age >= _maxEventAge) {
    StatsLog(StatsLogInfo, "StatsEventCollectorBatch: the events should be sent, the oldest event is %ds old.",
             static_cast<int>(age));
    return true;
  }
  return false;
}

// While no new events come, this is what notices that the age limit has passed, so the delay
// depends on how often it is called.
void StatsEventCollectorBatch::Simulate() {
  if (ShouldSendEvents()) {
    StatsLog(StatsLogInfo, "StatsEventCollectorBatch: Events ready to sent");
    CreateEventGroupAndClear();
  }
}

void StatsEventCollectorBatch::CreateEventGroupAndClear() {
  StatsLog(StatsLogInfo, "StatsEventCollectorBatch: Creating new group");
  std::shared_ptr<StatsEventGroupBatch> newGroup = BuildGroup();
  if (newGroup == nullptr) {
    StatsReportFailure(kBatchCollectorSource, __LINE__, "CreateEventGroupAndClear", "newGroup");
    return;
  }
  // The collector does not keep the sender alive; lock holds it for the hand-over. The builder is
  // already empty here, so without a sender the group is reported and dropped.
  const std::shared_ptr<StatsEventSenderBatch> sender = _eventSender.lock();
  if (sender == nullptr) {
    StatsReportFailure(kBatchCollectorSource, __LINE__, "CreateEventGroupAndClear", "!_eventSender.expired()");
    return;
  }
  StatsLog(StatsLogInfo, "StatsEventCollectorBatch: Passing group to sender");
  sender->AddNewGroup(std::move(newGroup));
}

}  // namespace StatisticsLib
