/*
 * Builds the one table that ties each binary command name to its operand types, result type, parse
 * level and handler. GameBinaryRows hands the table out as a span; Row fills an entry,
 * WithElementPair adds a second handler to one, and StandIn makes an entry whose handler is
 * generated from its name. A name may own several rows, told apart by operand types, and several
 * names may share a handler. The description constants are shared by family, so they document a
 * section and play no part in choosing a row.
 */
#include "effects/particles/particle_commands.h"
#include "bindings/commands/handlers/ai_team_commands.h"
#include "bindings/commands/handlers/camera_commands.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/commands/handlers/car_fluid_commands.h"
#include "bindings/commands/handlers/config_commands.h"
#include "bindings/commands/handlers/conversation_commands.h"
#include "bindings/commands/handlers/crew_commands.h"
#include "bindings/commands/handlers/event_handler_commands.h"
#include "bindings/commands/handlers/fsm_commands.h"
#include "bindings/commands/handlers/inventory_creation_commands.h"
#include "bindings/commands/handlers/inventory_move_commands.h"
#include "bindings/commands/handlers/inventory_query_commands.h"
#include "bindings/commands/handlers/line_script.h"
#include "bindings/commands/handlers/magazine_commands.h"
#include "bindings/commands/handlers/weapon_inventory_commands.h"
#include "bindings/commands/handlers/weapon_state_commands.h"
#include "bindings/commands/handlers/sound_commands.h"
#include "bindings/commands/handlers/marker_commands.h"
#include "bindings/commands/handlers/mission_commands.h"
#include "bindings/commands/handlers/namespace_commands.h"
#include "bindings/commands/handlers/quillon_calls.h"
#include "bindings/commands/handlers/screen_commands.h"
#include "bindings/commands/handlers/script_commands.h"
#include "bindings/commands/handlers/side_commands.h"
#include "bindings/commands/handlers/storage_commands.h"
#include "bindings/commands/handlers/string_commands.h"
#include "bindings/commands/handlers/target_category_commands.h"
#include "bindings/commands/handlers/title_commands.h"
#include "bindings/commands/handlers/object_geometry.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/line_queries.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/object_state.h"
#include "bindings/commands/handlers/person_move_commands.h"
#include "bindings/commands/handlers/person_state_commands.h"
#include "bindings/commands/handlers/place_search.h"
#include "bindings/commands/handlers/player_identity_commands.h"
#include "bindings/commands/handlers/player_select_command.h"
#include "bindings/commands/handlers/vector_operators.h"
#include "bindings/commands/handlers/vehicle_creation_commands.h"
#include "bindings/commands/handlers/vehicle_lock_commands.h"
#include "bindings/commands/handlers/vehicle_movement_commands.h"
#include "bindings/commands/handlers/vehicle_state_commands.h"
#include "bindings/commands/handlers/weather_commands.h"
#include "bindings/commands/handlers/world_object_commands.h"
#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/registry/game_type_sets.h"
#include "bindings/commands/registry/inert_commands.h"
#include "bindings/commands/registry/stand_in_commands.h"
#include "bindings/commands/values/game_types.h"

// The game's binary commands, grouped by the family whose handlers carry
// them out, overloads of one name together in the order they are tried.
// Families not written yet name the stand-in handler; the commands that
// only concern a client's screen name the inert ones.

namespace {

// Parse level of a row that names none, taken as the default by both Row and StandIn. The
// exceptions are the vector operators at 9 and 10 and the two config joins at 5. Rows in the
// "Agents" category write 6 out, because the category argument follows the priority and cannot be
// given without it. Changing this constant therefore leaves those rows behind: `==` on two objects
// would move to the new level while `==` on two team members stayed at 6.
constexpr int kGamePriority = 6;

// Shared by the rows from distance to setObjectTexture, apart from the vector operators, so the
// text speaks for a family and not for one command. Spelling variants are separate rows on one
// handler: setDammage and setDamage both run ObjectSetDamage, so a change there reaches both
// names. getVariable has four rows. The left type picks ObjectGetVariable or
// TeamMemberGetVariable, and the string and array forms then share that handler, which has to tell
// the two right operands apart itself.
constexpr const char* kObjectState = "Places, turns, damages or reads an object.";
// addEventHandler and removeEventHandler carry two handlers, one for an array value and one for
// the two elements of a literal. A pair written in place can reach AddEventHandlerOfPair, while
// the same pair held in a variable arrives at AddEventHandler, so a change to one form has to be
// matched in the other. addAction and addEventHandler declare nothing-or-number as their result,
// so a script can get no number back. removeAllEventHandlers takes a plain string and has no pair
// form.
constexpr const char* kObjectEvents = "An object's event handlers and user actions.";
// Two rows use this text. Their names `==` and `!=` also appear in the object, team member and
// config sections, so the operand types alone tell the rows apart. Both operands of such a row
// have the same type: side against side runs SideEqual, object against object runs ObjectEqual,
// and a side against an object matches no row of this table.
constexpr const char* kSides = "Compares two sides.";
// Two ways of overloading meet here. nearObjects and nearEntities have a single row with combined
// types on both sides, so four operand pairings reach one handler, which must sort them out.
// nearestObject instead has two rows: a string on the right runs NearestObjectOfType and a number
// runs NearestObjectWithId. buildingPos and buildingExit are two names for BuildingPosition and
// take the same operands, so a change for one changes the other.
constexpr const char* kSpatialQueries = "Finds objects, positions and entities near a place.";
// The rows from setFlagTexture to IsDoorLocked take an object on the left. The door commands
// differ by direction: OpenDoor and LockDoor change something and take an array, while IsDoorOpen
// and IsDoorLocked ask and take a plain string. Those two questions are the rows of the family
// that return a bool; the others return nothing. switchLight takes a string, unlike powerOn,
// inflame and failPowerSwitch, which take a bool.
constexpr const char* kWorldObjects = "Flags, lights, doors and power of world objects.";
// Four rows. setOvercast, setFog and setRain take an array on the left and a number on the right,
// while setStorm takes a number on both sides. The left operand is therefore not interchangeable:
// a bare number before setFog matches no row here, and neither does an array before setStorm.
constexpr const char* kWeather = "Changes the weather.";
// Where the string and array forms need different work they have rows of their own: addMagazine
// with a string runs AddMagazineToUnit and with an array AddMagazineWithCountToUnit, and fire is
// split the same way. removeMagazine has one row with a combined right type, so
// RemoveMagazineFromUnit receives both forms. Most rows start from an object, but setWeaponAmmoEx
// and addWeaponAmmoEx take an array on the left as well, unlike the matching magazine commands.
constexpr const char* kWeapons = "Weapons, magazines and ammunition of an entity.";
// The result type has to be read from the row, since similar names differ. The create commands
// return an object, moveToInventory and takeInHands return a bool, and moveToHands and swapItems
// return nothing. setQuantity returns nothing while addQuantity returns a number. itemHasSlot
// returns an object just as itemInSlot does, so its result is not a bool in spite of the name. A
// handler's value has to fit the type declared in its row.
constexpr const char* kInventory = "Items and inventories.";
// Five rows, a number on both sides of each, with one handler per channel. The script names and
// the handler names do not match word for word: fadeSound runs FadeEffectsChannel and fadeVOIP
// runs FadeVoiceChannel. Because the operand types are identical throughout, a row pointed at the
// wrong handler would still compile and would fade another channel.
constexpr const char* kSound = "Fades sound channels.";
// exec, spawn, execFSM and execVM accept anything on the left. Their results differ: spawn and
// execVM return a script, exec returns nothing and execFSM returns a number, the type that
// setFSMVariable, getFSMVariable and debugFSM take on the left. spawnForPlayer and spawnForClient
// each have two rows on one handler, so that handler must tell an array from an object or a
// number. substr has an element-pair form, and TextPart and TextPartOfPair must cut a string in
// the same way.
constexpr const char* kScripts = "Runs scripts, reads variables and texts.";
// One row uses this text, enableCopilot, which takes an object and a bool and returns nothing. It
// keeps the default level and the "General" category, since the row passes neither.
constexpr const char* kMissions = "Mission settings of an object.";
// Two rows use this text. hideObject takes a bool, so the same command both hides and shows, and
// initDBIDs takes an array. Both start from an object and return nothing, so a script learns
// nothing from the result.
constexpr const char* kStorage = "Storage of objects.";
// Covers two groups with different left operands. Rows that work on an object, a string or a
// number keep the "General" category, while the team member rows pass 6 and "Agents", so the
// shared text does not imply a shared category. The forEachMember commands are the other way
// round: code on the left, team member on the right. setTargetDistanceLimit splits by its left
// type, an array running SetTargetPairDistanceLimit and a string SetTargetDistanceLimitForAll.
constexpr const char* kAgents = "AI behaviour, agents and teams.";
// Overloads are handled in both styles here. lock with a bool runs LockByFlag and with a number
// LockByNumber, and lockCargo likewise has one handler per right type. moveInCargo has an object
// row and an array row on the same MoveInCargo, which must tell them apart. Results differ between
// near neighbours: setOil, setCoolant, setBrakeFluid and setElectricPower return a number, while
// setFuel and setElectricCapacity return nothing.
constexpr const char* kVehicles = "Vehicles, their crew and state.";
// playMove and playAction accept a string or an array, with two rows on one handler, but
// playMoveNow, playActionNow, switchMove and switchAction have a string row alone; an array after
// those matches nothing here. setSkill takes an array or a number through the same SetSkill.
// setCaptive reaches the same end with one row whose right type is bool or number, so SetCaptive
// has to accept both.
constexpr const char* kPersons = "Moves, identity and skills of persons.";
// The two rows mirror each other. setOwner has the object on the left and the number on the right
// and returns a bool, while selectPlayer has the number first and the object second and returns
// nothing. Swapping the operands of either one matches no row of that name in this table.
constexpr const char* kPlayers = "Players and object ownership.";
// CamInertSetter serves five names: camSetDive, camSetBank, camPrepareDive, camPrepareBank and
// camPrepareDir. Giving one of them an effect means pointing its row at another handler, since a
// change inside the shared one would reach the other four. camSetDir and camPrepareDir are not a
// matching pair: the first takes an array and has its own handler, the second takes a number.
// camSetTarget and camPrepareTarget split by right type, object or array, with a handler for each.
constexpr const char* kCameras = "Cameras and cutscenes.";
// say, say3D and say2D take an array or an object on the left and have two rows each, string and
// array, on one handler. kbAddDatabase and kbAddDatabaseTargets are two names for the same
// handler. The radioChannel commands have a number on the left, while customRadio and customChat
// start from an object and take an array. statusChat starts from a number and takes an array or a
// string in a single row.
constexpr const char* kCommunication = "Speech, radio, chat and conversations.";
// The setters come in pairs, a plain name and one ending in Local, with the same operand types but
// separate handlers: setMarkerPos runs SetMarkerPos and setMarkerPosLocal runs SetMarkerPosLocal.
// The types cannot reveal a mix-up between the two, so a new property needs both rows with care
// over which handler goes where. onMapSingleClick is the odd one out: it takes anything on the
// left and code or a string on the right.
constexpr const char* kMarkers = "Map markers.";
// Five rows, none of which returns a value. The cut commands start from a number, and the right
// operand separates them: cutText, cutRsc and cutObj take an array, cutFadeOut takes a second
// number. setPiPEffect starts from a string. These rows name handlers of their own, unlike the
// rows that share EmptyValue.
constexpr const char* kScreen = "Title effects and screen fades.";
// `>>` and `/` both run ConfigMember and so read a member the same way; they sit at level 5, while
// select and the comparisons take the default 6. The level decides how an unbracketed line is
// grouped, so moving these rows would change the meaning of scripts that join and select in one
// expression. Here the labels "name" and "index" say what the right operand means instead of
// giving its type.
constexpr const char* kConfig = "Walks the configuration tree.";
// Four rows that take an object on the left and return nothing. setDropInterval takes a single
// number; setParticleParams, setParticleRandom and setParticleCircle take an array, whose contents
// the row cannot describe or check, so that work falls to the handlers. particleAttachObject is
// listed with the world objects and carries their text.
constexpr const char* kParticles = "Particle sources.";
// The ten rows with this text run EmptyValue, so a script naming one of them still finds a
// command. Operand types remain part of the row: disableTIEquipment expects an object and a bool,
// and other operands match no row of that name here. The declared result is nothing, except for
// moveToCargo, which declares a bool. A command that gains a real handler should leave this text
// behind, as it would then be false.
constexpr const char* kInert = "Has no effect on the server.";
// Used by the five vector rows, which also set their own level and the "Vector" category. `#+` and
// `#-` share level 9 and `#*` has 10, so products and sums are not grouped as equals. `#*` has
// three rows told apart by types: two arrays run VectorMultiply, `2 #* v` runs VectorScaleLeft and
// `v #* 2` runs VectorScaleRight. The <ar> tags are part of the text, so they have to stay paired
// when it is edited.
constexpr const char* kVector = "Add two vectors of the same dimensions, e.g. two of format <ar>Position</ar>";

// Takes the fields in the order a table line reads best: result, name, handler, the two types,
// their labels, the text. The labels are free text that nothing here checks against the types, so
// "object" beside GameObject is kept true by hand. Level and category have defaults and come last,
// in that order, which is why a row that wants its own category has to state a level too.
BinaryOperatorInfo Row(const GameType& result, const char* name, BinaryFunction handler,
                       const GameType& left, const GameType& right, const char* leftName,
                       const char* rightName, const char* description,
                       int priority = kGamePriority, const char* category = "General") {
  // The values are matched by position, and the order differs from the parameter list: priority
  // moves ahead of the handler. The inner braces fill the documentation part, where four empty
  // texts hold the places between description and category; dropping one would shift the category
  // into another field. Nothing here sets the element-pair handler. A row that has one gets it
  // afterwards from WithElementPair.
  return {result, name, priority, handler, left, right, leftName, rightName,
          {description, "", "", "", "", category}};
}

// A row whose right operand is an array of two, with the handler's form for
// a literal's two elements (no array is made for them).
BinaryOperatorInfo WithElementPair(BinaryOperatorInfo row, ElementPairFunction elementPair) {
  // The row arrives as a copy, so the handler is added to that copy and the result is what enters
  // the table. The ordinary handler stays in place beside it, because an array that is not a
  // literal of two elements still has to go somewhere. For `text substr [2, 3]` the pair form can
  // take 2 and 3 directly, while `text substr range` passes the array to TextPart.
  row.elementPair = elementPair;
  return row;
}

// Makes a row whose handler is an instance of StandInBinary for this very name and result. Both
// are template arguments because the table stores a plain function, which has no room for extra
// data; each pair of name and result yields its own function that knows them at compile time. The
// neutral result is chosen apart from the declared type, so the caller has to pick one that fits
// `result`.
template <CommandName Name, Neutral Result>
BinaryOperatorInfo StandIn(const GameType& result, const GameType& left, const GameType& right,
                           const char* leftName, const char* rightName, const char* description,
                           int priority = kGamePriority, const char* category = "General") {
  // The row's name and the handler's name come from the same Name, so they cannot drift apart.
  // Name is a template argument of class type, which lives in static storage, so its text outlasts
  // this call and the row may refer to it. Level and category are passed on unchanged, which keeps
  // the defaults equal to those of an ordinary row.
  return Row(result, Name.text, &StandInBinary<Name, Result>, left, right, leftName, rightName,
             description, priority, category);
}

}  // namespace

// Returns a view of the table, not a copy, so repeated calls give the same rows at the same
// addresses. Rows that share a name and could match the same operands depend on their order, so a
// broader type placed first would hide a narrower one behind it. Names such as `==` occur in
// several sections, so a new overload has to be compared with the rows of that name throughout the
// table, not just with its neighbours.
std::span<const BinaryOperatorInfo> GameBinaryRows() {
  // Static because the span holds a pointer and a length and owns nothing: with an ordinary local
  // array it would point at dead storage after the return. The rows are built on the first call,
  // which is also when the type constants and calls such as GameArrayOrObject() are evaluated. The
  // language guards that first build, so threads calling at the same time see one finished table,
  // and later calls skip it.
  static const BinaryOperatorInfo rows[] = {
      // Object state
      Row(GameScalar, "distance", &PositionDistance, GameArrayOrObject(), GameArrayOrObject(), "array or object", "array or object", kObjectState),
      Row(GameNothing, "setPos", &ObjectSetPos, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setPosASL", &ObjectSetPosASL, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setPosATL", &ObjectSetPosATL, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setDir", &ObjectSetDir, GameObject, GameScalar, "object", "number", kObjectState),
      Row(GameNothing, "setVelocity", &ObjectSetVelocity, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setDammage", &ObjectSetDamage, GameObject, GameScalar, "object", "number", kObjectState),
      Row(GameNothing, "setDamage", &ObjectSetDamage, GameObject, GameScalar, "object", "number", kObjectState),
      Row(GameNothing, "allowDamage", &ObjectAllowDamage, GameObject, GameBool, "object", "bool", kObjectState),
      Row(GameNothing, "allowDammage", &ObjectAllowDamage, GameObject, GameBool, "object", "bool", kObjectState),
      Row(GameBool, "==", &ObjectEqual, GameObject, GameObject, "object", "object", kObjectState),
      Row(GameBool, "!=", &ObjectNotEqual, GameObject, GameObject, "object", "object", kObjectState),
      Row(GameNothing, "setVelocityTransformation", &ObjectSetVelocityTransformation, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameBool, "preloadObject", &ObjectPreload, GameScalar, GameObjectOrString(), "number", "object or string", kObjectState),
      Row(GameNothing, "setVectorUp", &ObjectSetVectorUp, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setVectorDir", &ObjectSetVectorDir, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setVectorDirAndUp", &ObjectSetVectorDirAndUp, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameArray, "selectionPosition", &ObjectSelectionPosition, GameObject, GameString, "object", "string", kObjectState),
      Row(GameArray, "modelToWorld", &ObjectModelToWorld, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameArray, "worldToModel", &ObjectWorldToModel, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameAny, "getVariable", &ObjectGetVariable, GameObject, GameString, "object", "string", kObjectState),
      Row(GameAny, "getVariable", &ObjectGetVariable, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameAny, "getVariable", &TeamMemberGetVariable, GameTeamMember, GameString, "team member", "string", kObjectState, 6, "Agents"),
      Row(GameAny, "getVariable", &TeamMemberGetVariable, GameTeamMember, GameArray, "team member", "array", kObjectState, 6, "Agents"),
      Row(GameBool, "isKindOf", &ClassIsKindOf, GameString, GameString, "string", "string", kObjectState),
      Row(GameBool, "isKindOf", &ObjectIsKindOf, GameObject, GameString, "object", "string", kObjectState),
      Row(GameNothing, "setHit", &ObjectSetHit, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setHitPointDamage", &ObjectSetHitPointDamage, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameScalar, "getHitPointDamage", &ObjectGetHitPointDamage, GameObject, GameString, "object", "string", kObjectState),
      Row(GameNothing, "disableCollisionWith", &ObjectDisableCollisionWith, GameObject, GameObject, "object", "object", kObjectState),
      Row(GameNothing, "enableCollisionWith", &ObjectEnableCollisionWith, GameObject, GameObject, "object", "object", kObjectState),
      Row(GameArray, "selectionProxy", &ObjectSelectionProxy, GameObject, GameString, "object", "string", kObjectState),
      Row(GameNothing, "applyImpulse", &ObjectApplyImpulse, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameNothing, "setObjectMaterial", &ObjectSetMaterial, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameArray, "#+", &VectorAdd, GameArray, GameArray, "array", "array", kVector, 9, "Vector"),
      Row(GameArray, "#-", &VectorSubtract, GameArray, GameArray, "array", "array", kVector, 9, "Vector"),
      Row(GameArray, "#*", &VectorMultiply, GameArray, GameArray, "array", "array", kVector, 10, "Vector"),
      Row(GameArray, "#*", &VectorScaleLeft, GameScalar, GameArray, "number", "array", kVector, 10, "Vector"),
      Row(GameArray, "#*", &VectorScaleRight, GameArray, GameScalar, "array", "number", kVector, 10, "Vector"),
      Row(GameNothing, "animate", &ObjectAnimate, GameObject, GameArray, "object", "array", kObjectState),
      Row(GameScalar, "animationPhase", &ObjectAnimationPhase, GameObject, GameString, "object", "string", kObjectState),
      Row(GameNothing, "setObjectTexture", &ObjectSetTexture, GameObject, GameArray, "object", "array", kObjectState),
      // Object event handlers and actions
      Row(GameNothing, "action", &PerformAction, GameObject, GameArray, "object", "array", kObjectEvents),
      Row(GameNothingOrScalar(), "addAction", &AddAction, GameObject, GameArray, "object", "array", kObjectEvents),
      Row(GameNothing, "setUserActionText", &SetUserActionText, GameObject, GameArray, "object", "array", kObjectEvents),
      Row(GameNothing, "removeAction", &RemoveAction, GameObject, GameScalar, "object", "number", kObjectEvents),
      WithElementPair(Row(GameNothingOrScalar(), "addEventHandler", &AddEventHandler, GameObject, GameArray, "object",
                          "array", kObjectEvents),
                      &AddEventHandlerOfPair),
      WithElementPair(Row(GameNothing, "removeEventHandler", &RemoveEventHandler, GameObject, GameArray, "object",
                          "array", kObjectEvents),
                      &RemoveEventHandlerOfPair),
      Row(GameNothing, "removeAllEventHandlers", &RemoveAllEventHandlers, GameObject, GameString, "object", "string", kObjectEvents),
      Row(GameNothing, "setVehicleInit", &SetVehicleInit, GameObject, GameString, "object", "string", kObjectEvents),
      // Sides
      Row(GameBool, "==", &SideEqual, GameSide, GameSide, "side", "side", kSides),
      Row(GameBool, "!=", &SideNotEqual, GameSide, GameSide, "side", "side", kSides),
      // Spatial queries and entity lists
      Row(GameArray, "buildingPos", &BuildingPosition, GameObject, GameScalar, "object", "number", kSpatialQueries),
      Row(GameScalar, "countType", &CountType, GameString, GameArray, "string", "array", kSpatialQueries),
      Row(GameScalar, "countSide", &CountSide, GameSide, GameArray, "side", "array", kSpatialQueries),
      Row(GameArray, "intersect", &ObjectIntersect, GameArray, GameArray, "array", "array", kSpatialQueries),
      Row(GameArray, "nearObjects", &NearObjects, GameArrayOrObject(), GameArrayOrScalar(), "array or object", "array or number", kSpatialQueries),
      Row(GameObject, "findCover", &FindCover, GameObject, GameArray, "object", "array", kSpatialQueries),
      Row(GameArray, "nearTargets", &NearTargets, GameObject, GameScalar, "object", "number", kSpatialQueries),
      Row(GameArray, "nearRoads", &NearRoads, GameArrayOrObject(), GameScalar, "array or object", "number", kSpatialQueries),
      Row(GameArray, "buildingExit", &BuildingPosition, GameObject, GameScalar, "object", "number", kSpatialQueries),
      Row(GameBool, "nearObjectsReady", &NearObjectsReady, GameArrayOrObject(), GameScalar, "array or object", "number", kSpatialQueries),
      Row(GameArray, "isFlatEmpty", &IsFlatEmpty, GameArray, GameArray, "array", "array", kSpatialQueries),
      Row(GameArray, "nearEntities", &NearEntities, GameArrayOrObject(), GameArrayOrScalar(), "array or object", "array or number", kSpatialQueries),
      Row(GameArray, "unitsBelowHeight", &UnitsBelowHeight, GameArray, GameScalar, "array", "number", kSpatialQueries),
      Row(GameObject, "nearestObject", &NearestObjectOfType, GameArray, GameString, "array", "string", kSpatialQueries),
      Row(GameObject, "nearestObject", &NearestObjectWithId, GameArray, GameScalar, "array", "number", kSpatialQueries),
      // World objects
      Row(GameNothing, "setFlagTexture", &SetFlagTexture, GameObject, GameString, "object", "string", kWorldObjects),
      Row(GameNothing, "flagLower", &FlagLower, GameObject, GameScalar, "object", "number", kWorldObjects),
      Row(GameNothing, "switchLight", &SwitchLight, GameObject, GameString, "object", "string", kWorldObjects),
      Row(GameNothing, "inflame", &Inflame, GameObject, GameBool, "object", "bool", kWorldObjects),
      Row(GameNothing, "setVehicleId", &SetVehicleId, GameObject, GameScalar, "object", "number", kWorldObjects),
      Row(GameNothing, "setLightColor", &SetLightColor, GameObject, GameArray, "object", "array", kWorldObjects),
      Row(GameNothing, "setLightAmbient", &SetLightAmbient, GameObject, GameArray, "object", "array", kWorldObjects),
      Row(GameNothing, "setLightBrightness", &SetLightBrightness, GameObject, GameScalar, "object", "number", kWorldObjects),
      Row(GameNothing, "lightAttachObject", &LightAttachObject, GameObject, GameArray, "object", "array", kWorldObjects),
      Row(GameNothing, "particleAttachObject", &ParticleAttachObject, GameObject, GameArray, "object", "array", kWorldObjects),
      Row(GameNothing, "powerOn", &PowerOn, GameObject, GameBool, "object", "bool", kWorldObjects),
      Row(GameNothing, "failPowerSwitch", &FailPowerSwitch, GameObject, GameBool, "object", "bool", kWorldObjects),
      Row(GameNothing, "OpenDoor", &OpenDoor, GameObject, GameArray, "object", "array", kWorldObjects),
      Row(GameBool, "IsDoorOpen", &IsDoorOpen, GameObject, GameString, "object", "string", kWorldObjects),
      Row(GameNothing, "LockDoor", &LockDoor, GameObject, GameArray, "object", "array", kWorldObjects),
      Row(GameBool, "IsDoorLocked", &IsDoorLocked, GameObject, GameString, "object", "string", kWorldObjects),
      // Weather and time
      Row(GameNothing, "setOvercast", &SetOvercast, GameArray, GameScalar, "array", "number", kWeather),
      Row(GameNothing, "setFog", &SetFog, GameArray, GameScalar, "array", "number", kWeather),
      Row(GameNothing, "setRain", &SetRain, GameArray, GameScalar, "array", "number", kWeather),
      Row(GameNothing, "setStorm", &SetStorm, GameScalar, GameScalar, "number", "number", kWeather),
      // Weapons, magazines and ammunition
      Row(GameScalar, "ammo", &AmmoOfMuzzle, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "setMagazineAmmo", &SetMagazineAmmo, GameObject, GameScalar, "object", "number", kWeapons),
      Row(GameNothingOrScalar(), "setMagazineAmmoEx", &SetMagazineAmmoEx, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothingOrScalar(), "addMagazineAmmoEx", &AddMagazineAmmoEx, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothingOrScalar(), "setWeaponAmmoEx", &SetWeaponAmmoEx, GameArray, GameArray, "array", "array", kWeapons),
      Row(GameNothingOrScalar(), "addWeaponAmmoEx", &AddWeaponAmmoEx, GameArray, GameArray, "array", "array", kWeapons),
      Row(GameBool, "hasWeapon", &UnitHasWeapon, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "addWeapon", &AddWeaponToUnit, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "removeWeapon", &RemoveWeaponFromUnit, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "addMagazine", &AddMagazineToUnit, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "addMagazine", &AddMagazineWithCountToUnit, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "addMagazineTurret", &AddMagazineToTurret, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "removeMagazine", &RemoveMagazineFromUnit, GameObject, GameArrayOrString(), "object", "array or string", kWeapons),
      Row(GameNothing, "removeMagazineTurret", &RemoveMagazineFromTurret, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "removeMagazines", &RemoveMagazinesFromUnit, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "removeMagazinesTurret", &RemoveMagazinesFromTurret, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "selectWeapon", &SelectUnitWeapon, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "fire", &FireMuzzle, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "fire", &FireMuzzleRecord, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "setVehicleAmmo", &SetUnitVehicleAmmo, GameObject, GameScalar, "object", "number", kWeapons),
      Row(GameArray, "weaponDirection", &WeaponDirectionOf, GameObject, GameString, "object", "string", kWeapons),
      Row(GameNothing, "enableReload", &EnableUnitReload, GameObject, GameBool, "object", "bool", kWeapons),
      Row(GameBool, "fireAtTarget", &FireAtTargetOf, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameArray, "weaponsTurret", &WeaponsOfTurret, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameArray, "magazinesTurret", &MagazinesOfTurret, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameBool, "setWeaponReloadingTime", &SetUnitWeaponReloadingTime, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "loadMagazine", &LoadTurretMagazine, GameObject, GameArray, "object", "array", kWeapons),
      Row(GameNothing, "setUnitRecoilCoefficient", &SetUnitRecoilCoefficient, GameObject, GameScalar, "object", "number", kWeapons),
      // Inventory and items
      Row(GameNothing, "setTemperature", &SetItemTemperature, GameObject, GameScalar, "object", "number", kInventory),
      Row(GameNothing, "setQuantity", &SetItemQuantity, GameObject, GameScalar, "object", "number", kInventory),
      Row(GameScalar, "addQuantity", &AddItemQuantity, GameObject, GameScalar, "object", "number", kInventory),
      Row(GameObject, "createInInventory", &CreateInInventory, GameObject, GameString, "object", "string", kInventory),
      Row(GameObject, "createInCargo", &CreateInCargo, GameObject, GameString, "object", "string", kInventory),
      Row(GameObject, "createAsAttachment", &CreateAsAttachment, GameObject, GameString, "object", "string", kInventory),
      Row(GameObject, "createInHands", &CreateInHands, GameObject, GameString, "object", "string", kInventory),
      Row(GameBool, "moveToInventory", &MoveToInventory, GameObject, GameObject, "object", "object", kInventory),
      Row(GameBool, "moveToGroundPos", &MoveToGroundPos, GameObject, GameArray, "object", "array", kInventory),
      Row(GameBool, "takeInHands", &TakeInHands, GameObject, GameObject, "object", "object", kInventory),
      Row(GameObject, "createWeaponAttachment", &CreateWeaponAttachment, GameObject, GameString, "object", "string", kInventory),
      Row(GameObject, "itemInSlot", &ItemInSlot, GameObject, GameString, "object", "string", kInventory),
      Row(GameObject, "itemHasSlot", &ItemHasSlot, GameObject, GameString, "object", "string", kInventory),
      Row(GameNothing, "moveToHands", &MoveToHands, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "swapItems", &SwapItems, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "swapItemsNoCheck", &SwapItemsNoCheck, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "moveItemFromHandsToInventory", &MoveItemFromHandsToInventory, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "lockInventoryWithKey", &LockInventoryWithKey, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "unlockInventoryWithKey", &UnlockInventoryWithKey, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "lockItemToHands", &LockItemToHands, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "unlockItemFromHands", &UnlockItemFromHands, GameObject, GameObject, "object", "object", kInventory),
      Row(GameBool, "setSlotLock", &SetSlotLock, GameObject, GameArray, "object", "array", kInventory),
      Row(GameBool, "getSlotLock", &GetSlotLock, GameObject, GameString, "object", "string", kInventory),
      Row(GameScalar, "getQuickBarIndexOfEntity", &GetQuickBarIndexOfEntity, GameObject, GameObject, "object", "object", kInventory),
      Row(GameBool, "setEntityToQuickBarIndex", &SetEntityToQuickBarIndex, GameObject, GameArray, "object", "array", kInventory),
      Row(GameBool, "moveItemToAttachmentEx", &MoveItemToAttachmentEx, GameObject, GameArray, "object", "array", kInventory),
      Row(GameObject, "replaceItemWithNew", &ReplaceItemWithNew, GameObject, GameString, "object", "string", kInventory),
      Row(GameBool, "removeFromInventory", &RemoveFromInventory, GameObject, GameObject, "object", "object", kInventory),
      Row(GameNothing, "synchronizeVariable", &SynchronizeVariable, GameObject, GameArray, "object", "array", kInventory),
      // Sound and music
      Row(GameNothing, "fadeMusic", &FadeMusicChannel, GameScalar, GameScalar, "number", "number", kSound),
      Row(GameNothing, "fadeSound", &FadeEffectsChannel, GameScalar, GameScalar, "number", "number", kSound),
      Row(GameNothing, "fadeRadio", &FadeRadioChannel, GameScalar, GameScalar, "number", "number", kSound),
      Row(GameNothing, "fadeVOIP", &FadeVoiceChannel, GameScalar, GameScalar, "number", "number", kSound),
      Row(GameNothing, "fadeSpeech", &FadeSpeechChannel, GameScalar, GameScalar, "number", "number", kSound),
      // Scripts, namespaces and strings
      Row(GameNothing, "exec", &ExecLineScript, GameAny, GameString, "anything", "string", kScripts),
      Row(GameScript, "spawn", &SpawnScript, GameAny, GameCode, "anything", "code", kScripts),
      Row(GameNothing, "setVariable", &SetObjectVariable, GameObject, GameArray, "object", "array", kScripts),
      Row(GameNothing, "setVariable", &SetTeamMemberVariable, GameTeamMember, GameArray, "team member", "array", kScripts, 6, "Agents"),
      Row(GameScalar, "execFSM", &ExecFSMWithArgument, GameAny, GameString, "anything", "string", kScripts),
      Row(GameNothing, "addPublicVariableEventHandler", &AddPublicVariableEventHandler, GameString, GameCode, "string", "code", kScripts),
      Row(GameNothing, "setFSMVariable", &SetFSMVariable, GameScalar, GameArray, "number", "array", kScripts),
      Row(GameAny, "getFSMVariable", &GetFSMVariable, GameScalar, GameString, "number", "string", kScripts),
      Row(GameNothing, "debugFSM", &DebugFSM, GameScalar, GameBool, "number", "bool", kScripts),
      Row(GameNothing, "publicVariableClient", &PublicVariableClient, GameScalar, GameString, "number", "string", kScripts),
      Row(GameNothing, "spawnForPlayer", &SpawnForPlayer, GameArray, GameCode, "array", "code", kScripts),
      Row(GameNothing, "spawnForPlayer", &SpawnForPlayer, GameObject, GameCode, "object", "code", kScripts),
      Row(GameNothing, "spawnForClient", &SpawnForClient, GameArray, GameCode, "array", "code", kScripts),
      Row(GameNothing, "spawnForClient", &SpawnForClient, GameScalar, GameCode, "number", "code", kScripts),
      Row(GameObject, "callMethod", &CallQuillonMethod, GameObject, GameArray, "object", "array", kScripts),
      Row(GameScript, "execVM", &ExecVMScript, GameAny, GameString, "anything", "string", kScripts),
      WithElementPair(Row(GameString, "substr", &TextPart, GameString, GameArray, "string", "array", kScripts), &TextPartOfPair),
      Row(GameScalar, "strstr", &TextFind, GameString, GameString, "string", "string", kScripts),
      // Missions and mission events
      Row(GameNothing, "enableCopilot", &EnableCopilot, GameObject, GameBool, "object", "bool", kMissions),
      // Storage and economy
      Row(GameNothing, "hideObject", &HideObjectSwitch, GameObject, GameBool, "object", "bool", kStorage),
      Row(GameNothing, "initDBIDs", &InitStorageIds, GameObject, GameArray, "object", "array", kStorage),
      // AI agents and teams
      Row(GameNothing, "setSpecialAIBehaviour", &SetSpecialAIBehaviour, GameObject, GameString, "object", "string", kAgents),
      Row(GameNothing, "addContinuousVisualNoise", &AddContinuousVisualNoise, GameObject, GameString, "object", "string", kAgents),
      Row(GameNothing, "removeContinuousVisualNoise", &RemoveContinuousVisualNoise, GameObject, GameString, "object", "string", kAgents),
      Row(GameNothing, "enableAIFeature", &EnableAIFeature, GameString, GameBool, "string", "bool", kAgents),
      Row(GameNothing, "disableAI", &DisableUnitAI, GameObject, GameString, "object", "string", kAgents),
      Row(GameNothing, "enableAI", &EnableUnitAI, GameObject, GameString, "object", "string", kAgents),
      Row(GameNothing, "setUnitAbility", &SetUnitAbility, GameObject, GameScalar, "object", "number", kAgents),
      Row(GameNothing, "keepInIdle", &KeepInIdle, GameObject, GameBool, "object", "bool", kAgents),
      Row(GameNothing, "doNotAlert", &DoNotAlert, GameObject, GameBool, "object", "bool", kAgents),
      Row(GameNothing, "setHideBehind", &SetHideBehind, GameObject, GameArray, "object", "array", kAgents),
      Row(GameNothing, "setAirportSide", &SetAirportSide, GameScalar, GameSide, "number", "side", kAgents),
      Row(GameNothing, "landAt", &LandAt, GameObject, GameScalar, "object", "number", kAgents),
      Row(GameNothing, "assignToAirport", &AssignToAirport, GameObject, GameScalar, "object", "number", kAgents),
      Row(GameNothing, "setTargetCategory", &SetObjectTargetCategory, GameObject, GameString, "object", "string", kAgents),
      Row(GameNothing, "setTargetDistanceLimit", &SetTargetPairDistanceLimit, GameArray, GameScalar, "array", "number", kAgents),
      Row(GameNothing, "setTargetDistanceLimit", &SetTargetDistanceLimitForAll, GameString, GameScalar, "string", "number", kAgents),
      Row(GameNothing, "addTeamMember", &AddTeamMember, GameTeamMember, GameTeamMember, "team member", "team member", kAgents, 6, "Agents"),
      Row(GameNothing, "removeTeamMember", &RemoveTeamMember, GameTeamMember, GameTeamMember, "team member", "team member", kAgents, 6, "Agents"),
      Row(GameBool, "==", &TeamMemberEqual, GameTeamMember, GameTeamMember, "team member", "team member", kAgents, 6, "Agents"),
      Row(GameBool, "!=", &TeamMemberNotEqual, GameTeamMember, GameTeamMember, "team member", "team member", kAgents, 6, "Agents"),
      Row(GameNothing, "addResources", &AddResources, GameTeamMember, GameArray, "team member", "array", kAgents, 6, "Agents"),
      Row(GameNothing, "deleteResources", &DeleteResources, GameTeamMember, GameArray, "team member", "array", kAgents, 6, "Agents"),
      Row(GameNothing, "setFormation", &SetTeamFormation, GameTeamMember, GameString, "team member", "string", kAgents, 6, "Agents"),
      Row(GameNothing, "setFromEditor", &SetFromEditor, GameTeamMember, GameBool, "team member", "bool", kAgents, 6, "Agents"),
      Row(GameNothing, "setLeader", &SetTeamLeader, GameTeamMember, GameTeamMember, "team member", "team member", kAgents, 6, "Agents"),
      Row(GameNothing, "forEachMember", &ForEachMember, GameCode, GameTeamMember, "code", "team member", kAgents, 6, "Agents"),
      Row(GameNothing, "forEachMemberTeam", &ForEachMemberTeam, GameCode, GameTeamMember, "code", "team member", kAgents, 6, "Agents"),
      Row(GameNothing, "forEachMemberAgent", &ForEachMemberAgent, GameCode, GameTeamMember, "code", "team member", kAgents, 6, "Agents"),
      Row(GameNothing, "setCombatMode", &SetMemberCombatMode, GameTeamMember, GameString, "team member", "string", kAgents, 6, "Agents"),
      // Vehicles and crew
      Row(GameNothing, "flyInHeight", &FlyInHeight, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameBool, "in", &IsIn, GameObject, GameObject, "object", "object", kVehicles),
      Row(GameNothing, "lock", &LockByFlag, GameObject, GameBool, "object", "bool", kVehicles),
      Row(GameNothing, "lock", &LockByNumber, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameNothing, "moveInCommander", &MoveInCommander, GameObject, GameObject, "object", "object", kVehicles),
      Row(GameNothing, "moveInDriver", &MoveInDriver, GameObject, GameObject, "object", "object", kVehicles),
      Row(GameNothing, "moveInGunner", &MoveInGunner, GameObject, GameObject, "object", "object", kVehicles),
      Row(GameNothing, "moveInCargo", &MoveInCargo, GameObject, GameObject, "object", "object", kVehicles),
      Row(GameNothing, "moveInCargo", &MoveInCargo, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameNothing, "moveInTurret", &MoveInTurret, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameNothing, "engageAlternator", &EngageAlternator, GameObject, GameBool, "object", "bool", kVehicles),
      Row(GameScalar, "setElectricPower", &SetElectricPower, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameNothing, "setElectricCapacity", &SetElectricCapacity, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameScalar, "setOil", &SetOil, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameScalar, "setCoolant", &SetCoolant, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameScalar, "setBrakeFluid", &SetBrakeFluid, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameNothing, "setFuel", &SetFuel, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameObject, "createVehicle", &CreateVehicleAt, GameString, GameArray, "string", "array", kVehicles),
      Row(GameNothing, "engineOn", &EngineOnOrOff, GameObject, GameBool, "object", "bool", kVehicles),
      Row(GameNothing, "setVehiclePosition", &SetVehiclePosition, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameNothing, "setVehicleVarName", &SetVehicleVarName, GameObject, GameString, "object", "string", kVehicles),
      Row(GameNothing, "setVehicleArmor", &SetVehicleArmor, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameNothing, "setVehicleLock", &SetVehicleLock, GameObject, GameString, "object", "string", kVehicles),
      Row(GameObject, "createVehicleLocal", &CreateVehicleLocal, GameString, GameArray, "string", "array", kVehicles),
      Row(GameNothing, "limitSpeed", &LimitSpeed, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameScalar, "emptyPositions", &EmptyPositions, GameObject, GameString, "object", "string", kVehicles),
      Row(GameNothing, "forceSpeed", &ForceSpeed, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameNothing, "enableSimulation", &EnableSimulation, GameObject, GameBool, "object", "bool", kVehicles),
      Row(GameNothing, "lockDriver", &LockDriver, GameObject, GameBool, "object", "bool", kVehicles),
      Row(GameNothing, "lockTurret", &LockTurret, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameNothing, "lockCargo", &LockCargoSeat, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameNothing, "lockCargo", &LockAllCargo, GameObject, GameBool, "object", "bool", kVehicles),
      Row(GameBool, "lockedTurret", &LockedTurret, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameBool, "lockedCargo", &LockedCargo, GameObject, GameScalar, "object", "number", kVehicles),
      Row(GameObject, "turretUnit", &TurretUnit, GameObject, GameArray, "object", "array", kVehicles),
      Row(GameNothing, "allowCrewInImmobile", &AllowCrewInImmobile, GameObject, GameBool, "object", "bool", kVehicles),
      // Persons
      Row(GameNothing, "setCaptive", &SetCaptive, GameObject, GameBoolOrScalar(), "object", "bool or number", kPersons),
      Row(GameNothing, "setIdentity", &SetIdentity, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "setFaceanimation", &SetFaceAnimation, GameObject, GameScalar, "object", "number", kPersons),
      Row(GameNothing, "setFace", &SetFace, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "setMimic", &SetMimicCommand, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "useAudioTimeForMoves", &UseAudioTimeForMoves, GameObject, GameBool, "object", "bool", kPersons),
      Row(GameNothing, "playMove", &PlayMoveCommand, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "playMove", &PlayMoveCommand, GameObject, GameArray, "object", "array", kPersons),
      Row(GameNothing, "switchMove", &SwitchMoveCommand, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "playAction", &PlayActionCommand, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "playAction", &PlayActionCommand, GameObject, GameArray, "object", "array", kPersons),
      Row(GameNothing, "switchAction", &SwitchAction, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "setUnitPos", &SetUnitPos, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "stop", &StopEntity, GameObject, GameBool, "object", "bool", kPersons),
      Row(GameNothing, "setUnitPosWeak", &SetUnitPosWeak, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "playMoveNow", &PlayMoveNowCommand, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "playActionNow", &PlayActionNowCommand, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "setUnconscious", &SetUnconscious, GameObject, GameBool, "object", "bool", kPersons),
      Row(GameNothing, "forceWalk", &ForceWalk, GameObject, GameBool, "object", "bool", kPersons),
      Row(GameNothing, "SetBodyShaking", &SetBodyShaking, GameObject, GameScalar, "object", "number", kPersons),
      Row(GameNothing, "SetMuscleCramp", &SetMuscleCramp, GameObject, GameScalar, "object", "number", kPersons),
      Row(GameScalar, "skill", &SkillOfKind, GameObject, GameString, "object", "string", kPersons),
      Row(GameNothing, "setSkill", &SetSkill, GameObject, GameArray, "object", "array", kPersons),
      Row(GameNothing, "setSkill", &SetSkill, GameObject, GameScalar, "object", "number", kPersons),
      // Players and network identity
      Row(GameBool, "setOwner", &SetOwner, GameObject, GameScalar, "object", "number", kPlayers),
      Row(GameNothing, "selectPlayer", &SelectPlayerOfClient, GameScalar, GameObject, "number", "object", kPlayers),
      // Camera and cutscenes
      Row(GameNothing, "cameraEffect", &CameraEffectCommand, GameObject, GameArray, "object", "array", kCameras),
      Row(GameObject, "camCreate", &CamCreate, GameString, GameArray, "string", "array", kCameras),
      Row(GameNothing, "camSetPos", &CamSetPos, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camSetRelPos", &CamSetRelPos, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camSetFov", &CamSetFov, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camSetFocus", &CamSetFocus, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camSetDive", &CamInertSetter, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camSetBank", &CamInertSetter, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camSetDir", &CamSetDir, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camCommit", &CamCommit, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camSetTarget", &CamSetTargetObject, GameObject, GameObject, "object", "object", kCameras),
      Row(GameNothing, "camSetTarget", &CamSetTargetPosition, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camPreparePos", &CamPreparePos, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camPrepareRelPos", &CamPrepareRelPos, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camPrepareFov", &CamPrepareFov, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camPrepareFocus", &CamPrepareFocus, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camPrepareDive", &CamInertSetter, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camPrepareBank", &CamInertSetter, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camPrepareDir", &CamInertSetter, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camCommitPrepared", &CamCommitPrepared, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camPreload", &CamPreload, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "camPrepareTarget", &CamPrepareTargetObject, GameObject, GameObject, "object", "object", kCameras),
      Row(GameNothing, "camPrepareTarget", &CamPrepareTargetPosition, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "camCommand", &CamCommand, GameObject, GameString, "object", "string", kCameras),
      Row(GameNothing, "camConstuctionSetParams", &CamConstructionSetParams, GameObject, GameArray, "object", "array", kCameras),
      Row(GameNothing, "switchCamera", &SwitchCamera, GameObject, GameString, "object", "string", kCameras),
      Row(GameNothing, "setCameraInterest", &SetCameraInterest, GameObject, GameScalar, "object", "number", kCameras),
      Row(GameNothing, "setCamUseTi", &SetCamUseTi, GameBool, GameScalar, "bool", "number", kCameras),
      // Communication
      Row(GameNothing, "say", &Say, GameArrayOrObject(), GameString, "array or object", "string", kCommunication),
      Row(GameNothing, "say", &Say, GameArrayOrObject(), GameArray, "array or object", "array", kCommunication),
      Row(GameNothing, "globalRadio", &GlobalRadio, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "vehicleRadio", &VehicleRadio, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "directSay", &DirectSay, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "globalChat", &GlobalChat, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "vehicleChat", &VehicleChat, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "say3D", &Say3D, GameArrayOrObject(), GameString, "array or object", "string", kCommunication),
      Row(GameNothing, "say3D", &Say3D, GameArrayOrObject(), GameArray, "array or object", "array", kCommunication),
      Row(GameNothing, "say2D", &Say2D, GameArrayOrObject(), GameString, "array or object", "string", kCommunication),
      Row(GameNothing, "say2D", &Say2D, GameArrayOrObject(), GameArray, "array or object", "array", kCommunication),
      Row(GameNothing, "disableConversation", &DisableConversation, GameObject, GameBool, "object", "bool", kCommunication),
      Row(GameBool, "kbAddDatabase", &KbAddDatabase, GameObject, GameString, "object", "string", kCommunication),
      Row(GameBool, "kbAddDatabaseTargets", &KbAddDatabase, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "kbAddTopic", &KbAddTopic, GameObject, GameArray, "object", "array", kCommunication),
      Row(GameNothing, "kbRemoveTopic", &KbRemoveTopic, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "kbTell", &KbTell, GameObject, GameArray, "object", "array", kCommunication),
      Row(GameNothing, "kbReact", &KbReact, GameObject, GameArray, "object", "array", kCommunication),
      Row(GameBool, "kbWasSaid", &KbWasSaid, GameObject, GameArray, "object", "array", kCommunication),
      Row(GameBool, "kbHasTopic", &KbHasTopic, GameObject, GameString, "object", "string", kCommunication),
      Row(GameNothing, "radioChannelSetLabel", &RadioChannelSetLabel, GameScalar, GameString, "number", "string", kCommunication),
      Row(GameNothing, "radioChannelSetCallSign", &RadioChannelSetCallSign, GameScalar, GameString, "number", "string", kCommunication),
      Row(GameNothing, "radioChannelAdd", &RadioChannelAdd, GameScalar, GameArray, "number", "array", kCommunication),
      Row(GameNothing, "radioChannelRemove", &RadioChannelRemove, GameScalar, GameArray, "number", "array", kCommunication),
      Row(GameNothing, "customRadio", &CustomRadio, GameObject, GameArray, "object", "array", kCommunication),
      Row(GameNothing, "customChat", &CustomChat, GameObject, GameArray, "object", "array", kCommunication),
      Row(GameNothing, "statusChat", &StatusChatToPlayer, GameScalar, GameArrayOrString(), "number", "array or string", kCommunication),
      // Markers and map
      Row(GameNothing, "setMarkerPos", &SetMarkerPos, GameString, GameArray, "string", "array", kMarkers),
      Row(GameNothing, "setMarkerPosLocal", &SetMarkerPosLocal, GameString, GameArray, "string", "array", kMarkers),
      Row(GameNothing, "setMarkerType", &SetMarkerType, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerTypeLocal", &SetMarkerTypeLocal, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerSize", &SetMarkerSize, GameString, GameArray, "string", "array", kMarkers),
      Row(GameNothing, "setMarkerSizeLocal", &SetMarkerSizeLocal, GameString, GameArray, "string", "array", kMarkers),
      Row(GameNothing, "setMarkerColor", &SetMarkerColor, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerColorLocal", &SetMarkerColorLocal, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerText", &SetMarkerText, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerTextLocal", &SetMarkerTextLocal, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerShape", &SetMarkerShape, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerShapeLocal", &SetMarkerShapeLocal, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerBrush", &SetMarkerBrush, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerBrushLocal", &SetMarkerBrushLocal, GameString, GameString, "string", "string", kMarkers),
      Row(GameNothing, "setMarkerDir", &SetMarkerDir, GameString, GameScalar, "string", "number", kMarkers),
      Row(GameNothing, "setMarkerDirLocal", &SetMarkerDirLocal, GameString, GameScalar, "string", "number", kMarkers),
      Row(GameNothing, "onMapSingleClick", &OnMapSingleClickWithParameters, GameAny, GameCodeOrStringCommand(), "anything", "code or string", kMarkers),
      Row(GameNothing, "setMarkerAlpha", &SetMarkerAlpha, GameString, GameScalar, "string", "number", kMarkers),
      Row(GameNothing, "setMarkerAlphaLocal", &SetMarkerAlphaLocal, GameString, GameScalar, "string", "number", kMarkers),
      // Title effects and screen
      Row(GameNothing, "setPiPEffect", &SetPiPEffect, GameString, GameArray, "string", "array", kScreen),
      Row(GameNothing, "cutText", &CutText, GameScalar, GameArray, "number", "array", kScreen),
      Row(GameNothing, "cutRsc", &CutRsc, GameScalar, GameArray, "number", "array", kScreen),
      Row(GameNothing, "cutObj", &CutObj, GameScalar, GameArray, "number", "array", kScreen),
      Row(GameNothing, "cutFadeOut", &CutFadeOut, GameScalar, GameScalar, "number", "number", kScreen),
      // Configuration access
      // Both join keys the core registered first and parse at its levels.
      Row(GameConfig, ">>", &ConfigMember, GameConfig, GameString, "config", "name", kConfig, 5),
      Row(GameConfig, "/", &ConfigMember, GameConfig, GameString, "config", "name", kConfig, 5),
      Row(GameConfig, "select", &ConfigSelect, GameConfig, GameScalar, "config", "index", kConfig),
      Row(GameBool, "==", &ConfigEqual, GameConfig, GameConfig, "config", "config", kConfig),
      Row(GameBool, "!=", &ConfigNotEqual, GameConfig, GameConfig, "config", "config", kConfig),
      // Particle sources
      Row(GameNothing, "setParticleParams", &SetParticleParamsCommand, GameObject, GameArray, "object", "array", kParticles),
      Row(GameNothing, "setParticleRandom", &SetParticleRandomCommand, GameObject, GameArray, "object", "array", kParticles),
      Row(GameNothing, "setParticleCircle", &SetParticleCircleCommand, GameObject, GameArray, "object", "array", kParticles),
      Row(GameNothing, "setDropInterval", &SetDropIntervalCommand, GameObject, GameScalar, "object", "number", kParticles),
      // Inert
      Row(GameNothing, "setPosASL2", &EmptyValue, GameObject, GameArray, "object", "array", kInert),
      Row(GameNothing, "addWeaponCargo", &EmptyValue, GameObject, GameArray, "object", "array", kInert),
      Row(GameNothing, "camSetFovRange", &EmptyValue, GameObject, GameArray, "object", "array", kInert),
      Row(GameNothing, "camPrepareFovRange", &EmptyValue, GameObject, GameArray, "object", "array", kInert),
      Row(GameNothing, "attachTo", &EmptyValue, GameObject, GameArray, "object", "array", kInert),
      Row(GameNothing, "setVehicleTiPars", &EmptyValue, GameObject, GameArray, "object", "array", kInert),
      Row(GameNothing, "disableTIEquipment", &EmptyValue, GameObject, GameBool, "object", "bool", kInert),
      Row(GameBool, "moveToCargo", &EmptyValue, GameObject, GameObject, "object", "object", kInert),
      Row(GameNothing, "jExecFSM", &EmptyValue, GameString, GameArray, "string", "array", kInert),
      Row(GameNothing, "jAddPanel", &EmptyValue, GameString, GameArray, "string", "array", kInert),
  };
  // The array converts to a span that takes its length from the array type, so a row added above
  // is counted without a number to update. The elements are const, so callers can read the table
  // but not change it.
  return rows;
}
