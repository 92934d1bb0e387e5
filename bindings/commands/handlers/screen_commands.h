#pragma once
// What a player's screen would show: the interface's safe zone and the
// resolution, view, object and shadow distances, the terrain grid, haze,
// luminance and blend coefficients, the HUD movement gauges, pictures in
// the picture, loading screens and a few interface switches. The values
// live in the World, its scene, the landscape, the drawing engine and the
// game's settings; the handlers read, check, convert and store them.
//
// The dedicated server's engine reports a 160 x 120 screen, all of it
// interface, and no picture in the picture; it shows no loading screen.
// A view, object or shadow distance that is not finite changes nothing
// and reports GEN.

#include "exprscript/game_state.h"

// The safe zone and the screen.
GameValue SafeZoneX(GameState* state);
GameValue SafeZoneY(GameState* state);
GameValue SafeZoneW(GameState* state);
GameValue SafeZoneH(GameState* state);
GameValue SafeZoneXAbs(GameState* state);
GameValue SafeZoneWAbs(GameState* state);
GameValue GetResolution(GameState* state);
GameValue IsPipEnabled(GameState* state);
GameValue Benchmark(GameState* state);
GameValue CadetMode(GameState* state);
GameValue FreeLook(GameState* state);

// Distances and the terrain grid.
GameValue ViewDistance(GameState* state);
GameValue SetViewDistanceCommand(GameState* state, const GameValue& distance);
GameValue SetObjectViewDistance(GameState* state, const GameValue& distance);
GameValue SetObjectViewDistances(GameState* state, const GameValue& distances);
GameValue GetShadowDistance(GameState* state, const GameValue& ignored);
GameValue SetShadowDistance(GameState* state, const GameValue& distance);
GameValue SetTerrainGridCommand(GameState* state, const GameValue& grid);

// Rendering coefficients.
GameValue SetDesiredLuminanceCoef(GameState* state, const GameValue& coef);
GameValue SetHDRLuminanceRectCoef(GameState* state, const GameValue& coef);
GameValue SetHazeFogCoef(GameState* state, const GameValue& coef);
GameValue SetHazeDistCoef(GameState* state, const GameValue& coef);
GameValue SetDefaultHazeDistance(GameState* state, const GameValue& distance);
GameValue SetAperture(GameState* state, const GameValue& aperture);
GameValue SetDetailMapBlendPars(GameState* state, const GameValue& pars);
GameValue SetSatNormalMapBlendPars(GameState* state, const GameValue& pars);

// Interface switches and screens.
GameValue ShowSubtitles(GameState* state, const GameValue& show);
GameValue ForceMapCommand(GameState* state, const GameValue& force);
GameValue EnableEndDialog(GameState* state);
GameValue DisableUserInputCommand(GameState* state, const GameValue& disable);
GameValue StartLoadingScreen(GameState* state, const GameValue& screen);
GameValue EndLoadingScreen(GameState* state);
GameValue ProgressLoadingScreen(GameState* state, const GameValue& progress);
GameValue SetPiPEffect(GameState* state, const GameValue& target, const GameValue& effect);

// The HUD movement gauges.
GameValue HUDMovementLevels(GameState* state);
GameValue SetHUDMovementLevels(GameState* state, const GameValue& levels);
