// Object and surface actions that the harness runs at each index from -1 to one past the list,
// expecting success only within it; a broken script must not change that.
class CfgObjectActions {
  class House {
    model = "structures\house.p3d";
    class Open { displayName = "Open"; condition = "_canUseActions"; statement = "opened = _name"; priority = 2; showWindow = 1; hideOnUse = 1; memoryPoints[] = {"door"}; };
    class Knock { displayName = "Knock"; condition = ""; statement = "knocked = 1"; priority = 1; showWindow = 0; hideOnUse = 0; };
  };
  class HouseAgain {
    // Same model in another case: the harness lowers names, so both classes share one lookup key.
    model = "STRUCTURES\HOUSE.P3D";
    class Broken { displayName = "Broken"; condition = "(("; statement = "]]"; priority = 0; showWindow = 0; hideOnUse = 0; };
    class NotBool { displayName = "Number"; condition = "42"; statement = ""; priority = 0; showWindow = 0; hideOnUse = 0; };
  };
};
class CfgSurfaceActions {
  class Water { model = "water"; class Drink { displayName = "Drink"; condition = "true"; statement = ""; priority = 1; showWindow = 0; hideOnUse = 0; }; };
  // The harness passes (1, 0, 2), so 1 > 0 holds.
  class Grass { model = "Grass"; class Dig { displayName = "Dig"; condition = "(_pos select 0) > 0 && this == 'grass' && _name == 'SurfaceAction'"; statement = "dug = [_name, _pos select 1]"; priority = 2; showWindow = 1; hideOnUse = 1; }; };
};
