// The demo mission's init script: a player who gets a new character is
// given one where the server placed them. The economy runs from the
// mission's offline files.
dbInitEconomy [true];
// The economy's initial loot lies in the small house on the plateau.
diag_log format ["Sample mission: loot in the small house: %1", count (nearestObjects [[560, 320], ["Hammer", "CannedBeans"], 30])];
demoInitDone = true;
onClientNew {
	private ["_position", "_clothes", "_character"];
	_position = _this select 0;
	_clothes = _this select 1;
	_character = createVehicle [_clothes select 3, _position, [], 0, "NONE"];
	selectPlayer _character;
};
