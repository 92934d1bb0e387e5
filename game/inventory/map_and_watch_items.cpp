/*
 * Makes map and watch items, routes their use and turns the game clock into a watch's texture
 * frames. Use goes through a replaceable set of services, which decide whether the server must
 * pass it to the user's client. The date path needs no item: it turns a year fraction into a day
 * number, walks the months to a calendar date, then derives the weekday and the digit frames from
 * that date.
 */
#include "game/inventory/map_and_watch_items.h"

#include <atomic>
#include <cmath>
#include <strings.h>

#include "config/param_entry.h"
#include "entities/entity_creation.h"
#include "entities/entity_events.h"
#include "entities/type_config_reads.h"
#include "network/manager/network_manager.h"
#include "network/manager/manager_forwarding.h"

namespace map_and_watch {
namespace {

MapAndWatchServices gStandIn;
// Not owned: an installed object has to outlive its use here, or be replaced before it is
// destroyed.
std::atomic<MapAndWatchServices*> gServices{nullptr};

EntityType* MakeItemMapType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemMapType(entry);
}
EntityType* MakeItemWatchType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemWatchType(entry);
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool IsGregorianLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Months run from 0 to 11 here, so 1 is February; GregorianWeekday takes 1 to 12.
int32_t DaysOfMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 1 && IsGregorianLeapYear(year)) return 29;
  return kDays[month];
}

// 0 = Sunday, for any Gregorian date.
int32_t GregorianWeekday(int32_t year, int32_t month, int32_t day) {
  static constexpr int32_t kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int64_t y = year;
  // January and February count with the year before, so a leap day affects only the dates after
  // it.
  if (month < 3) --y;
  // Floor division keeps years before 1 on the same cycle.
  const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // For 29 February 2024, y is 2023 and the sum is 2023 + 505 - 20 + 5 + 3 + 29 = 2545, which
  // leaves 4, a Thursday.
  const int64_t days = y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) + kOffsets[month - 1] + day;
  // The remainder of a negative sum is negative in C++; adding 7 brings -1 to 6.
  return static_cast<int32_t>(((days % 7) + 7) % 7);
}

// A digit's frame: k for the digit k + 1, 9 for 0.
int32_t DigitFrame(int32_t digit) { return digit == 0 ? 9 : digit - 1; }

}  // namespace
}  // namespace map_and_watch

MapAndWatchServices& CurrentMapAndWatchServices() {
  // The acquire pairs with the release in InstallMapAndWatchServices, so a thread that sees the
  // pointer also sees what was written to the object before it was installed.
  MapAndWatchServices* const installed = map_and_watch::gServices.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : map_and_watch::gStandIn;
}

void InstallMapAndWatchServices(MapAndWatchServices* services) {
  map_and_watch::gServices.store(services, std::memory_order_release);
}

bool ManagerMapAndWatchServices::HasNetworkServer() const { return manager_.IsServer(); }

// The request names the item first and the user second, the reverse of this method's parameters.
// Its result is dropped, so the caller does not learn of a failed send.
void ManagerMapAndWatchServices::SendUseItem(EntityAI& user, EntityAI& item) {
  (void)NetworkManagerForwarding::Of(manager_).SendUseItem(item.GetNetworkId(), user.GetNetworkId());
}

// --- maps ----------------------------------------------------------------------------------------

Object* ItemMapType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemMap", nullptr)) return scripted;
  return new ItemMap(this);
}

bool ItemMap::IsAutoQuickbar() const {
  const auto* const type = dynamic_cast<const ItemMapType*>(ItemType());
  if (type == nullptr) return false;
  if (type->WorldName().IsEmpty()) return true;
  // The names are compared without regard to case. A map that names a world does not match while
  // the services give an empty name.
  return strcasecmp(type->WorldName().CStr(), CurrentMapAndWatchServices().WorldName().c_str()) == 0;
}

void ItemMap::OnUsed(EntityAI& user) {
  MapAndWatchServices& services = CurrentMapAndWatchServices();
  if (!services.HasNetworkServer() || user.IsLocal()) {
    // The user may be what the event's handlers delete last.
    const Ref<EntityAI> kept(&user);
    OnEventWithObject(EntityEventTypeFromName("Used"), &user);
    return;
  }
  services.SendUseItem(user, *this);
}

// --- watches -------------------------------------------------------------------------------------

void ItemWatchType::InitShape() {
  InventoryItemType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  // Without a model or a configuration class the selection names stay as they were; the base call
  // has to come first because it may provide the shape.
  if (GetShape() == nullptr || !entry) return;
  date1Selection_ = RequiredText(entry, "selectionDate1");
  date2Selection_ = RequiredText(entry, "selectionDate2");
  daySelection_ = RequiredText(entry, "selectionDay");
}

Object* ItemWatchType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemWatch", nullptr)) return scripted;
  return new ItemWatch(this);
}

void ItemWatch::OnUsed(EntityAI& user) {
  MapAndWatchServices& services = CurrentMapAndWatchServices();
  if (services.HasNetworkServer() && !user.IsLocal()) services.SendUseItem(user, *this);
}

// Half way through 2023, 0.5 gives day number 182. The months up to June take 181, leaving 1, so
// the date is 2 July, a Sunday: `date1` is 9 (digit 0), `date2` is 1 (digit 2) and `day` is 6.
WatchDateFrames WatchDateFramesAt(const WatchClockTime& time) {
  using namespace map_and_watch;
  // Halves to even, as the clock's own day count rounds.
  double rounded = std::nearbyint(static_cast<double>(time.timeInYear) * 365.0 - 0.5);
  // Converting a NaN or an out-of-range double to an integer is undefined, so both are dealt with
  // before the cast.
  if (!std::isfinite(rounded)) rounded = 0.0;
  int64_t dayNumber = static_cast<int64_t>(std::fmax(0.0, std::fmin(rounded, 400.0)));
  // A time of day of 1 or more has run past midnight and belongs to the next day.
  if (time.timeOfDay >= 1.0f) ++dayNumber;
  int32_t year = time.year;
  int32_t month = 0;
  // The month is tested first, which keeps DaysOfMonth from reading beyond its twelve entries.
  while (month < 12 && dayNumber >= DaysOfMonth(year, month)) {
    dayNumber -= DaysOfMonth(year, month);
    ++month;
  }
  // Past December: January of the next year.
  if (month == 12) {
    month = 0;
    ++year;
  }
  WatchDateFrames frames;
  frames.year = year;
  frames.month = month + 1;
  frames.dayOfMonth = static_cast<int32_t>(dayNumber) + 1;
  frames.weekday = GregorianWeekday(year, frames.month, frames.dayOfMonth);
  // Shifts a week that starts on Sunday to one that starts on Monday: Monday 1 becomes 0 and
  // Sunday 0 becomes 6.
  frames.day = frames.weekday == 0 ? 6 : frames.weekday - 1;
  frames.date1 = DigitFrame(frames.dayOfMonth / 10);
  frames.date2 = DigitFrame(frames.dayOfMonth % 10);
  return frames;
}

void RegisterMapAndWatchTypes() {
  VehicleTypeClasses().Register("itemmap", map_and_watch::MakeItemMapType);
  VehicleTypeClasses().Register("itemwatch", map_and_watch::MakeItemWatchType);
}
