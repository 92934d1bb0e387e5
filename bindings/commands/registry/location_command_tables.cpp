#include "bindings/commands/handlers/location_commands.h"
#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/location_value.h"

namespace location_command_tables {

constexpr int kLocationPriority = 6;

CommandRowTexts Texts(const char* description) {
  return {description, "", "", "", "", "Location"};
}

}  // namespace location_command_tables



const NularOperatorInfo& LocationNularRow() {
  static const NularOperatorInfo row(
      GameLocation, "locationNull", &LocationNull,
      location_command_tables::Texts("A non-existing location. This value is not equal to anything, including itself."));
  return row;
}

std::span<const UnaryOperatorInfo> LocationUnaryRows() {
  const char* const rawPosition = "Return (raw) position of given location.";
  static const UnaryOperatorInfo rows[] = {
      {GameLocation, "createLocation", &CreateLocation, GameArray, "[type, position, sizeX, sizeZ]",
       location_command_tables::Texts("Create location of given type with given size at given position.")},
      {GameNothing, "deleteLocation", &DeleteLocation, GameLocation, "location", location_command_tables::Texts("Delete the given location.")},
      {GameArray, "nearestLocations", &NearestLocations, GameArray,
       "[position, [types], distance, <position to sort from>]",
       location_command_tables::Texts("Find the nearest locations (from the given position) of certain types, within the specified "
             "distance. If &lt;position to sort from&gt; is provided, locations will be ordered by distance from "
             "this point.")},
      {GameLocation, "nearestLocation", &NearestLocation, GameArray, "[position, type]",
       location_command_tables::Texts("Find the nearest location (to the given position) of given type.")},
      {GameArray, "position", &LocationStoredPosition, GameLocation, "location", location_command_tables::Texts(rawPosition)},
      {GameArray, "getPos", &LocationPosition, GameLocation, "location", location_command_tables::Texts(rawPosition)},
      {GameArray, "locationPosition", &LocationPosition, GameLocation, "location",
       location_command_tables::Texts("Return position of given location.")},
      {GameScalar, "direction", &LocationDirection, GameLocation, "location",
       location_command_tables::Texts("Return direction (angle) of given location.")},
      {GameArray, "size", &LocationSize, GameLocation, "location",
       location_command_tables::Texts("Return size of given location (width, height).")},
      {GameString, "type", &LocationTypeName, GameLocation, "location", location_command_tables::Texts("Return type of given location.")},
      {GameScalar, "importance", &LocationImportance, GameLocation, "location",
       location_command_tables::Texts("Return importance of given location.")},
      {GameString, "name", &LocationVariableName, GameLocation, "location",
       location_command_tables::Texts("Return name of global vatiable containing given location.")},
      {GameString, "className", &LocationClassName, GameLocation, "location",
       location_command_tables::Texts("Return short name of location. (used for scripting)")},
      {GameString, "text", &LocationText, GameLocation, "location",
       location_command_tables::Texts("Return text attached to given location.")},
      {GameBool, "rectangular", &LocationRectangular, GameLocation, "location",
       location_command_tables::Texts("Check if given location has rectangular shape.")},
      {GameObject, "attachedObject", &LocationAttachedObject, GameLocation, "location",
       location_command_tables::Texts("Return object attached to given location.")},
      {GameSide, "side", &LocationSide, GameLocation, "location", location_command_tables::Texts("Return target side of given location.")},
      {GameBool, "isNull", &LocationIsNull, GameLocation, "location", location_command_tables::Texts("Check whether the value is null.")},
      {GameLocation, "nearestLocationWithDubbing", &NearestLocationWithDubbing, GameArray, "position",
       location_command_tables::Texts("Find the nearest location (to the given position) having it speech non-empty.")},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> LocationBinaryRows() {
  constexpr int p = location_command_tables::kLocationPriority;
  const char* const distance = "Computes the distance between two locations or positions.";
  static const BinaryOperatorInfo rows[] = {
      {GameNothing, "setPosition", p, &LocationSetPosition, GameLocation, GameArray, "location", "position",
       location_command_tables::Texts("Set a new position of given location.")},
      {GameNothing, "setDirection", p, &LocationSetDirection, GameLocation, GameScalar, "location", "direction",
       location_command_tables::Texts("Set a new direction (angle) of given location.")},
      {GameNothing, "setSize", p, &LocationSetSize, GameLocation, GameArray, "location", "[sizeX, sizeZ]",
       location_command_tables::Texts("Set a new size (width, height) of given location.")},
      {GameNothing, "setType", p, &LocationSetType, GameLocation, GameString, "location", "type",
       location_command_tables::Texts("Set a new type of given location.")},
      {GameNothing, "setImportance", p, &LocationSetImportance, GameLocation, GameScalar, "location", "importance",
       location_command_tables::Texts("Set a new importance of given location.")},
      {GameNothing, "setName", p, &LocationSetName, GameLocation, GameString, "location", "name",
       location_command_tables::Texts("Set which global variable will contain given location.")},
      {GameNothing, "setText", p, &LocationSetText, GameLocation, GameString, "location", "text",
       location_command_tables::Texts("Set a new text attached to given location.")},
      {GameNothing, "setRectangular", p, &LocationSetRectangular, GameLocation, GameBool, "location",
       "rectangular", location_command_tables::Texts("Set if given location has rectangular shape.")},
      {GameNothing, "attachObject", p, &LocationAttachObject, GameLocation, GameObject, "location", "object",
       location_command_tables::Texts("Attach a object to given location.")},
      {GameNothing, "setSide", p, &LocationSetSide, GameLocation, GameSide, "location", "side",
       location_command_tables::Texts("Set a new target side of given location.")},
      {GameNothing, "setVariable", p, &LocationSetVariable, GameLocation, GameArray, "location", "[name, value]",
       location_command_tables::Texts("Set variable to given value in the variable space of given location.")},
      {GameAny, "getVariable", p, &LocationGetVariable, GameLocation, GameString, "location", "name",
       location_command_tables::Texts("Return the value of variable in the variable space of given location.")},
      {GameBool, "in", p, &PositionInLocation, GameArray, GameLocation, "position", "location",
       location_command_tables::Texts("Check if the position is inside area defined by the location.")},
      {GameScalar, "distance", p, &LocationDistance, GameLocation, GameLocation, "location1", "location2",
       location_command_tables::Texts(distance)},
      {GameScalar, "distance", p, &LocationDistance, GameLocation, GameArray, "location1", "pos2", location_command_tables::Texts(distance)},
      {GameScalar, "distance", p, &LocationDistance, GameArray, GameLocation, "pos1", "location2", location_command_tables::Texts(distance)},
      {GameBool, "==", p, &LocationEqual, GameLocation, GameLocation, "location1", "location2",
       location_command_tables::Texts("Checks whether two locations are the same. If either of them is null, false is returned.")},
      {GameBool, "!=", p, &LocationNotEqual, GameLocation, GameLocation, "location1", "location2",
       location_command_tables::Texts("Checks whether two locations are different. If either of them is null, true is returned.")},
  };
  return rows;
}
