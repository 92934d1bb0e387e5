#pragma once
// The message types by number: their names, kinds and update classes, the
// record class of each registered type, and the registration that fills
// every type's format once, in ascending type order.

#include <cstdint>
#include <span>

#include "network/formats/network_data_type.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"

enum class NetworkMessageKind : int8_t {
  Reserved,
  FormatDescription,
  Container,
  System,
  Object,
  Record
};

struct NetworkMessageCatalogueEntry {
  const char* name;
  NetworkMessageKind kind;
  // What the type's format builder receives: -1 create (and every
  // non-object type), 0 update, 1 damage update, 2 position update, 4
  // backtracking state.
  int32_t updateClass;
};

// The base a message class stands on.
enum class NetworkMessageBase : int8_t {
  Plain,         // NetworkMessage
  ObjectUpdate,  // NetworkMessageObjectUpdate: diffed, answers -1 for its type
  WholeObject,   // NetworkMessageWholeObject: creation and backtracking states
};

// One member of a table class: the format item it carries and its default
// (numbers, bools and the three vector components take `number`, or a
// vector the three numbers written in `text`; a matrix
// is `number` times the identity, a quaternion has w = `number`; strings
// take `text`; a nested message item names its nested type in `number`;
// arrays and ids start empty).
struct NetworkMessageMember {
  const char* name;
  NetworkDataType type;
  NetworkCompression compression;
  int32_t errorKind = 0;
  float errorCoefficient = 0.0f;
  float number = 0.0f;
  const char* text = "";
};

struct NetworkMessageClassEntry {
  int32_t type;
  const char* className;
  NetworkMessageBase base;
  // The class it derives from.
  const char* parent;
  // The members the class adds after its parent's, in item order. While a
  // class's own members are not described, `described` is false and its
  // format stays empty (no items of its parents either): an object kind
  // that fills it has not been written yet.
  std::span<const NetworkMessageMember> members = {};
  bool described = false;
};

// The classes of the types that no subject of network/formats/system/
// provides, in ascending type order.
std::span<const NetworkMessageClassEntry> NetworkMessageClassTable();

// The entry of a type number; a reserved entry outside 0..234.
const NetworkMessageCatalogueEntry& NetworkMessageCatalogue(int32_t type);

// "NetworkMessage" followed by the type's name: the name of the type's class.
const char* NetworkMessageClassName(int32_t type);

// The whole member list of a table class, its parents' members first (the
// object id items are not members); empty for a class not yet described
// and for every type that is not in the table.
std::span<const NetworkMessageMember* const> NetworkMessageClassMembers(int32_t type);

// Adds to the format the members the catalogue gives the record of `type`
// past those of `baseType`, at their catalogue defaults.
void AddCatalogueMembersBeyond(NetworkMessageFormat& format, int32_t type, int32_t baseType);

// Whether objects of the type's class answer -1 for their type number.
bool NetworkMessageAnswersNoType(int32_t type);

// Fills every type's format and records its class, in ascending type order;
// later calls change nothing. The types whose classes live in
// network/formats/system/ get those (FindSystemMessageType); the types whose
// classes later parts of the program provide get a stand-in class named
// after the type, with an empty format.
void RegisterNetworkFormats();

// The two object reference items ("objectCreator", "objectId") with which
// object formats begin, and their binding to the given record fields.
void CreateFormatObjectId(NetworkMessageFormatBase& format);
void ScanObjectIdOffsets(NetworkMessageFormatBase& format, int32_t creatorField, int32_t idField);
