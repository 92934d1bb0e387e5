// The demo mission's init script: a player who gets a new character is
// given one where the server placed them. The economy runs from the
// mission's offline files.
dbInitEconomy [true];
demoInitDone = true;
onClientNew {
	private ["_position", "_clothes", "_character"];
	_position = _this select 0;
	_clothes = _this select 1;
	_character = createVehicle [_clothes select 3, _position, [], 0, "NONE"];
	selectPlayer _character;
};
