// The demo mission's content, run once when the mission starts.
missionValue = 42;
