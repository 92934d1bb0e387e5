/*
 * Turns a user action's number into its internal name, string table key, string id and localized
 * text, and turns a name back into the number. An action's number is its position, so the name
 * list, the text rows and the characters' constants must keep one common order; compile-time
 * checks compare the counts and the numbers of the listed constants. Text is found by taking the
 * row at that number, reading the string id through the row's pointer and passing it to
 * LocalizeString. A separate small table pairs the sensitivity levels with their names. The
 * functions only read these tables and keep no state between calls.
 */
#include "input/user_action_table.h"

#include "banks/stringtable/string_ids.h"
#include "banks/stringtable/stringtable_set.h"
#include "game/characters/input_actions.h"

namespace {

// One row of the text table. A row does not say which action it belongs to: that follows from its
// position alone, so rows cannot be sorted or regrouped freely. Both fields have to refer to the
// same string. The compiler does not compare them, and GetUserActionTextKey reads the first while
// GetUserActionTextId and GetUserActionDescription read the second, so a mismatched row would make
// those functions disagree about one action.
struct ActionText {
  // A string literal, so the pointer stays valid for the whole run and GetUserActionTextKey can
  // hand it out without a copy. It does not identify an action: STR_USRACT_LOOK_UP, for example,
  // stands in rows 28 and 84, counted from zero, so a search from key to action would be
  // ambiguous.
  const char* key;
  // The address of the id variable, not its value. The address is a constant that a constexpr
  // table can hold, while the value is read at the moment a getter runs. Storing the number itself
  // would need each id to be known at compile time, and would freeze it there.
  const int32_t* id;
};

// The display text of each row: "STR_USRACT_" and the name's words, the
// gestures "STR_ACTION_" and the name, and the rows that share another
// row's text or have one of their own.
constexpr ActionText kTexts[] = {
    {"STR_USRACT_MOVE_FORWARD", &STR_USRACT_MOVE_FORWARD},
    {"STR_USRACT_MOVE_BACK", &STR_USRACT_MOVE_BACK},
    {"STR_USRACT_TURN_LEFT", &STR_USRACT_TURN_LEFT},
    {"STR_USRACT_TURN_RIGHT", &STR_USRACT_TURN_RIGHT},
    {"STR_USRACT_MOVE_UP", &STR_USRACT_MOVE_UP},
    {"STR_USRACT_MOVE_DOWN", &STR_USRACT_MOVE_DOWN},
    {"STR_USRACT_MOVE_LEFT", &STR_USRACT_MOVE_LEFT},
    {"STR_USRACT_MOVE_RIGHT", &STR_USRACT_MOVE_RIGHT},
    {"STR_USRACT_EVASIVE_FORWARD", &STR_USRACT_EVASIVE_FORWARD},
    {"STR_USRACT_EVASIVE_LEFT", &STR_USRACT_EVASIVE_LEFT},
    {"STR_USRACT_EVASIVE_RIGHT", &STR_USRACT_EVASIVE_RIGHT},
    {"STR_USRACT_EVASIVE_BACK", &STR_USRACT_EVASIVE_BACK},
    {"STR_USRACT_STAND", &STR_USRACT_STAND},
    {"STR_USRACT_CROUCH", &STR_USRACT_CROUCH},
    {"STR_USRACT_PRONE", &STR_USRACT_PRONE},
    {"STR_USRACT_LEAN_LEFT", &STR_USRACT_LEAN_LEFT},
    {"STR_USRACT_LEAN_RIGHT", &STR_USRACT_LEAN_RIGHT},
    {"STR_USRACT_LEAN_IRONSIGHT_LEFT", &STR_USRACT_LEAN_IRONSIGHT_LEFT},
    {"STR_USRACT_LEAN_IRONSIGHT_RIGHT", &STR_USRACT_LEAN_IRONSIGHT_RIGHT},
    {"STR_USRACT_LEAN_LEFT_TOGGLE", &STR_USRACT_LEAN_LEFT_TOGGLE},
    {"STR_USRACT_LEAN_RIGHT_TOGGLE", &STR_USRACT_LEAN_RIGHT_TOGGLE},
    {"STR_USRACT_PERSON_CAM_SWITCH_SIDE", &STR_USRACT_PERSON_CAM_SWITCH_SIDE},
    {"STR_USRACT_WALK_RUN_TOGGLE", &STR_USRACT_WALK_RUN_TOGGLE},
    {"STR_USRACT_WALK_RUN_TEMP", &STR_USRACT_WALK_RUN_TEMP},
    {"STR_USRACT_AIM_UP", &STR_USRACT_AIM_UP},
    {"STR_USRACT_AIM_DOWN", &STR_USRACT_AIM_DOWN},
    {"STR_USRACT_AIM_LEFT", &STR_USRACT_AIM_LEFT},
    {"STR_USRACT_AIM_RIGHT", &STR_USRACT_AIM_RIGHT},
    {"STR_USRACT_LOOK_UP", &STR_USRACT_LOOK_UP},
    {"STR_USRACT_LOOK_DOWN", &STR_USRACT_LOOK_DOWN},
    {"STR_USRACT_LOOK_LEFT", &STR_USRACT_LOOK_LEFT},
    {"STR_USRACT_LOOK_RIGHT", &STR_USRACT_LOOK_RIGHT},
    {"STR_USRACT_TOGGLE_WEAPONS", &STR_USRACT_TOGGLE_WEAPONS},
    {"STR_USRACT_FIRE", &STR_USRACT_FIRE},
    {"STR_USRACT_DEFAULT_ACTION", &STR_USRACT_DEFAULT_ACTION},
    {"STR_USRACT_RELOAD_MAGAZINE", &STR_USRACT_RELOAD_MAGAZINE},
    {"STR_USRACT_LOCK_TARGETS", &STR_USRACT_LOCK_TARGETS},
    {"STR_USRACT_TARGET_EMPTY_NEXT", &STR_USRACT_TARGET_EMPTY_NEXT},
    {"STR_USRACT_LOCK_OR_ZOOM", &STR_USRACT_LOCK_OR_ZOOM},
    {"STR_USRACT_TEMP_RAISE_WEAPON", &STR_USRACT_TEMP_RAISE_WEAPON},
    {"STR_USRACT_TOGGLE_RAISE_WEAPON", &STR_USRACT_TOGGLE_RAISE_WEAPON},
    {"STR_USRACT_TEMP_OPTICS", &STR_USRACT_TEMP_OPTICS},
    {"STR_USRACT_PREV_ACTION", &STR_USRACT_PREV_ACTION},
    {"STR_USRACT_NEXT_ACTION", &STR_USRACT_NEXT_ACTION},
    {"STR_USRACT_ACTION", &STR_USRACT_ACTION},
    {"STR_USRACT_ACTION_CONTEXT", &STR_USRACT_ACTION_CONTEXT},
    {"STR_USRACT_ACTION_FREELOOK", &STR_USRACT_ACTION_FREELOOK},
    {"STR_USRACT_THROW_ITEM", &STR_USRACT_THROW_ITEM},
    {"STR_USRACT_DROP_ITEM", &STR_USRACT_DROP_ITEM},
    {"STR_USRACT_MOVE_ITEM_FROM_HANDS_TO_INVENTORY", &STR_USRACT_MOVE_ITEM_FROM_HANDS_TO_INVENTORY},
    {"STR_USRACT_HEADLIGHTS", &STR_USRACT_HEADLIGHTS},
    {"STR_USRACT_NIGHT_VISION", &STR_USRACT_NIGHT_VISION},
    {"STR_USRACT_GPS", &STR_USRACT_GPS},
    {"STR_USRACT_GPS_TOGGLE", &STR_USRACT_GPS_TOGGLE},
    {"STR_USRACT_SHOW_MAP", &STR_USRACT_SHOW_MAP},
    {"STR_USRACT_HIDE_MAP", &STR_USRACT_HIDE_MAP},
    {"STR_USRACT_HELP", &STR_USRACT_HELP},
    {"STR_USRACT_TIME_INC", &STR_USRACT_TIME_INC},
    {"STR_USRACT_TIME_DEC", &STR_USRACT_TIME_DEC},
    {"STR_USRACT_OPTICS", &STR_USRACT_OPTICS},
    {"STR_USRACT_OPTICS_MODE", &STR_USRACT_OPTICS_MODE},
    {"STR_USRACT_PERSON_VIEW", &STR_USRACT_PERSON_VIEW},
    {"STR_USRACT_TACTICAL_VIEW", &STR_USRACT_TACTICAL_VIEW},
    {"STR_USRACT_LITE_INFO_TYPE", &STR_USRACT_LITE_INFO_TYPE},
    {"STR_USRACT_ZOOM_IN", &STR_USRACT_ZOOM_IN},
    {"STR_USRACT_ZOOM_IN_TOGGLE", &STR_USRACT_ZOOM_IN_TOGGLE},
    {"STR_USRACT_ZOOM_OUT", &STR_USRACT_ZOOM_OUT},
    {"STR_USRACT_ZOOM_OUT_TOGGLE", &STR_USRACT_ZOOM_OUT_TOGGLE},
    {"STR_USRACT_ZOOM_CONT_IN", &STR_USRACT_ZOOM_CONT_IN},
    {"STR_USRACT_ZOOM_CONT_OUT", &STR_USRACT_ZOOM_CONT_OUT},
    {"STR_USRACT_ZOOM_OPTICS_IN", &STR_USRACT_ZOOM_OPTICS_IN},
    {"STR_USRACT_ZOOM_OPTICS_OUT", &STR_USRACT_ZOOM_OPTICS_OUT},
    {"STR_USRACT_ZEROING_UP", &STR_USRACT_ZEROING_UP},
    {"STR_USRACT_ZEROING_DOWN", &STR_USRACT_ZEROING_DOWN},
    {"STR_USRACT_TOGGLE_FLASHLIGHT", &STR_USRACT_TOGGLE_FLASHLIGHT},
    {"STR_USRACT_LOOK_ARROUND", &STR_USRACT_LOOK_ARROUND},
    {"STR_USRACT_LOOK_ARROUND_TOGGLE", &STR_USRACT_LOOK_ARROUND_TOGGLE},
    {"STR_USRACT_LOOK_LEFT_DOWN", &STR_USRACT_LOOK_LEFT_DOWN},
    {"STR_USRACT_LOOK_DOWN", &STR_USRACT_LOOK_DOWN},
    {"STR_USRACT_LOOK_RIGHT_DOWN", &STR_USRACT_LOOK_RIGHT_DOWN},
    {"STR_USRACT_LOOK_LEFT", &STR_USRACT_LOOK_LEFT},
    {"STR_USRACT_LOOK_CENTER", &STR_USRACT_LOOK_CENTER},
    {"STR_USRACT_LOOK_RIGHT", &STR_USRACT_LOOK_RIGHT},
    {"STR_USRACT_LOOK_LEFT_UP", &STR_USRACT_LOOK_LEFT_UP},
    {"STR_USRACT_LOOK_UP", &STR_USRACT_LOOK_UP},
    {"STR_USRACT_LOOK_RIGHT_UP", &STR_USRACT_LOOK_RIGHT_UP},
    {"STR_USRACT_LOOK_LEFT_CONT", &STR_USRACT_LOOK_LEFT_CONT},
    {"STR_USRACT_LOOK_RIGHT_CONT", &STR_USRACT_LOOK_RIGHT_CONT},
    {"STR_USRACT_LOOK_DOWN_CONT", &STR_USRACT_LOOK_DOWN_CONT},
    {"STR_USRACT_LOOK_UP_CONT", &STR_USRACT_LOOK_UP_CONT},
    {"STR_USRACT_LOOK_SHIFT_LEFT_CONT", &STR_USRACT_LOOK_SHIFT_LEFT_CONT},
    {"STR_USRACT_LOOK_SHIFT_RIGHT_CONT", &STR_USRACT_LOOK_SHIFT_RIGHT_CONT},
    {"STR_USRACT_LOOK_SHIFT_UP_CONT", &STR_USRACT_LOOK_SHIFT_UP_CONT},
    {"STR_USRACT_LOOK_SHIFT_DOWN_CONT", &STR_USRACT_LOOK_SHIFT_DOWN_CONT},
    {"STR_USRACT_LOOK_SHIFT_FORWARD_CONT", &STR_USRACT_LOOK_SHIFT_FORWARD_CONT},
    {"STR_USRACT_LOOK_SHIFT_BACK_CONT", &STR_USRACT_LOOK_SHIFT_BACK_CONT},
    {"STR_USRACT_LOOK_ROLL_LEFT_CONT", &STR_USRACT_LOOK_ROLL_LEFT_CONT},
    {"STR_USRACT_LOOK_ROLL_RIGHT_CONT", &STR_USRACT_LOOK_ROLL_RIGHT_CONT},
    {"STR_USRACT_LOOK_SHIFT_LEFT", &STR_USRACT_LOOK_SHIFT_LEFT},
    {"STR_USRACT_LOOK_SHIFT_RIGHT", &STR_USRACT_LOOK_SHIFT_RIGHT},
    {"STR_USRACT_LOOK_SHIFT_UP", &STR_USRACT_LOOK_SHIFT_UP},
    {"STR_USRACT_LOOK_SHIFT_DOWN", &STR_USRACT_LOOK_SHIFT_DOWN},
    {"STR_USRACT_LOOK_SHIFT_FORWARD", &STR_USRACT_LOOK_SHIFT_FORWARD},
    {"STR_USRACT_LOOK_SHIFT_BACK", &STR_USRACT_LOOK_SHIFT_BACK},
    {"STR_USRACT_LOOK_ROLL_LEFT", &STR_USRACT_LOOK_ROLL_LEFT},
    {"STR_USRACT_LOOK_ROLL_RIGHT", &STR_USRACT_LOOK_ROLL_RIGHT},
    {"STR_USRACT_LOOK_SHIFT_CENTER", &STR_USRACT_LOOK_SHIFT_CENTER},
    {"STR_USRACT_FREE_HEAD_MOVE", &STR_USRACT_FREE_HEAD_MOVE},
    {"STR_USRACT_PREV_CHANNEL", &STR_USRACT_PREV_CHANNEL},
    {"STR_USRACT_NEXT_CHANNEL", &STR_USRACT_NEXT_CHANNEL},
    {"STR_USRACT_CHAT", &STR_USRACT_CHAT},
    {"STR_USRACT_VOICE_OVER_NET", &STR_USRACT_VOICE_OVER_NET},
    {"STR_USRACT_PUSH_TO_TALK", &STR_USRACT_PUSH_TO_TALK},
    {"STR_USRACT_PUSH_TO_TALK_ALL", &STR_USRACT_PUSH_TO_TALK_ALL},
    {"STR_USRACT_PUSH_TO_TALK_SIDE", &STR_USRACT_PUSH_TO_TALK_SIDE},
    {"STR_USRACT_PUSH_TO_TALK_COMMAND", &STR_USRACT_PUSH_TO_TALK_COMMAND},
    {"STR_USRACT_PUSH_TO_TALK_GROUP", &STR_USRACT_PUSH_TO_TALK_GROUP},
    {"STR_USRACT_PUSH_TO_TALK_VEHICLE", &STR_USRACT_PUSH_TO_TALK_VEHICLE},
    {"STR_USRACT_PUSH_TO_TALK_DIRECT", &STR_USRACT_PUSH_TO_TALK_DIRECT},
    {"STR_USRACT_NETWORK_STATS", &STR_USRACT_NETWORK_STATS},
    {"STR_USRACT_NETWORK_PLAYERS", &STR_USRACT_NETWORK_PLAYERS},
    {"STR_USRACT_NETWORK_DS_INTERFACE", &STR_USRACT_NETWORK_DS_INTERFACE},
    {"STR_USRACT_TOGGLE_AUTORUN", &STR_USRACT_TOGGLE_AUTORUN},
    {"STR_USRACT_TURBO", &STR_USRACT_TURBO},
    {"STR_USRACT_TOGGLE_TURBO", &STR_USRACT_TOGGLE_TURBO},
    {"STR_USRACT_VEHICLE_TURBO", &STR_USRACT_VEHICLE_TURBO},
    {"STR_USRACT_VEHICLE_SLOW", &STR_USRACT_VEHICLE_SLOW},
    {"STR_USRACT_WALK", &STR_USRACT_WALK},
    {"STR_USRACT_HOLD_BREATH", &STR_USRACT_HOLD_BREATH},
    {"STR_ACTION_Salute", &STR_ACTION_Salute},
    {"STR_ACTION_Surrender", &STR_ACTION_Surrender},
    {"STR_ACTION_SitDown", &STR_ACTION_SitDown},
    {"STR_ACTION_Taunt", &STR_ACTION_Taunt},
    {"STR_ACTION_Clap", &STR_ACTION_Clap},
    {"STR_ACTION_Point", &STR_ACTION_Point},
    {"STR_ACTION_ThumbsUp", &STR_ACTION_ThumbsUp},
    {"STR_ACTION_FacePalm", &STR_ACTION_FacePalm},
    {"STR_ACTION_Silence", &STR_ACTION_Silence},
    {"STR_ACTION_CutThroat", &STR_ACTION_CutThroat},
    {"STR_ACTION_Suicide", &STR_ACTION_Suicide},
    {"STR_ACTION_Heart", &STR_ACTION_Heart},
    {"STR_ACTION_MilitarySalute", &STR_ACTION_MilitarySalute},
    {"STR_ACTION_SitDownRelax", &STR_ACTION_SitDownRelax},
    {"STR_ACTION_SosGesture", &STR_ACTION_SosGesture},
    {"STR_ACTION_DanceVictory", &STR_ACTION_DanceVictory},
    {"STR_ACTION_Laying", &STR_ACTION_Laying},
    {"STR_ACTION_Timeout", &STR_ACTION_Timeout},
    {"STR_ACTION_Dance", &STR_ACTION_Dance},
    {"STR_ACTION_Kneel", &STR_ACTION_Kneel},
    {"STR_ACTION_WashHands", &STR_ACTION_WashHands},
    {"STR_ACTION_Shave", &STR_ACTION_Shave},
    {"STR_ACTION_THROW", &STR_ACTION_THROW},
    {"STR_ACTION_GET_OVER", &STR_ACTION_GET_OVER},
    {"STR_ACTION_STAND_GET_OVER", &STR_ACTION_STAND_GET_OVER},
    {"STR_USRACT_INGAME_PAUSE", &STR_USRACT_INGAME_PAUSE},
    {"STR_USRACT_MENU_SELECT", &STR_USRACT_MENU_SELECT},
    {"STR_USRACT_MENU_BACK", &STR_USRACT_MENU_BACK},
    {"STR_USRACT_HELI_UP", &STR_USRACT_HELI_UP},
    {"STR_USRACT_HELI_DOWN", &STR_USRACT_HELI_DOWN},
    {"STR_USRACT_HELI_LEFT", &STR_USRACT_HELI_LEFT},
    {"STR_USRACT_HELI_RIGHT", &STR_USRACT_HELI_RIGHT},
    {"STR_USRACT_HELI_CYCLIC_LEFT", &STR_USRACT_HELI_CYCLIC_LEFT},
    {"STR_USRACT_HELI_CYCLIC_RIGHT", &STR_USRACT_HELI_CYCLIC_RIGHT},
    {"STR_USRACT_HELI_RUDDER_LEFT", &STR_USRACT_HELI_RUDDER_LEFT},
    {"STR_USRACT_HELI_RUDDER_RIGHT", &STR_USRACT_HELI_RUDDER_RIGHT},
    {"STR_USRACT_HELI_FORWARD", &STR_USRACT_HELI_FORWARD},
    {"STR_USRACT_HELI_BACK", &STR_USRACT_HELI_BACK},
    {"STR_USRACT_HELI_FAST_FORWARD", &STR_USRACT_HELI_FAST_FORWARD},
    {"STR_ACTION_HOVER", &STR_ACTION_HOVER},
    {"STR_ACTION_HOVER_CANCEL", &STR_ACTION_HOVER_CANCEL},
    {"STR_USRACT_THRUST_ANALOGUE", &STR_USRACT_THRUST_ANALOGUE},
    {"STR_USRACT_BRAKE_ANALOGUE", &STR_USRACT_BRAKE_ANALOGUE},
    {"STR_USRACT_HELI_CYCLIC_FORWARD", &STR_USRACT_HELI_CYCLIC_FORWARD},
    {"STR_USRACT_HELI_CYCLIC_BACK", &STR_USRACT_HELI_CYCLIC_BACK},
    {"STR_USRACT_HELI_CYCLIC_LEFT_NEW", &STR_USRACT_HELI_CYCLIC_LEFT_NEW},
    {"STR_USRACT_HELI_CYCLIC_RIGHT_NEW", &STR_USRACT_HELI_CYCLIC_RIGHT_NEW},
    {"STR_USRACT_HELI_COLLECTIVE_RAISE", &STR_USRACT_HELI_COLLECTIVE_RAISE},
    {"STR_USRACT_HELI_COLLECTIVE_LOWER", &STR_USRACT_HELI_COLLECTIVE_LOWER},
    {"STR_USRACT_HELI_COLLECTIVE_RAISE_CONT", &STR_USRACT_HELI_COLLECTIVE_RAISE_CONT},
    {"STR_USRACT_HELI_COLLECTIVE_LOWER_CONT", &STR_USRACT_HELI_COLLECTIVE_LOWER_CONT},
    {"STR_USRACT_HELI_THROTTLE_INCREASE1", &STR_USRACT_HELI_THROTTLE_INCREASE1},
    {"STR_USRACT_HELI_THROTTLE_DECREASE1", &STR_USRACT_HELI_THROTTLE_DECREASE1},
    {"STR_USRACT_HELI_THROTTLE_INCREASE2", &STR_USRACT_HELI_THROTTLE_INCREASE2},
    {"STR_USRACT_HELI_THROTTLE_DECREASE2", &STR_USRACT_HELI_THROTTLE_DECREASE2},
    {"STR_USRACT_HELI_THROTTLE_INCREASE3", &STR_USRACT_HELI_THROTTLE_INCREASE3},
    {"STR_USRACT_HELI_THROTTLE_DECREASE3", &STR_USRACT_HELI_THROTTLE_DECREASE3},
    {"STR_USRACT_HELI_STARTER_TOGGLE1", &STR_USRACT_HELI_STARTER_TOGGLE1},
    {"STR_USRACT_HELI_STARTER_TOGGLE2", &STR_USRACT_HELI_STARTER_TOGGLE2},
    {"STR_USRACT_HELI_STARTER_TOGGLE3", &STR_USRACT_HELI_STARTER_TOGGLE3},
    {"STR_USRACT_HELI_BATTERIES_TOGGLE", &STR_USRACT_HELI_BATTERIES_TOGGLE},
    {"STR_USRACT_HELI_ROTORBRAKE_TOGGLE", &STR_USRACT_HELI_ROTORBRAKE_TOGGLE},
    {"STR_USRACT_HELI_ENGINES_TOGGLE", &STR_USRACT_HELI_ENGINES_TOGGLE},
    {"STR_USRACT_HELI_APU_TOGGLE", &STR_USRACT_HELI_APU_TOGGLE},
    {"STR_USRACT_HELI_WHEELS_BRAKE", &STR_USRACT_HELI_WHEELS_BRAKE},
    {"STR_USRACT_HELI_TRIM_LEFT", &STR_USRACT_HELI_TRIM_LEFT},
    {"STR_USRACT_HELI_TRIM_RIGHT", &STR_USRACT_HELI_TRIM_RIGHT},
    {"STR_USRACT_HELI_TRIM_FORWARD", &STR_USRACT_HELI_TRIM_FORWARD},
    {"STR_USRACT_HELI_TRIM_BACKWARD", &STR_USRACT_HELI_TRIM_BACKWARD},
    {"STR_USRACT_HELI_TRIM_RUDDER_LEFT", &STR_USRACT_HELI_TRIM_RUDDER_LEFT},
    {"STR_USRACT_HELI_TRIM_RUDDER_RIGHT", &STR_USRACT_HELI_TRIM_RUDDER_RIGHT},
    {"STR_USRACT_SEAGULL_UP", &STR_USRACT_SEAGULL_UP},
    {"STR_USRACT_SEAGULL_DOWN", &STR_USRACT_SEAGULL_DOWN},
    {"STR_USRACT_SEAGULL_FORWARD", &STR_USRACT_SEAGULL_FORWARD},
    {"STR_USRACT_SEAGULL_BACK", &STR_USRACT_SEAGULL_BACK},
    {"STR_USRACT_SEAGULL_FAST_FORWARD", &STR_USRACT_SEAGULL_FAST_FORWARD},
    {"STR_USRACT_CAR_LEFT", &STR_USRACT_CAR_LEFT},
    {"STR_USRACT_CAR_RIGHT", &STR_USRACT_CAR_RIGHT},
    {"STR_USRACT_CAR_WHEEL_LEFT", &STR_USRACT_CAR_WHEEL_LEFT},
    {"STR_USRACT_CAR_WHEEL_RIGHT", &STR_USRACT_CAR_WHEEL_RIGHT},
    {"STR_USRACT_CAR_FORWARD", &STR_USRACT_CAR_FORWARD},
    {"STR_USRACT_CAR_BACK", &STR_USRACT_CAR_BACK},
    {"STR_USRACT_CAR_FAST_FORWARD", &STR_USRACT_CAR_FAST_FORWARD},
    {"STR_USRACT_CAR_SLOW_FORWARD", &STR_USRACT_CAR_SLOW_FORWARD},
    {"STR_USRACT_CAR_SHIFT_GEAR_UP", &STR_USRACT_CAR_SHIFT_GEAR_UP},
    {"STR_USRACT_CAR_SHIFT_GEAR_DOWN", &STR_USRACT_CAR_SHIFT_GEAR_DOWN},
    {"STR_USRACT_AIM_UP", &STR_USRACT_AIM_UP},
    {"STR_USRACT_AIM_DOWN", &STR_USRACT_AIM_DOWN},
    {"STR_USRACT_AIM_LEFT", &STR_USRACT_AIM_LEFT},
    {"STR_USRACT_AIM_RIGHT", &STR_USRACT_AIM_RIGHT},
    {"STR_USRACT_COMMAND_LEFT", &STR_USRACT_COMMAND_LEFT},
    {"STR_USRACT_COMMAND_RIGHT", &STR_USRACT_COMMAND_RIGHT},
    {"STR_USRACT_COMMAND_FORWARD", &STR_USRACT_COMMAND_FORWARD},
    {"STR_USRACT_COMMAND_BACK", &STR_USRACT_COMMAND_BACK},
    {"STR_USRACT_COMMAND_FAST", &STR_USRACT_COMMAND_FAST},
    {"STR_USRACT_COMMAND_SLOW", &STR_USRACT_COMMAND_SLOW},
    {"STR_USRACT_VEH_LOCK_TARGETS", &STR_USRACT_VEH_LOCK_TARGETS},
    {"STR_USRACT_TARGET_EMPTY_NEXT", &STR_USRACT_TARGET_EMPTY_NEXT},
    {"STR_USRACT_SWAP_GUNNER", &STR_USRACT_SWAP_GUNNER},
    {"STR_USRACT_HELI_MANUAL_FIRE", &STR_USRACT_HELI_MANUAL_FIRE},
    {"STR_USRACT_TURN_IN", &STR_USRACT_TURN_IN},
    {"STR_USRACT_TURN_OUT", &STR_USRACT_TURN_OUT},
    {"STR_USRACT_CANCEL_ACTION", &STR_USRACT_CANCEL_ACTION},
    {"STR_USRACT_COMMAND_WATCH", &STR_USRACT_COMMAND_WATCH},
    {"STR_USRACT_GEAR", &STR_USRACT_GEAR},
    {"STR_ACTION_GETOUT", &STR_ACTION_GETOUT},
    {"STR_ACTION_EJECT", &STR_ACTION_EJECT},
    {"STR_ACTION_GEAR_DOWN", &STR_ACTION_GEAR_DOWN},
    {"STR_ACTION_GEAR_UP", &STR_ACTION_GEAR_UP},
    {"STR_ACTION_FLAPS_DOWN", &STR_ACTION_FLAPS_DOWN},
    {"STR_ACTION_FLAPS_UP", &STR_ACTION_FLAPS_UP},
    {"STR_USRACT_HELICOPTERTRIMON", &STR_USRACT_HELICOPTERTRIMON},
    {"STR_USRACT_HELICOPTERTRIMOFF", &STR_USRACT_HELICOPTERTRIMOFF},
    {"STR_USRACT_HOLL_SWITCH_CAMERA", &STR_USRACT_HOLL_SWITCH_CAMERA},
    {"STR_USRACT_HOLL_FREE_LOOK", &STR_USRACT_HOLL_FREE_LOOK},
    {"STR_USRACT_HOLL_SELECT", &STR_USRACT_HOLL_SELECT},
    {"STR_USRACT_HOLL_RESET_CAMERA", &STR_USRACT_HOLL_RESET_CAMERA},
    {"STR_USRACT_HOLL_MAGNETIZE_POINTS", &STR_USRACT_HOLL_MAGNETIZE_POINTS},
    {"STR_USRACT_HOLL_MAGNETIZE_PLANES", &STR_USRACT_HOLL_MAGNETIZE_PLANES},
    {"STR_USRACT_HOLL_MAGNETIZE_YFIXED", &STR_USRACT_HOLL_MAGNETIZE_YFIXED},
    {"STR_USRACT_HOLL_TERRAIN_RAISE_1M", &STR_USRACT_HOLL_TERRAIN_RAISE_1M},
    {"STR_USRACT_HOLL_TERRAIN_RAISE_10CM", &STR_USRACT_HOLL_TERRAIN_RAISE_10CM},
    {"STR_USRACT_HOLL_TERRAIN_LOWER_1M", &STR_USRACT_HOLL_TERRAIN_LOWER_1M},
    {"STR_USRACT_HOLL_TERRAIN_LOWER_10CM", &STR_USRACT_HOLL_TERRAIN_LOWER_10CM},
    {"STR_USRACT_HOLL_TERRAIN_RAISE_5M", &STR_USRACT_HOLL_TERRAIN_RAISE_5M},
    {"STR_USRACT_HOLL_TERRAIN_RAISE_50CM", &STR_USRACT_HOLL_TERRAIN_RAISE_50CM},
    {"STR_USRACT_HOLL_TERRAIN_LOWER_5M", &STR_USRACT_HOLL_TERRAIN_LOWER_5M},
    {"STR_USRACT_HOLL_TERRAIN_LOWER_50CM", &STR_USRACT_HOLL_TERRAIN_LOWER_50CM},
    {"STR_USRACT_HOLL_TERRAIN_SHOW_NODE", &STR_USRACT_HOLL_TERRAIN_SHOW_NODE},
    {"STR_USRACT_HOLL_SELECTION_TYPE", &STR_USRACT_HOLL_SELECTION_TYPE},
    {"STR_USRACT_HOLL_LEFT", &STR_USRACT_HOLL_LEFT},
    {"STR_USRACT_HOLL_RIGHT", &STR_USRACT_HOLL_RIGHT},
    {"STR_USRACT_HOLL_FORWARD", &STR_USRACT_HOLL_FORWARD},
    {"STR_USRACT_HOLL_BACK", &STR_USRACT_HOLL_BACK},
    {"STR_USRACT_HOLL_MOVE_LEFT", &STR_USRACT_HOLL_MOVE_LEFT},
    {"STR_USRACT_HOLL_MOVE_RIGHT", &STR_USRACT_HOLL_MOVE_RIGHT},
    {"STR_USRACT_HOLL_MOVE_FORWARD", &STR_USRACT_HOLL_MOVE_FORWARD},
    {"STR_USRACT_HOLL_MOVE_BACK", &STR_USRACT_HOLL_MOVE_BACK},
    {"STR_USRACT_HOLL_DELETE_SELECTION", &STR_USRACT_HOLL_DELETE_SELECTION},
    {"STR_USRACT_HOLL_TURBO", &STR_USRACT_HOLL_TURBO},
    {"STR_USRACT_HOLL_UP", &STR_USRACT_HOLL_UP},
    {"STR_USRACT_HOLL_DOWN", &STR_USRACT_HOLL_DOWN},
    {"STR_USRACT_HOLL_LOOK_LEFT", &STR_USRACT_HOLL_LOOK_LEFT},
    {"STR_USRACT_HOLL_LOOK_RIGHT", &STR_USRACT_HOLL_LOOK_RIGHT},
    {"STR_USRACT_HOLL_LOOK_UP", &STR_USRACT_HOLL_LOOK_UP},
    {"STR_USRACT_HOLL_LOOK_DOWN", &STR_USRACT_HOLL_LOOK_DOWN},
    {"STR_USRACT_HOLL_ZOOM_IN", &STR_USRACT_HOLL_ZOOM_IN},
    {"STR_USRACT_HOLL_ZOOM_OUT", &STR_USRACT_HOLL_ZOOM_OUT},
    {"STR_USRACT_HOLL_TEXTURE_INFO", &STR_USRACT_HOLL_TEXTURE_INFO},
    {"STR_USRACT_DIARY", &STR_USRACT_DIARY},
    {"STR_USRACT_USER_1", &STR_USRACT_USER_1},
    {"STR_USRACT_USER_2", &STR_USRACT_USER_2},
    {"STR_USRACT_USER_3", &STR_USRACT_USER_3},
    {"STR_USRACT_USER_4", &STR_USRACT_USER_4},
    {"STR_USRACT_USER_5", &STR_USRACT_USER_5},
    {"STR_USRACT_USER_6", &STR_USRACT_USER_6},
    {"STR_USRACT_USER_7", &STR_USRACT_USER_7},
    {"STR_USRACT_USER_8", &STR_USRACT_USER_8},
    {"STR_USRACT_USER_9", &STR_USRACT_USER_9},
    {"STR_USRACT_USER_10", &STR_USRACT_USER_10},
    {"STR_USRACT_USER_11", &STR_USRACT_USER_11},
    {"STR_USRACT_USER_12", &STR_USRACT_USER_12},
    {"STR_USRACT_USER_13", &STR_USRACT_USER_13},
    {"STR_USRACT_USER_14", &STR_USRACT_USER_14},
    {"STR_USRACT_USER_15", &STR_USRACT_USER_15},
    {"STR_USRACT_USER_16", &STR_USRACT_USER_16},
    {"STR_USRACT_USER_17", &STR_USRACT_USER_17},
    {"STR_USRACT_USER_18", &STR_USRACT_USER_18},
    {"STR_USRACT_USER_19", &STR_USRACT_USER_19},
    {"STR_USRACT_USER_20", &STR_USRACT_USER_20},
    {"STR_USRACT_ITEM_0", &STR_USRACT_ITEM_0},
    {"STR_USRACT_ITEM_1", &STR_USRACT_ITEM_1},
    {"STR_USRACT_ITEM_2", &STR_USRACT_ITEM_2},
    {"STR_USRACT_ITEM_3", &STR_USRACT_ITEM_3},
    {"STR_USRACT_ITEM_4", &STR_USRACT_ITEM_4},
    {"STR_USRACT_ITEM_5", &STR_USRACT_ITEM_5},
    {"STR_USRACT_ITEM_6", &STR_USRACT_ITEM_6},
    {"STR_USRACT_ITEM_7", &STR_USRACT_ITEM_7},
    {"STR_USRACT_ITEM_8", &STR_USRACT_ITEM_8},
    {"STR_USRACT_ITEM_9", &STR_USRACT_ITEM_9},
    {"STR_USRACT_ITEMS_SHOW", &STR_USRACT_ITEMS_SHOW},
    {"STR_NO_CHANGE", &STR_NO_CHANGE},
    {"STR_USRACT_UI_SELECT", &STR_USRACT_UI_SELECT},
    {"STR_USRACT_UI_BACK", &STR_USRACT_UI_BACK},
    {"STR_USRACT_UI_LEFT", &STR_USRACT_UI_LEFT},
    {"STR_USRACT_UI_RIGHT", &STR_USRACT_UI_RIGHT},
    {"STR_USRACT_UI_UP", &STR_USRACT_UI_UP},
    {"STR_USRACT_UI_DOWN", &STR_USRACT_UI_DOWN},
    {"STR_USRACT_UI_MENU", &STR_USRACT_UI_MENU},
    {"STR_USRACT_UI_DRAG", &STR_USRACT_UI_DRAG},
    {"STR_USRACT_UI_TABLEFT", &STR_USRACT_UI_TABLEFT},
    {"STR_USRACT_UI_TABRIGHT", &STR_USRACT_UI_TABRIGHT},
    {"STR_USRACT_UI_RADIAL_HORIZONTAL", &STR_USRACT_UI_RADIAL_HORIZONTAL},
    {"STR_USRACT_UI_RADIAL_VERTICAL", &STR_USRACT_UI_RADIAL_VERTICAL},
    {"STR_USRACT_UI_QUICKBAR_TOGGLE", &STR_USRACT_UI_QUICKBAR_TOGGLE},
    {"STR_USRACT_CAMERA_FOV_LOOK_COMPENSATION_TOGGLE",
     &STR_USRACT_CAMERA_FOV_LOOK_COMPENSATION_TOGGLE},
    {"STR_USRACT_FREECAM_LOWER_SENSITIVITY", &STR_USRACT_FREECAM_LOWER_SENSITIVITY},
    {"STR_USRACT_FREECAM_RAISE_SENSITIVITY", &STR_USRACT_FREECAM_RAISE_SENSITIVITY},
};
// The getters index kTexts with an action number that was checked against the action set and not
// against this array, so the two lengths must agree or a valid action could read past the end.
// There are 327 rows, numbered 0 to 326. The check sees the count alone: two swapped rows still
// compile and merely show each other's text, so a new row must go in at the same position as its
// name.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kUserActionCount);

// The numbers the characters' code uses are the table's.
static_assert(input_action::kMoveForward == FindUserActionIndex("MoveForward"));
// Each of these checks runs the name lookup during compilation, which works because
// FindUserActionIndex is usable in constant expressions; nothing is left to do at run time. They
// guard against shifts: inserting an action before MoveBack raises the number of every later one
// by 1, and the build stops at the constants that were not renumbered. A constant takes part only
// if it has a line here, so one that is added needs its own line.
static_assert(input_action::kMoveBack == FindUserActionIndex("MoveBack"));
static_assert(input_action::kTurnLeft == FindUserActionIndex("TurnLeft"));
static_assert(input_action::kTurnRight == FindUserActionIndex("TurnRight"));
static_assert(input_action::kMoveUp == FindUserActionIndex("MoveUp"));
static_assert(input_action::kMoveDown == FindUserActionIndex("MoveDown"));
static_assert(input_action::kMoveLeft == FindUserActionIndex("MoveLeft"));
static_assert(input_action::kMoveRight == FindUserActionIndex("MoveRight"));
// The order inside a group is not the same from group to group. The evasive text rows 8 to 11 run
// forward, left, right, back, whereas the move rows start with forward and back at 0 and 1. An
// offset that leads from one direction to another in one group therefore cannot be reused in the
// other; take the named constant instead.
static_assert(input_action::kEvasiveForward == FindUserActionIndex("EvasiveForward"));
static_assert(input_action::kEvasiveLeft == FindUserActionIndex("EvasiveLeft"));
static_assert(input_action::kEvasiveRight == FindUserActionIndex("EvasiveRight"));
static_assert(input_action::kEvasiveBack == FindUserActionIndex("EvasiveBack"));
static_assert(input_action::kStand == FindUserActionIndex("Stand"));
static_assert(input_action::kCrouch == FindUserActionIndex("Crouch"));
static_assert(input_action::kProne == FindUserActionIndex("Prone"));
static_assert(input_action::kLeanLeft == FindUserActionIndex("LeanLeft"));
static_assert(input_action::kLeanRight == FindUserActionIndex("LeanRight"));
static_assert(input_action::kLeanIronsightLeft == FindUserActionIndex("LeanIronsightLeft"));
static_assert(input_action::kLeanIronsightRight == FindUserActionIndex("LeanIronsightRight"));
static_assert(input_action::kLeanLeftToggle == FindUserActionIndex("LeanLeftToggle"));
static_assert(input_action::kLeanRightToggle == FindUserActionIndex("LeanRightToggle"));
static_assert(input_action::kPersonCamSwitchSide == FindUserActionIndex("PersonCamSwitchSide"));
static_assert(input_action::kWalkRunToggle == FindUserActionIndex("WalkRunToggle"));
static_assert(input_action::kWalkRunTemp == FindUserActionIndex("WalkRunTemp"));
// The aim text rows run up, down, left, right, at 24 to 27. The texts of the first two groups of
// aim and head movement lie directly behind one another, so a row lost in the first would move the
// second onto wrong labels. The count check would report the loss, but not a loss made good by an
// extra row elsewhere.
static_assert(input_action::kAimUp == FindUserActionIndex("AimUp"));
static_assert(input_action::kAimDown == FindUserActionIndex("AimDown"));
static_assert(input_action::kAimLeft == FindUserActionIndex("AimLeft"));
static_assert(input_action::kAimRight == FindUserActionIndex("AimRight"));
// These names have no text key built from their own words: no row holds a key with AIM_HEAD in it.
// The four rows that follow the aim rows, 28 to 31, reuse the look strings, which appear again
// further down among the nine look directions. Changing one of those strings changes the label of
// both rows that use it.
static_assert(input_action::kAimHeadUp == FindUserActionIndex("AimHeadUp"));
static_assert(input_action::kAimHeadDown == FindUserActionIndex("AimHeadDown"));
static_assert(input_action::kAimHeadLeft == FindUserActionIndex("AimHeadLeft"));
static_assert(input_action::kAimHeadRight == FindUserActionIndex("AimHeadRight"));
static_assert(input_action::kFire == FindUserActionIndex("Fire"));
static_assert(input_action::kDefaultAction == FindUserActionIndex("DefaultAction"));
static_assert(input_action::kReloadMagazine == FindUserActionIndex("ReloadMagazine"));
// The name and the text key need not match word for word. The name here is singular while the keys
// in the table are STR_USRACT_LOCK_TARGETS and STR_USRACT_VEH_LOCK_TARGETS, so a key must be
// looked up by row and cannot be assembled from the name.
static_assert(input_action::kLockTarget == FindUserActionIndex("LockTarget"));
static_assert(input_action::kTempRaiseWeapon == FindUserActionIndex("TempRaiseWeapon"));
static_assert(input_action::kToggleRaiseWeapon == FindUserActionIndex("ToggleRaiseWeapon"));
static_assert(input_action::kTempOptics == FindUserActionIndex("TempOptics"));
// The name is spelled with a small i in the constant and in the lookup string alike, although the
// text key separates the words as THROW_ITEM. The string has to be the one in the name table;
// tidying the spelling in one place only would break the match between them.
static_assert(input_action::kThrowitem == FindUserActionIndex("Throwitem"));
static_assert(input_action::kMoveItemFromHandsToInventory ==
              FindUserActionIndex("MoveItemFromHandsToInventory"));
static_assert(input_action::kHeadlights == FindUserActionIndex("Headlights"));
static_assert(input_action::kOptics == FindUserActionIndex("Optics"));
static_assert(input_action::kPersonView == FindUserActionIndex("PersonView"));
static_assert(input_action::kZoomIn == FindUserActionIndex("ZoomIn"));
static_assert(input_action::kZoomInToggle == FindUserActionIndex("ZoomInToggle"));
static_assert(input_action::kZoomOut == FindUserActionIndex("ZoomOut"));
static_assert(input_action::kZoomOutToggle == FindUserActionIndex("ZoomOutToggle"));
static_assert(input_action::kZoomContIn == FindUserActionIndex("ZoomContIn"));
static_assert(input_action::kZoomContOut == FindUserActionIndex("ZoomContOut"));
// The word order differs between name and key: the name ends in Optics, while the text keys read
// ZOOM_OPTICS_IN and ZOOM_OPTICS_OUT. The optics pair is also distinct from the plain, toggle and
// continuous zoom actions above, each of which has its own number and its own text row.
static_assert(input_action::kZoomInOptics == FindUserActionIndex("ZoomInOptics"));
static_assert(input_action::kZoomOutOptics == FindUserActionIndex("ZoomOutOptics"));
static_assert(input_action::kZeroingUp == FindUserActionIndex("ZeroingUp"));
static_assert(input_action::kZeroingDown == FindUserActionIndex("ZeroingDown"));
static_assert(input_action::kLookAround == FindUserActionIndex("LookAround"));
static_assert(input_action::kLookAroundToggle == FindUserActionIndex("LookAroundToggle"));
// The nine look directions form a grid in the text rows 77 to 85: the down row first, then the
// middle, then the up row, each from left to right. With column and line counted from zero, the
// place is 77 + 3 × line + column, so right-up is 77 + 3 × 2 + 2 = 85 and the center is 81. The
// checks pin every cell singly, so a reordering of the grid has to be carried into the constants
// as well.
static_assert(input_action::kLookLeftDown == FindUserActionIndex("LookLeftDown"));
static_assert(input_action::kLookDown == FindUserActionIndex("LookDown"));
static_assert(input_action::kLookRightDown == FindUserActionIndex("LookRightDown"));
static_assert(input_action::kLookLeft == FindUserActionIndex("LookLeft"));
static_assert(input_action::kLookCenter == FindUserActionIndex("LookCenter"));
static_assert(input_action::kLookRight == FindUserActionIndex("LookRight"));
static_assert(input_action::kLookLeftUp == FindUserActionIndex("LookLeftUp"));
static_assert(input_action::kLookUp == FindUserActionIndex("LookUp"));
static_assert(input_action::kLookRightUp == FindUserActionIndex("LookRightUp"));
// Here the text rows run left, right, down, up, at 86 to 89, with down before up. The shift group
// that follows runs left, right, up, down instead. Code that steps through directions by adding to
// a first constant would mix up the vertical pair between these two groups.
static_assert(input_action::kLookLeftCont == FindUserActionIndex("LookLeftCont"));
static_assert(input_action::kLookRightCont == FindUserActionIndex("LookRightCont"));
static_assert(input_action::kLookDownCont == FindUserActionIndex("LookDownCont"));
static_assert(input_action::kLookUpCont == FindUserActionIndex("LookUpCont"));
static_assert(input_action::kLookShiftLeftCont == FindUserActionIndex("LookShiftLeftCont"));
static_assert(input_action::kLookShiftRightCont == FindUserActionIndex("LookShiftRightCont"));
static_assert(input_action::kLookShiftUpCont == FindUserActionIndex("LookShiftUpCont"));
static_assert(input_action::kLookShiftDownCont == FindUserActionIndex("LookShiftDownCont"));
static_assert(input_action::kLookShiftForwardCont == FindUserActionIndex("LookShiftForwardCont"));
static_assert(input_action::kLookShiftBackCont == FindUserActionIndex("LookShiftBackCont"));
static_assert(input_action::kLookRollLeftCont == FindUserActionIndex("LookRollLeftCont"));
static_assert(input_action::kLookRollRightCont == FindUserActionIndex("LookRollRightCont"));
// The eight shift and roll actions exist twice, with and without Cont, as separate actions with
// separate texts. In the text rows the first set takes 90 to 97 and this one 98 to 105 in the same
// order, so partners are 8 apart: shift left is 90 and 98. A direction added to one set but not to
// the other would end that pairing.
static_assert(input_action::kLookShiftLeft == FindUserActionIndex("LookShiftLeft"));
static_assert(input_action::kLookShiftRight == FindUserActionIndex("LookShiftRight"));
static_assert(input_action::kLookShiftUp == FindUserActionIndex("LookShiftUp"));
static_assert(input_action::kLookShiftDown == FindUserActionIndex("LookShiftDown"));
static_assert(input_action::kLookShiftForward == FindUserActionIndex("LookShiftForward"));
static_assert(input_action::kLookShiftBack == FindUserActionIndex("LookShiftBack"));
static_assert(input_action::kLookRollLeft == FindUserActionIndex("LookRollLeft"));
static_assert(input_action::kLookRollRight == FindUserActionIndex("LookRollRight"));
static_assert(input_action::kLookShiftCenter == FindUserActionIndex("LookShiftCenter"));
static_assert(input_action::kFreeHeadMove == FindUserActionIndex("FreeHeadMove"));
// The numbers jump here. In the text rows 15 entries, 108 to 122, for channels, chat, talking,
// network displays and autorun, lie between the free head move and the turbo entry at 123. Those
// have no check in this list. Adding or removing one of them still trips the checks from here on,
// since all later numbers move, but exchanging two of them does not.
static_assert(input_action::kTurbo == FindUserActionIndex("Turbo"));
static_assert(input_action::kToggleTurbo == FindUserActionIndex("ToggleTurbo"));
static_assert(input_action::kVehicleTurbo == FindUserActionIndex("VehicleTurbo"));
static_assert(input_action::kVehicleSlow == FindUserActionIndex("VehicleSlow"));
static_assert(input_action::kWalk == FindUserActionIndex("Walk"));
static_assert(input_action::kHoldBreath == FindUserActionIndex("HoldBreath"));
// The text rows for these two, 152 and 153, come after the gestures and use the STR_ACTION_ prefix
// as well, so that prefix does not mark a row as a gesture. Every gesture added ahead of them
// raises both numbers by 1, and the constants must follow.
static_assert(input_action::kGetOver == FindUserActionIndex("GetOver"));
static_assert(input_action::kStandGetOver == FindUserActionIndex("StandGetOver"));
static_assert(input_action::kHeliUp == FindUserActionIndex("HeliUp"));
static_assert(input_action::kHeliDown == FindUserActionIndex("HeliDown"));
static_assert(input_action::kHeliLeft == FindUserActionIndex("HeliLeft"));
static_assert(input_action::kHeliRight == FindUserActionIndex("HeliRight"));
static_assert(input_action::kHeliRudderLeft == FindUserActionIndex("HeliRudderLeft"));
static_assert(input_action::kHeliRudderRight == FindUserActionIndex("HeliRudderRight"));
static_assert(input_action::kHeliForward == FindUserActionIndex("HeliForward"));
static_assert(input_action::kHeliBack == FindUserActionIndex("HeliBack"));
static_assert(input_action::kHeliFastForward == FindUserActionIndex("HeliFastForward"));
static_assert(input_action::kHeliThrottlePos == FindUserActionIndex("HeliThrottlePos"));
static_assert(input_action::kHeliThrottleNeg == FindUserActionIndex("HeliThrottleNeg"));
static_assert(input_action::kHeliCyclicForward == FindUserActionIndex("HeliCyclicForward"));
static_assert(input_action::kHeliCyclicBack == FindUserActionIndex("HeliCyclicBack"));
// Two pairs of rows carry a text for cyclic left and right: STR_USRACT_HELI_CYCLIC_LEFT and its
// right partner at 161 and 162, and the ones ending in _NEW at 174 and 175. Which text an action
// shows is decided by its number alone. When these entries are moved, compare the number of the
// name with the row, as the similar keys make a mix-up easy to overlook.
static_assert(input_action::kHeliCyclicLeft == FindUserActionIndex("HeliCyclicLeft"));
static_assert(input_action::kHeliCyclicRight == FindUserActionIndex("HeliCyclicRight"));
static_assert(input_action::kHeliCollectiveRaise == FindUserActionIndex("HeliCollectiveRaise"));
static_assert(input_action::kHeliCollectiveLower == FindUserActionIndex("HeliCollectiveLower"));
// The Cont variants are actions of their own and not a flag on the plain raise and lower. In the
// text rows the plain pair is at 176 and 177 and the Cont pair at 178 and 179, so code that should
// react to both forms has to ask for both numbers.
static_assert(input_action::kHeliCollectiveRaiseCont ==
              FindUserActionIndex("HeliCollectiveRaiseCont"));
static_assert(input_action::kHeliCollectiveLowerCont ==
              FindUserActionIndex("HeliCollectiveLowerCont"));
static_assert(input_action::kSeagullUp == FindUserActionIndex("SeagullUp"));
static_assert(input_action::kSeagullDown == FindUserActionIndex("SeagullDown"));
static_assert(input_action::kSeagullForward == FindUserActionIndex("SeagullForward"));
static_assert(input_action::kSeagullBack == FindUserActionIndex("SeagullBack"));
static_assert(input_action::kSeagullFastForward == FindUserActionIndex("SeagullFastForward"));
static_assert(input_action::kCarLeft == FindUserActionIndex("CarLeft"));
static_assert(input_action::kCarRight == FindUserActionIndex("CarRight"));
static_assert(input_action::kCarWheelLeft == FindUserActionIndex("CarWheelLeft"));
static_assert(input_action::kCarWheelRight == FindUserActionIndex("CarWheelRight"));
static_assert(input_action::kCarForward == FindUserActionIndex("CarForward"));
static_assert(input_action::kCarBack == FindUserActionIndex("CarBack"));
// The list passes from CarBack straight to CarSlowForward, but in the text rows the fast forward
// entry, 211, lies between back at 210 and slow forward at 212. Neighboring lines here are thus
// not proof of neighboring numbers.
static_assert(input_action::kCarSlowForward == FindUserActionIndex("CarSlowForward"));
static_assert(input_action::kCarShiftGearUp == FindUserActionIndex("CarShiftGearUp"));
static_assert(input_action::kCarShiftGearDown == FindUserActionIndex("CarShiftGearDown"));
// The four car aim actions have numbers of their own but no texts of their own: the rows behind
// the gear shifts, 215 to 218, repeat the strings of the aim rows 24 to 27. A list that shows
// descriptions alone will therefore contain equal lines for different actions, and has to keep the
// action number beside each text to tell them apart.
static_assert(input_action::kCarAimUp == FindUserActionIndex("CarAimUp"));
static_assert(input_action::kCarAimDown == FindUserActionIndex("CarAimDown"));
static_assert(input_action::kCarAimLeft == FindUserActionIndex("CarAimLeft"));
static_assert(input_action::kCarAimRight == FindUserActionIndex("CarAimRight"));
// Of the ten item actions only the first has a constant checked by name here. The others are meant
// to be reached by counting up from it, which holds as long as the ten stay together and in
// ascending order.
static_assert(input_action::kItem0 == FindUserActionIndex("Item0"));
// Together with the check on kTexts this ties three counts to each other: the constants' total,
// the name table and the text rows. Adding an action means changing all three, plus every checked
// constant whose number lies behind the new entry. An action added at the very end moves no
// existing number.
static_assert(input_action::kCount == kUserActionCount);
// Checks that the quick bar's keys span exactly the item actions, with - 1 because the first key
// is the start itself. In the text rows the items lie at 299 to 308, so 10 keys give 299 + 10 - 1
// = 308. With 11 keys the sum would be 309, an action that is no item, and the build stops. The
// ends alone are compared; the order of the items between them is not.
static_assert(input_action::kItem0 + input_action::kQuickBarKeys - 1 ==
              FindUserActionIndex("Item9"));

// Pairs each sensitivity level with its name, for lookups both ways. The last row, with -1 and a
// default-made name, is the end mark: SensitivityLevelNames hands out a bare pointer without a
// count, so it has to stay last, and a new level goes in above it. No real level may use -1. The
// names are RString objects, so unlike kTexts the array is const and not constexpr.
const EnumName kSensitivityLevels[] = {
    {kSensitivityLow, RString("Low")},
    {kSensitivityMedium, RString("Medium")},
    {kSensitivityHigh, RString("High")},
    {-1, RString()},
};

}  // namespace

// Null is sorted out first and answers -1, so the table search receives a real string. The search
// is the same function that the compile-time checks call, so a name looked up at run time gives
// the number the constants were checked against: "MoveBack" gives input_action::kMoveBack.
int32_t FindUserAction(const char* name) {
  return name != nullptr ? FindUserActionIndex(name) : -1;
}

// Goes through the pointer overload and not directly to the table search, so a null pointer from
// CStr would also answer -1. The argument is a const char*, which matches that overload exactly;
// the call does not come back to this one.
int32_t FindUserAction(const RString& name) {
  return FindUserAction(name.CStr());
}

// The guard comes before the index, because the list is read without a further range check.
// IsUserAction must therefore refuse anything outside the table, including the -1 that
// FindUserAction can return. The result points into the static name list: the caller neither frees
// nor changes it. No length goes with it, so the names in the list must be zero-terminated.
const char* GetUserActionName(int32_t action) {
  return IsUserAction(action) ? user_action_detail::kNameList[action].data() : "";
}

// Gives the key as written in the row, without asking the string table, so the result does not
// depend on the language or on the id variable. Use it where the string is to be named, and
// GetUserActionDescription where it is to be shown.
const char* GetUserActionTextKey(int32_t action) {
  return IsUserAction(action) ? kTexts[action].key : "";
}

// Follows the row's pointer on every call and so returns what the id variable holds now; a caller
// that stores the number does not see a later change. For a number that is no action the answer is
// -1, without touching the table.
int32_t GetUserActionTextId(int32_t action) {
  return IsUserAction(action) ? *kTexts[action].id : -1;
}

// Reads the id in the same way as GetUserActionTextId but passes it on to LocalizeString at once.
// The guard keeps a number that is no action away from both the table and the localization, so the
// -1 of a failed name lookup can be passed in directly.
RString GetUserActionDescription(int32_t action) {
  return IsUserAction(action) ? LocalizeString(*kTexts[action].id) : RString("");
}

// Returns the shared table itself, which callers may read but not change or free. Walk it up to
// the row with -1, which is not a level to offer for choice.
const EnumName* SensitivityLevelNames() {
  return kSensitivityLevels;
}

// Searches the same rows that SensitivityLevelName reads in the other direction, so a name written
// by one is understood by the other: "Medium" gives kSensitivityMedium, which gives "Medium"
// again. Renaming a level here changes both directions together, and text stored under the former
// name would no longer match a row.
int32_t SensitivityLevelFromName(const char* name) {
  return EnumNameTable::GetValue(kSensitivityLevels, name);
}

// Looks the level up once, keeps the result and tests it for null, so that callers always get a
// string object that did not come from a failed lookup. The end row needs this too: its name is
// default-made, so passing -1 must not let that name through as if it were a level's.
RString SensitivityLevelName(int32_t level) {
  const RString name = EnumNameTable::GetName(kSensitivityLevels, level);
  return name.IsNull() ? RString("") : name;
}
