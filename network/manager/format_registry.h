#pragma once
// The registry of message formats: one format per type 0 to 234, built once
// in type order over the format objects of the formats layer, and the table
// that binds each networked object kind and update class to its message type.
//
// The object kinds that own many update formats are written later; each
// registers its builder here. Until it does, its types keep the empty
// stand-in format and GetRegisteredFormat answers null for them, so that
// their messages are dropped rather than misread.
#include <cstdint>
#include <span>

#include "network/formats/network_message_format.h"
#include "network/formats/network_message_registry.h"

using NetworkFormatBuilder = NetworkMessageFormat& (*)(int32_t updateClass,
                                                       NetworkMessageFormat& format);
using NetworkFormatOffsetScan = void (*)(NetworkMessageFormat& format);

// Gives a type its format builder and offset scan, and, when given, the
// constructor of the record class the scan binds to (else the type keeps
// its stand-in class). Before RegisterFormats they run in type order with
// the others; afterwards the type's format is rebuilt at once. False for a
// type outside 0..234 or without a builder.
bool RegisterFormatBuilder(int32_t type, NetworkFormatBuilder build,
                           NetworkFormatOffsetScan scanOffsets,
                           NetworkMessageCreator create = nullptr);

// Builds every format once, in type order; later calls do nothing.
void RegisterFormats();

// How many registry entries are filled: 235 once RegisterFormats ran.
int32_t RegisteredFormatCount();

// The format object at index `type`; null outside 0..234.
const NetworkMessageFormat* RegistryEntry(int32_t type);

// The format messages of the type are read and written with; null for
// numbers outside 0..234, for reserved types and for types whose format
// is still an empty stand-in.
const NetworkMessageFormat* GetRegisteredFormat(int32_t type);

// At shutdown: empties the items of every registered format. The registry
// keeps its count, so a later RegisterFormats still does nothing.
void ClearMessageFormats();

// One row of the object-message table: the object kind owning the format,
// the update class its builder is given, and the message type.
struct ObjectMessageBinding {
  const char* owner;
  int32_t updateClass;
  int32_t type;
};

std::span<const ObjectMessageBinding> ObjectMessageBindings();

// The type of an owner's message for the update class; -1 when it has none.
int32_t FindObjectMessageType(const char* owner, int32_t updateClass);
