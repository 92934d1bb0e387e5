// The sample mission: it says when it starts and ends.

class SampleMission extends Mission
{
	string m_Path;

	override void OnInit()
	{
		Print("Sample mission: init");
	}

	override void OnMissionStart()
	{
		Print("Sample mission: start");
	}

	override void OnMissionFinish()
	{
		Print("Sample mission: finish");
	}
}

// The entry function of the Mission module: the mission of a path.
Mission CreateMission(string path)
{
	SampleMission mission = new SampleMission();
	mission.m_Path = path;
	return mission;
}

// Called with the mission when the game is done with it.
void DestroyMission(Mission mission)
{
	delete mission;
}
