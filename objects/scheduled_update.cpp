/*
 * Moves the next update earlier, never later, and always tells the owner.
 */
#include "objects/scheduled_update.h"

void ScheduledUpdate::RequestSoon(Time now) {
  const Time soon = now.AddSeconds(kSoonSeconds);
  if (nextUpdate_ > soon) nextUpdate_ = soon;
  owner_.UpdateSoon();
}
