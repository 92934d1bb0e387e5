/*
 * Turns drop reasons and decoding failures into the fixed texts under which dropped messages are
 * counted. DropReasonOf first translates a decoder's failure, then Count looks up the text and
 * passes it on with the source.
 */
#include "network/formats/network_message_drops.h"

const char* NetworkMessageDropReasonText(NetworkMessageDropReason reason) {
  switch (reason) {
    case NetworkMessageDropReason::MissingFormat:
      return "message of a type without a format";
    case NetworkMessageDropReason::ChangeMask:
      return "message change mask names items the format lacks";
    case NetworkMessageDropReason::Truncated:
      return "message items past the end of the packet";
    case NetworkMessageDropReason::BadItem:
      return "message item of no valid value";
    case NetworkMessageDropReason::MissingBase:
      return "message difference without a base";
    case NetworkMessageDropReason::BodyRefused:
      return "message body refused by its transfer";
  }
  // Reached only by a value outside the enumerators; each named reason returns above.
  return "message dropped";
}

NetworkMessageDropReason DropReasonOf(NetworkDecodeFailure failure) {
  switch (failure) {
    case NetworkDecodeFailure::ChangeMask:
      return NetworkMessageDropReason::ChangeMask;
    case NetworkDecodeFailure::Truncated:
      return NetworkMessageDropReason::Truncated;
    case NetworkDecodeFailure::None:
    case NetworkDecodeFailure::BadItem:
      break;
  }
  // A decoding failure thus maps to one of three reasons; MissingFormat, MissingBase and
  // BodyRefused have to be named by the caller itself.
  return NetworkMessageDropReason::BadItem;
}

void NetworkMessageDropCounters::Count(const DropSource& source, NetworkMessageDropReason reason) {
  counters_.Count(source, NetworkMessageDropReasonText(reason));
}
