#pragma once
// One item value to bytes and back, by data type and compression method,
// and the byte counts the writer produces. The value is the storage of its
// data type (network_value_types.h), reached through a pointer so that the
// format machinery can point into a message record.
//
// Nested messages and item descriptions are encoded by the format
// machinery; these functions refuse them ("Bad data type %d"), like any
// number outside the enumeration.

#include <cstdint>

#include "network/formats/network_data_type.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_value_types.h"

// Compiles the expression text of a decoded synchronized variable. Only the
// client side of the server-to-client path installs one: a server never
// compiles text that a client sent.
using NetworkExpressionCompiler = void (*)(NetworkSynchronizedVariable& variable);

// What a decode knows about where it is, for reports and hooks.
struct NetworkValueContext {
  const char* messageName = "";
  const char* itemName = "";
  NetworkExpressionCompiler compileExpression = nullptr;
};

// False when nothing could be written: an unsupported method (reported, and
// for arrays refused before the count), a nested-message type or a bad data
// type. Reserved24 reports "Bad data type %d", writes nothing and succeeds.
bool NetworkWriteValue(NetworkMessageWriter& writer, NetworkDataType type,
                       NetworkCompression method, const void* value);
// False on any failure; the value may then be partly filled. An array count
// that the bytes left cannot hold is reported ("Unexpected array size
// (size=%d message %s, item %s)") before anything is allocated.
bool NetworkReadValue(NetworkMessageReader& reader, NetworkDataType type, NetworkCompression method,
                      void* value, const NetworkValueContext& context);

// Sizes without writing; an unsupported method is reported through LstF and
// counts 0.
int NetworkVarUIntSize(uint32_t value);
int NetworkVarUInt64Size(uint64_t value);
int NetworkIntSize(int32_t value, NetworkCompression method);
int NetworkInt64Size(int64_t value, NetworkCompression method);
int NetworkFloatSize(float value, NetworkCompression method);
int NetworkStringSize(const char* text, NetworkCompression method);
// The exact size for numbers, strings, vectors, matrices, quaternions,
// references and most arrays; BoolArray counts one byte per element, and
// IntRefArray and TransferAmmoInfoArray count 24, RawMatrix 36,
// NetworkInputMessageData 32 and Reserved24 72 whatever the content.
// Nested-message types and ItemSpec count 0 here (the format machinery
// sizes them); a bad data type reports "Bad data type %d" and counts 0.
int NetworkEncodedSize(NetworkDataType type, NetworkCompression method, const void* value);
