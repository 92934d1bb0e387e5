#include "network/messages/reserved_type_messages.h"

void NetworkMessageAntiCheat::CopyUnboundFrom(const NetworkMessage& source) {
  // No format binds the text, so a clone copies it here.
  if (const auto* const other = dynamic_cast<const NetworkMessageAntiCheat*>(&source))
    text = other->text;
}
