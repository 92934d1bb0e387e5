#pragma once
// The natives of the script class "Camera", each the call of the camera
// holder's operation (CameraOperations, inventory_operations.h) with the
// script's arguments, so the concrete camera's behaviour is what runs. The
// natives convert what the scripts give in their own units: the bank in
// degrees, a preload time of 0 or less, or above 30 s, as 30 s.

#include "src/script/vm/script_types.h"

namespace game {

inline constexpr float kLongestPreloadSeconds = 30.0f;

// Degrees to radians as the camera's bank is stored.
float BankRadians(float degrees);
// The preload time a script's time stands for.
float PreloadSeconds(float seconds);

void CameraSetPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetDir(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetFOV(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetFOVRange(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetFocus(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraPreparePos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraPrepareFOV(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraPrepareFOVRange(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraPrepareFocus(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraPrepareTarget(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraCommand(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraCommit(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraCommitPrepared(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraPreloadPrepared(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetBank(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetManual(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraGetManual(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetComfy(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraGetComfy(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetIsMouseMoveDisabled(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraGetIsMouseMoveDisabled(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraGetCommitted(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraGetPreloaded(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetTarget(zrn::Instance* self, void** arguments, zrn::Variable* result);
void CameraSetOrbitTarget(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
