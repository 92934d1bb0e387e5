#pragma once
// The application's statistics steps on the process's statistics manager.

#include <functional>

#include "app/app_links.h"
#include "services/telemetry/statistics_user_id.h"

// Installs the link; `machine` is asked once, at the manager's start, for
// what the user id is made of.
void InstallStatisticsLink(std::function<StatisticsMachine()> machine);
