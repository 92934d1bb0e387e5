/*
 * Maps type names to factories in one table shared by the whole program, which is how saved
 * messages come back as the right class. RadioMessage::Serialize writes the name, and
 * SerializeRadioMessage reads it on the first load pass, makes the object and hands the rest to
 * the object's own Serialize. A type must therefore be registered before a save that holds it is
 * loaded.
 */
#include "unitai/radio/radio_message.h"

#include <map>
#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/archive_defaults.h"
#include "unitai/ai_brain.h"
#include "entities/person.h"

namespace radio_message {
namespace {

// Built on the first call, so types can register from static initialisers in any order.
std::map<std::string, RadioMessageFactory>& Factories() {
  static std::map<std::string, RadioMessageFactory> factories;
  return factories;
}

}  // namespace
}  // namespace radio_message

bool RadioMessage::IsValid() const {
  if (!GetSenderName().IsEmpty()) return true;
  const AIBrain* const sender = GetSender();
  return sender != nullptr && sender->GetLifeState() == static_cast<int32_t>(LifeState::Alive);
}

LSError RadioMessage::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    RString type(TypeName());
    if (const LSError e = archive.SerializeString("type", type, 1); e != LSOK) return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "priority", priority_, 0); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "timeout", expiry_, Time()); e != LSOK) return e;
  return SerializeWithDefault(archive, "playerMsg", playerMsg_, false);
}

Ref<RadioMessage> RadioMessage::Create(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const auto found = radio_message::Factories().find(typeName);
  return found != radio_message::Factories().end() ? found->second() : nullptr;
}

void RegisterRadioMessageType(const std::string& typeName, RadioMessageFactory factory) {
  if (factory) {
    radio_message::Factories()[typeName] = std::move(factory);
  } else {
    radio_message::Factories().erase(typeName);
  }
}

LSError SerializeRadioMessage(ParamArchive& archive, Ref<RadioMessage>& message) {
  if (archive.IsLoading() && archive.GetPass() == 1) {
    RString type;
    if (const LSError result = archive.SerializeString("type", type, 1); result != LSOK) return result;
    message = RadioMessage::Create(type.CStr());
    if (message == nullptr) {
      LstF("Uknown radio message Type %s", type.CStr());
      return archive.OnError(LSStructure, "type");
    }
  }
  // The second load pass skips the creation above and continues with the object made on the first.
  // A null message writes and reads nothing and is no error.
  return message != nullptr ? message->Serialize(archive) : LSOK;
}
