#pragma once
// What scripts read as "missionConfigFile", and where a mission's own
// identities are looked up: the running mission's description.

void InstallRunningMissionDescription();
