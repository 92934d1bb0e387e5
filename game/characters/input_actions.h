/*
 * Names fixed positions in a table as compile-time integers, so code can ask for an input by name
 * while only the number is passed around. The constants are sparse: a number skipped here still
 * belongs to a row of the table and must not be taken for a new action. Related actions often sit
 * next to each other in matching order, which allows offsets between some groups, but the order is
 * not the same in all of them.
 */
#pragma once
// The numbers of the game's input actions, by their place in the input
// action table: what control code asks a player's input object about.
// Rows are added here as the layers that read them arrive; a number never
// changes, since the client and the server exchange input by number.

#include <cstdint>

namespace input_action {

// Zero is a real action, so it cannot stand for no action.
inline constexpr int32_t kMoveForward = 0;
inline constexpr int32_t kMoveBack = 1;
inline constexpr int32_t kTurnLeft = 2;
inline constexpr int32_t kTurnRight = 3;
inline constexpr int32_t kMoveUp = 4;
inline constexpr int32_t kMoveDown = 5;
inline constexpr int32_t kMoveLeft = 6;
inline constexpr int32_t kMoveRight = 7;
// These run forward, left, right, back, while the plain moves begin forward, back, so no single
// offset maps one set to the other.
inline constexpr int32_t kEvasiveForward = 8;
inline constexpr int32_t kEvasiveLeft = 9;
inline constexpr int32_t kEvasiveRight = 10;
inline constexpr int32_t kEvasiveBack = 11;
inline constexpr int32_t kStand = 12;
inline constexpr int32_t kCrouch = 13;
inline constexpr int32_t kProne = 14;
// Left and right alternate through the lean rows: the ironsight pair is 2 above this one and the
// toggle pair 4 above, so 15 goes with 17 and 19.
inline constexpr int32_t kLeanLeft = 15;
inline constexpr int32_t kLeanRight = 16;
inline constexpr int32_t kLeanIronsightLeft = 17;
inline constexpr int32_t kLeanIronsightRight = 18;
inline constexpr int32_t kLeanLeftToggle = 19;
inline constexpr int32_t kLeanRightToggle = 20;
inline constexpr int32_t kPersonCamSwitchSide = 21;
inline constexpr int32_t kWalkRunToggle = 22;
inline constexpr int32_t kWalkRunTemp = 23;
// The head rows follow in the same up, down, left, right order, 4 higher: 24 pairs with 28 and 27
// with 31.
inline constexpr int32_t kAimUp = 24;
inline constexpr int32_t kAimDown = 25;
inline constexpr int32_t kAimLeft = 26;
inline constexpr int32_t kAimRight = 27;
inline constexpr int32_t kAimHeadUp = 28;
inline constexpr int32_t kAimHeadDown = 29;
inline constexpr int32_t kAimHeadLeft = 30;
inline constexpr int32_t kAimHeadRight = 31;
// The sequence skips 32, so a number cannot be derived by counting the lines.
inline constexpr int32_t kFire = 33;
inline constexpr int32_t kDefaultAction = 34;
inline constexpr int32_t kReloadMagazine = 35;
inline constexpr int32_t kLockTarget = 38;
inline constexpr int32_t kTempRaiseWeapon = 39;
inline constexpr int32_t kToggleRaiseWeapon = 40;
inline constexpr int32_t kTempOptics = 41;
inline constexpr int32_t kThrowitem = 47;
inline constexpr int32_t kMoveItemFromHandsToInventory = 49;
inline constexpr int32_t kHeadlights = 50;
inline constexpr int32_t kOptics = 59;
inline constexpr int32_t kPersonView = 61;
inline constexpr int32_t kZoomIn = 64;
inline constexpr int32_t kZoomInToggle = 65;
inline constexpr int32_t kZoomOut = 66;
inline constexpr int32_t kZoomOutToggle = 67;
inline constexpr int32_t kZoomContIn = 68;
inline constexpr int32_t kZoomContOut = 69;
inline constexpr int32_t kZoomInOptics = 70;
inline constexpr int32_t kZoomOutOptics = 71;
inline constexpr int32_t kZeroingUp = 72;
inline constexpr int32_t kZeroingDown = 73;
inline constexpr int32_t kLookAround = 75;
inline constexpr int32_t kLookAroundToggle = 76;
inline constexpr int32_t kLookLeftDown = 77;
inline constexpr int32_t kLookDown = 78;
inline constexpr int32_t kLookRightDown = 79;
inline constexpr int32_t kLookLeft = 80;
inline constexpr int32_t kLookCenter = 81;
inline constexpr int32_t kLookRight = 82;
inline constexpr int32_t kLookLeftUp = 83;
inline constexpr int32_t kLookUp = 84;
inline constexpr int32_t kLookRightUp = 85;
// The continuous looks run left, right, down, up and do not follow the grid above: left is 6 above
// its plain row, right only 5.
inline constexpr int32_t kLookLeftCont = 86;
inline constexpr int32_t kLookRightCont = 87;
inline constexpr int32_t kLookDownCont = 88;
inline constexpr int32_t kLookUpCont = 89;
// The eight continuous shift and roll rows are 8 below their plain ones, in the same order: 90
// pairs with 98 and 97 with 105.
inline constexpr int32_t kLookShiftLeftCont = 90;
inline constexpr int32_t kLookShiftRightCont = 91;
inline constexpr int32_t kLookShiftUpCont = 92;
inline constexpr int32_t kLookShiftDownCont = 93;
inline constexpr int32_t kLookShiftForwardCont = 94;
inline constexpr int32_t kLookShiftBackCont = 95;
inline constexpr int32_t kLookRollLeftCont = 96;
inline constexpr int32_t kLookRollRightCont = 97;
inline constexpr int32_t kLookShiftLeft = 98;
inline constexpr int32_t kLookShiftRight = 99;
inline constexpr int32_t kLookShiftUp = 100;
inline constexpr int32_t kLookShiftDown = 101;
inline constexpr int32_t kLookShiftForward = 102;
inline constexpr int32_t kLookShiftBack = 103;
inline constexpr int32_t kLookRollLeft = 104;
inline constexpr int32_t kLookRollRight = 105;
inline constexpr int32_t kLookShiftCenter = 106;
inline constexpr int32_t kFreeHeadMove = 107;
inline constexpr int32_t kTurbo = 123;
inline constexpr int32_t kToggleTurbo = 124;
inline constexpr int32_t kVehicleTurbo = 125;
inline constexpr int32_t kVehicleSlow = 126;
inline constexpr int32_t kWalk = 127;
inline constexpr int32_t kHoldBreath = 128;
inline constexpr int32_t kGetOver = 152;
inline constexpr int32_t kStandGetOver = 153;
inline constexpr int32_t kHeliUp = 157;
inline constexpr int32_t kHeliDown = 158;
inline constexpr int32_t kHeliLeft = 159;
inline constexpr int32_t kHeliRight = 160;
inline constexpr int32_t kHeliRudderLeft = 163;
inline constexpr int32_t kHeliRudderRight = 164;
inline constexpr int32_t kHeliForward = 165;
inline constexpr int32_t kHeliBack = 166;
inline constexpr int32_t kHeliFastForward = 167;
inline constexpr int32_t kHeliThrottlePos = 170;
inline constexpr int32_t kHeliThrottleNeg = 171;
inline constexpr int32_t kHeliCyclicForward = 172;
inline constexpr int32_t kHeliCyclicBack = 173;
inline constexpr int32_t kHeliCyclicLeft = 174;
inline constexpr int32_t kHeliCyclicRight = 175;
// The continuous pair is 2 higher: 176 goes with 178, 177 with 179.
inline constexpr int32_t kHeliCollectiveRaise = 176;
inline constexpr int32_t kHeliCollectiveLower = 177;
inline constexpr int32_t kHeliCollectiveRaiseCont = 178;
inline constexpr int32_t kHeliCollectiveLowerCont = 179;
inline constexpr int32_t kSeagullUp = 200;
inline constexpr int32_t kSeagullDown = 201;
inline constexpr int32_t kSeagullForward = 202;
inline constexpr int32_t kSeagullBack = 203;
inline constexpr int32_t kSeagullFastForward = 204;
inline constexpr int32_t kCarLeft = 205;
inline constexpr int32_t kCarRight = 206;
inline constexpr int32_t kCarWheelLeft = 207;
inline constexpr int32_t kCarWheelRight = 208;
inline constexpr int32_t kCarForward = 209;
inline constexpr int32_t kCarBack = 210;
inline constexpr int32_t kCarSlowForward = 212;
inline constexpr int32_t kCarShiftGearUp = 213;
inline constexpr int32_t kCarShiftGearDown = 214;
// Same order as kAimUp to kAimRight, 191 higher.
inline constexpr int32_t kCarAimUp = 215;
inline constexpr int32_t kCarAimDown = 216;
inline constexpr int32_t kCarAimLeft = 217;
inline constexpr int32_t kCarAimRight = 218;

// The number of rows of the full table; every number is below it.
inline constexpr int32_t kCount = 327;

// The quick bar's ten keys, "Item0" to "Item9", in slot order.
inline constexpr int32_t kItem0 = 299;
// Slot n is kItem0 + n for n from 0 to 9, that is 299 to 308; a larger n would land on some other
// row.
inline constexpr int32_t kQuickBarKeys = 10;

}  // namespace input_action
