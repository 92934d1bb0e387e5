#pragma once
// A message body on the wire: the change mask (only for differential
// messages), then the present items in format order. Nested messages are
// bodies only; their type is the item's default.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_value_codec.h"

// Nested messages deeper than this fail, in both directions.
inline constexpr int kMaxNetworkMessageNesting = 8;

// Receives the lines of a decode failure report.
using NetworkDecodeReportSink = void (*)(void* user, const char* line);

// Why a message could not be read; the receive paths count drops by it.
enum class NetworkDecodeFailure : uint8_t {
  None,
  // The change mask names more items than the format has, or is cut off.
  ChangeMask,
  // The items run past the end of the packet.
  Truncated,
  // An item's bytes are no value of its type (a bad string index, a count
  // larger than the bytes left, an unsupported method, too deep nesting).
  BadItem,
};

struct NetworkDecodeOptions {
  // Start from the format's defaults (the client side does, for types 2 and up).
  bool applyDefaults = false;
  // The client side of the server-to-client path only.
  NetworkExpressionCompiler compileExpression = nullptr;
  // Where the failure report goes; null writes report-log lines.
  NetworkDecodeReportSink report = nullptr;
  void* reportUser = nullptr;
  // Receives the reason of a failure; left alone on success.
  NetworkDecodeFailure* failure = nullptr;
};

// Writes the body. Fails, with a report, when a value cannot be encoded
// (a nested message that is null or has no format, an unsupported method);
// the caller then sends nothing. Nested messages take the outer time.
bool EncodeMessage(NetworkMessageWriter& writer, NetworkMessage& message,
                   const NetworkMessageFormat& format);

// Reads a body into the record. The innermost failing item is reported:
// "Unexpected message data (message %s, item %s)", then "Before (0x%08x):"
// with up to 32 bytes before the item and "Current (0x%08x):" with up to 64
// bytes from its start (left out for type 13, whose body holds a ticket).
bool DecodeItems(NetworkMessage& message, NetworkMessageReader& reader,
                 const NetworkMessageFormat& format, int32_t messageType,
                 const NetworkDecodeOptions& options = {});

// The bytes of the present items as EncodeMessage writes them, without the
// message's own change mask.
int EstimateItemsSize(const NetworkMessage& message, const NetworkMessageFormat& format);

// Whether a frame carries the message's time; the network manager keeps
// the list of types sent without one.
enum class NetworkTimeField : bool { Omitted = false, Carried = true };

// The frame bytes of one message: its type number as a varuint, 4 for the
// time when carried, and EstimateItemsSize against the type's registered
// format (nothing for a type without one).
int EstimateSize(const NetworkMessage& message, int32_t messageType,
                 NetworkTimeField time = NetworkTimeField::Carried);

// A deep copy of the bound fields (nested messages made anew), the time
// and the encoded size.
bool CopyMessage(NetworkMessage& destination, const NetworkMessage& source,
                 const NetworkMessageFormat& format);

// Every bound field takes its item's default; nested-message fields are left alone.
void ApplyDefaults(NetworkMessage& message, const NetworkMessageFormat& format);
