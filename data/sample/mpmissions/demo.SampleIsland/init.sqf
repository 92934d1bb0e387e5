// The demo mission's init script: a player who gets a new character is
// given one where the server placed them. The economy runs from the
// mission's offline files.
dbInitEconomy [true];
// The economy's initial loot lies in the small house on the plateau.
diag_log format ["Sample mission: loot in the small house: %1", count (nearestObjects [[560, 320], ["Hammer", "CannedBeans", "Mag_Sample30"], 30])];
diag_log format ["Sample mission: magazines in the small house: %1", count (nearestObjects [[560, 320], ["Mag_Sample30"], 30])];
// The watch's state machine: it patrols, then raises the alert.
demoWatch = execFSM "patrol.fsm";
diag_log format ["Demo mission: watch machine %1", demoWatch];
// The map's named places: the configured one nearest the harbour's quay,
// and a camp of the mission's own, which a restart takes away again.
diag_log format ["Demo mission: nearest location %1", text nearestLocation [[410, 160], ""]];
diag_log format ["Demo mission: %1 camps before", count nearestLocations [[200, 200], ["Name"], 50]];
demoCamp = createLocation ["Name", [200, 200], 20, 20];
demoCamp setText "Camp";
diag_log format ["Demo mission: %1 camps after", count nearestLocations [[200, 200], ["Name"], 50]];
// The mission's objective in the diary of the server's own person; a
// dedicated server has none, and the commands then give their empty results.
demoSubject = player createDiarySubject ["Demo", "Demo mission"];
demoRecord = player createDiaryRecord ["Demo", ["Harbour", "Reach the harbour."]];
demoTask = player createSimpleTask ["Harbour"];
demoTask setSimpleTaskDescription ["Reach the harbour.", "Harbour", "Go to the quay"];
diag_log format ["Demo mission: task %1, state ""%2""", taskDescription demoTask, taskState demoTask];
// The two lamp posts by the road: the first is switched off, the other
// stays automatic (lit at night).
demoLamps = [];
{ if (typeOf _x == "Land_street_lamp") then { demoLamps set [count demoLamps, _x]; }; } forEach nearestObjects [[380, 476], [], 12];
if (count demoLamps == 2) then {
	demoLampOff = demoLamps select 0;
	demoLampAuto = demoLamps select 1;
	demoLampOff switchLight "OFF";
	diag_log format ["Demo mission: lamps %1 and %2", lightIsOn demoLampOff, lightIsOn demoLampAuto];
} else {
	diag_log format ["Demo mission: %1 lamps by the road", count demoLamps];
};
// The road loop: its four pieces' middles are on the road, 5 m beside
// them (outside the loop) is not.
demoOnLoop = true;
demoBesideLoop = false;
{
	if (!isOnRoad (_x select 0)) then { demoOnLoop = false; };
	if (isOnRoad (_x select 1)) then { demoBesideLoop = true; };
} forEach [[[380, 470], [380, 475]], [[390, 460], [395, 460]], [[380, 450], [380, 455]], [[370, 460], [365, 460]]];
diag_log format ["Demo mission: on the road %1, 5 m beside it %2", demoOnLoop, demoBesideLoop];
// A radio mast and an invisible vehicle of the sample's classes.
demoMast = createVehicle ["Transmitter_Sample", [420, 470], [], 0, "NONE"];
demoInvisible = createVehicle ["Invisible_Sample", [420, 480], [], 0, "NONE"];
diag_log format ["Demo mission: mast %1, invisible vehicle %2", typeOf demoMast, typeOf demoInvisible];
// A lone deer inland, outside any herd.
demoDeer = createVehicle ["Deer_Sample", [300, 450], [], 0, "NONE"];
diag_log format ["Demo mission: a %1 stands inland", typeOf demoDeer];
// The fire pit in front of the sample house's door, out until a player
// lights it. The economy keeps it over a restart: then it stands there
// already, burning or not as it was left.
demoHouse = [560, 320, 0] nearestObject 1;
demoFire = objNull;
{ demoFire = _x; } forEach nearestObjects [[560, 320], ["Land_fireplace"], 30];
if (isNull demoFire) then {
	demoFire = createVehicle ["Land_fireplace", demoHouse modelToWorld [-1.7, -6.5, 0], [], 0, "NONE"];
};
diag_log format ["Demo mission: fireplace %1", typeOf demoFire];
demoInitDone = true;
onClientNew {
	private ["_position", "_character", "_backpack", "_hammer", "_beans", "_magazine"];
	_position = _this select 0;
	diag_log format ["Demo mission: new character for %1 at %2", _name, _position];
	// The start's height is above the sea, while a created object's height
	// counts from the ground under it: the new character and its rifle
	// stand on the ground there.
	_position = [_position select 0, _position select 1, 0];
	// A greeting for this player's client alone, named by its client id.
	demoWelcome = format ["Welcome, %1", _name];
	_id publicVariableClient "demoWelcome";
	// The sample has one survivor class, whatever character type the
	// client chose; the server hands the body to the joining player.
	_character = createVehicle ["SurvivorM_Sample", _position, [], 0, "NONE"];
	_id selectPlayer _character;
	// A new survivor starts with a backpack on its back holding a worn
	// hammer and a can of beans.
	_backpack = _character createInInventory "Backpack_Sample";
	_hammer = _backpack createInCargo "Hammer";
	_hammer setDamage 0.25;
	_beans = _backpack createInCargo "CannedBeans";
	_beans setVariable ["quantity", 1];
	diag_log format ["Demo mission: %1 starts with %2 holding %3 and %4", _name, typeOf _backpack, typeOf _hammer, typeOf _beans];
	// A sample rifle lies at the new survivor's feet, and a full magazine
	// for it is in the backpack.
	diag_log format ["Demo mission: %1 finds a %2", _name, typeOf (createVehicle ["SampleRifle", _position, [], 0, "NONE"])];
	_magazine = _backpack createInCargo "Mag_Sample30";
	diag_log format ["Demo mission: %1 carries a %2", _name, typeOf _magazine];
};
// A returning player takes back the character the store kept for them.
onClientReady {
	_id selectPlayer _agent;
	diag_log format ["Demo mission: %1 is back as %2", _name, typeOf _agent];
};
// The mission's date: every joining client takes it with the server's clock.
setDate [2008, 7, 1, 12, 0];
diag_log format ["Demo mission date %1", date];
// What the mission's own script and its parameters left in the mission.
diag_log format ["Demo mission: missionValue %1, param1 %2, paramsArray %3", missionValue, param1, paramsArray];
