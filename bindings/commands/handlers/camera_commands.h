#pragma once
// Script cameras and the camera state of cutscenes: cameras created and
// destroyed, their set and prepared parameters, commits and preloads, the
// World's camera entity, type and effect, night vision and thermal imaging,
// and the camera shakes. The cameras are simulated on the server; nobody
// looks through them, so the effects and shakes are only kept.
//
// A camera operand that is no camera holder makes a command do nothing and
// a getter answer nil. A mission keeps at most 1,024 script cameras alive;
// beyond them camCreate reports once per attempt and answers the null
// object.

#include "exprscript/game_state.h"

// Creating, destroying, reading.
GameValue CamCreate(GameState* state, const GameValue& typeName, const GameValue& position);
GameValue CamDestroy(GameState* state, const GameValue& camera);
GameValue CamTarget(GameState* state, const GameValue& camera);
GameValue CamCommitted(GameState* state, const GameValue& camera);
GameValue CamPreloaded(GameState* state, const GameValue& camera);
GameValue CameraOn(GameState* state);
GameValue CameraViewCommand(GameState* state);

// The set and prepared parameters.
GameValue CamSetPos(GameState* state, const GameValue& camera, const GameValue& position);
GameValue CamPreparePos(GameState* state, const GameValue& camera, const GameValue& position);
GameValue CamSetRelPos(GameState* state, const GameValue& camera, const GameValue& offset);
GameValue CamPrepareRelPos(GameState* state, const GameValue& camera, const GameValue& offset);
GameValue CamSetDir(GameState* state, const GameValue& camera, const GameValue& direction);
GameValue CamSetFov(GameState* state, const GameValue& camera, const GameValue& fov);
GameValue CamPrepareFov(GameState* state, const GameValue& camera, const GameValue& fov);
GameValue CamSetFocus(GameState* state, const GameValue& camera, const GameValue& focus);
GameValue CamPrepareFocus(GameState* state, const GameValue& camera, const GameValue& focus);
GameValue CamSetTargetObject(GameState* state, const GameValue& camera, const GameValue& target);
GameValue CamSetTargetPosition(GameState* state, const GameValue& camera, const GameValue& position);
GameValue CamPrepareTargetObject(GameState* state, const GameValue& camera, const GameValue& target);
GameValue CamPrepareTargetPosition(GameState* state, const GameValue& camera, const GameValue& position);
GameValue CamCommand(GameState* state, const GameValue& camera, const GameValue& text);
GameValue CamCommit(GameState* state, const GameValue& camera, const GameValue& time);
GameValue CamCommitPrepared(GameState* state, const GameValue& camera, const GameValue& time);
GameValue CamPreload(GameState* state, const GameValue& camera, const GameValue& time);
// camSetDive, camSetBank, camPrepareDive, camPrepareBank, camPrepareDir.
GameValue CamInertSetter(GameState* state, const GameValue& camera, const GameValue& value);
GameValue CamConstructionSetParams(GameState* state, const GameValue& camera, const GameValue& params);

// Camera kinds, views and effects.
GameValue SwitchCamera(GameState* state, const GameValue& object, const GameValue& mode);
GameValue CameraEffectCommand(GameState* state, const GameValue& object, const GameValue& effect);
GameValue CameraEffectEnableHUD(GameState* state, const GameValue& enable);
GameValue PreloadCamera(GameState* state, const GameValue& position);
GameValue CamUseNVG(GameState* state, const GameValue& enable);
GameValue SetCamUseTi(GameState* state, const GameValue& enable, const GameValue& mode);
GameValue CameraInterest(GameState* state, const GameValue& object);
GameValue SetCameraInterest(GameState* state, const GameValue& object, const GameValue& interest);

// Camera shakes.
GameValue AddCamShake(GameState* state, const GameValue& shake);
GameValue ResetCamShake(GameState* state);
GameValue EnableCamShake(GameState* state, const GameValue& enable);
GameValue SetCamShakeParams(GameState* state, const GameValue& params);
GameValue SetCamShakeDefParams(GameState* state, const GameValue& params);
