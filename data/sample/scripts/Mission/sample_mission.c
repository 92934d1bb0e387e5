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
		// A hammer laid on the quay: where it lies, which way it faces, the
		// name its configuration gives, and that nobody holds it.
		EntityAI hammer = GetGame().CreateObject("Hammer", "410 0 160", false, false);
		if (!hammer)
		{
			Print("Sample mission: no hammer made");
			return;
		}
		string owner = "nobody";
		if (hammer.GetOwner())
			owner = "somebody";
		Print("Sample mission: " + hammer.ConfigGetString("displayName") + " at " + hammer.GetPosition().ToString() + " facing " + hammer.GetDirection().ToString() + ", held by " + owner);
		// A backpack beside it, and the size of its cargo grid.
		EntityAI backpack = GetGame().CreateObject("Backpack_Sample", "412 0 160", false, false);
		if (!backpack)
		{
			Print("Sample mission: no backpack made");
			return;
		}
		Cargo cargo = backpack.GetCargo();
		if (!cargo)
		{
			Print("Sample mission: the backpack has no cargo");
			return;
		}
		Print("Sample mission: the backpack's cargo is " + cargo.GetWidth().ToString() + " wide and " + cargo.GetHeight().ToString() + " high");
		// Packed: a hammer and two cans of beans.
		backpack.CreateEntityInCargo("Hammer");
		backpack.CreateEntityInCargo("CannedBeans");
		backpack.CreateEntityInCargo("CannedBeans");
		Print("Sample mission: the backpack holds " + cargo.GetItemCount().ToString() + " items");
		Print("Sample mission: the backpack's inventory walk lists " + backpack.EnumerateInventory(0).ToString() + " entities");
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
