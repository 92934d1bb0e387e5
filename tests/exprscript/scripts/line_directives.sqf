#line 100 "mission.sqf"
_fromMission = 1;
#line 7 "functions/helper.sqf"
_fromHelper = "text
#line 50 "inside.sqf"
continues";
_block = {
#line 200 "block.sqf"
  hint "in block"
};
