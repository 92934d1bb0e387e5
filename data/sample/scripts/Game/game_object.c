// The game object and the mission object: the engine drives the game's
// scripts through them.

// An action of the menu.
class Action
{
	proto native int GetType();
};

class CGame
{
	ScriptModule GameScript;

	// The action menu of the camera's unit and the object under the cursor.
	proto native void UpdateActionMenuActions();
	proto native void GetActionMenuActions(array<Action> actions);
	proto native Object UpdateCursorTarget();
	proto native Object GetCursorObject();

	proto native void CreateMission(string path);
	proto native bool ConfigGetText(string path, out string value);
	proto native bool CommandlineGetParam(string name, out string value);
	proto native void RequestRestart(int code);
	// String values kept in the player's profile variables.
	proto native bool GetProfileString(string name, out string value);
	proto native void SetProfileString(string name, string value);
	proto native void SaveProfile();
	// The call goes to the recipient's machine (every client for none) and
	// reaches "OnRPC" there with the parameters written one after another.
	proto native void RPC(Class target, int rpcType, array<Param> params, Class recipient);
	// The weather, the ground and rays against both.
	proto native void SetFog(float forecast, float time, float minDuration);
	proto native float GetFogForecast();
	proto native float SurfaceY(float x, float z);
	proto native bool Raycast(vector begPos, inout vector endPos, out vector contactPos, out vector contactDir,
		out int contactComponent, set<Class> results, Class with, Class ignore, bool sorted, bool groundOnly,
		int iType, float radius);
	// A new world object of a configuration class, placed on the surface
	// (the sample makes items only, so the result is an EntityAI).
	proto native EntityAI CreateObject(string type, vector position, bool localOnly, bool createAI);
        // A sound of "CfgSounds" on the object (none: everywhere), its titles
        // shown within the distance, looped when asked; the server's only.
        proto native Object CreateSoundOnObject(Object source, string soundName, float distance,
                                                int looped);
        // The workspace the game's widgets are created in.
	proto native WorkspaceWidget GetWorkspace();

	void OnAfterCreate() {}
	void OnUpdate(bool doSim, float timeslice) {}
	void OnEvent(int eventTypeId, Param params) {}
	void OnRPC(Class target, int rpcType, ParamsReadContext ctx, PlayerIdentity sender) {}
	void OnKeyPress(int key) {}
	void OnKeyRelease(int key) {}
	void OnMouseButtonPress(int button) {}
	void OnMouseButtonRelease(int button) {}
}

class Mission
{
	ScriptModule MissionScript;

	void OnInit() {}
	void OnMissionStart() {}
	void OnMissionFinish() {}
}

proto native CGame GetGame();

// The world's script face: its materials by name (".emat" added when the
// name has no extension).
class World
{
	proto native Material GetMaterial(string name);
};
