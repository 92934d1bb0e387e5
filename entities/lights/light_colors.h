#pragma once
// A light's colours and reach from a "CfgLights" class, evaluated over an
// effect's variables.

class EffectVariables;
class LightPositionedColored;
class ParamEntry;

// "color" into the diffuse, "ambient" into the ambient (three or four
// numbers or expressions; three give alpha 1, another shape white) and
// "radius"; a missing entry keeps the light's value.
void LoadLightColors(LightPositionedColored& light, const EffectVariables& variables, const ParamEntry& lightClass);
