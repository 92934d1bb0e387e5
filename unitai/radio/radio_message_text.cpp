/*
 * Implements a message whose wave is either a configured radio sound or words to be spoken, and
 * registers the factories that rebuild messages from their type names. The sender is kept as a
 * link to the person, and the unit is looked up through the person's brain on demand. Loading
 * takes two passes: plain values are read on the first, and the sender's reference is resolved on
 * the second.
 */
#include "unitai/radio/radio_message_text.h"

#include <utility>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "objects/object_references.h"
#include "unitai/ai_brain.h"
#include "unitai/radio/radio_message_talk.h"
#include "unitai/radio/radio_message_task.h"

namespace radio_message_text {
namespace {

// Gives null at whichever step fails: no object, an object that is not a person, a person without
// a brain, or a brain without a unit. The kind check must come before the static cast.
AIBrain* UnitOf(Object* object) {
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  return brain != nullptr ? brain->Unit() : nullptr;
}

bool IsRadioSound(const RString& name) {
  const ParamEntryPtr sounds = GlobalConfig().FindEntry("CfgRadio");
  if (!sounds || !sounds->IsClass() || name.IsEmpty()) return false;
  const ParamEntryPtr sound = sounds->FindEntry(name.CStr());
  return sound && sound->IsClass();
}

// The sender as its person's id; read on the second pass, when the
// person exists.
LSError SenderRef(ParamArchive& archive, ObjectLink& sender) {
  ParamArchive child;
  if (archive.IsSaving()) {
    Object* const person = sender.Get();
    // Without a sender no "sender" subclass is written. On loading, the missing subclass counts as
    // success and leaves the link as it was.
    if (person == nullptr) return LSOK;
    if (!archive.OpenSubclass("sender", child)) return archive.OnError(LSStructure, "sender");
    int64_t id = person->GetObjectIdValue();
    if (const LSError e = child.SerializeInt64("oid", id, 1); e != LSOK) return e;
    archive.CloseSubclass(child);
    return LSOK;
  }
  if (archive.GetPass() != 2 || !archive.OpenSubclass("sender", child)) return LSOK;
  sender = ObjectLink(ParamArchiveLoadEntityRef(child));
  archive.CloseSubclass(child);
  return LSOK;
}

}  // namespace
}  // namespace radio_message_text

RadioMessageText::RadioMessageText(RString wave, AIBrain* sender, float ttl)
    : wave_(std::move(wave)),
      sender_(sender != nullptr ? static_cast<Object*>(sender->GetPerson()) : nullptr),
      ttl_(ttl) {}

RString RadioMessageText::PrepareSentence(SentenceParams&) const {
  // A radio sound yields no sentence, since it is played whole through GetWave(); any other text
  // is spoken as the sentence itself.
  return radio_message_text::IsRadioSound(wave_) ? RString() : wave_;
}

AIBrain* RadioMessageText::GetSender() const { return radio_message_text::UnitOf(sender_.Get()); }

LSError RadioMessageText::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    if (const LSError e = SerializeWithDefault(archive, "wave", wave_); e != LSOK) return e;
    if (const LSError e = SerializeWithDefault(archive, "ttl", ttl_, 0.0f); e != LSOK) return e;
  }
  if (const LSError e = radio_message_text::SenderRef(archive, sender_); e != LSOK) return e;
  // The second pass must not read the plain values again; it is there for the sender alone.
  if (archive.IsSaving() || archive.GetPass() == 1) return SerializeWithDefault(archive, "senderName", senderName_);
  return LSOK;
}

// The factories return default-constructed messages, which Serialize then fills. The type names
// are the lookup keys, so changing one breaks loading of saves that hold it.
void InstallRadioMessageKinds() {
  RegisterRadioMessageType(RadioMessageText::kTypeName, [] { return Ref<RadioMessage>(new RadioMessageText()); });
  RegisterRadioMessageType(RadioMessageTalk::kTypeName, [] { return Ref<RadioMessage>(new RadioMessageTalk()); });
  RegisterRadioMessageType(RadioMessageTask::kTypeName, [] { return Ref<RadioMessage>(new RadioMessageTask()); });
  RegisterRadioMessageType(RadioMessageTaskReceived::kTypeName,
                           [] { return Ref<RadioMessage>(new RadioMessageTaskReceived()); });
  RegisterRadioMessageType(RadioMessageTaskResult::kTypeName,
                           [] { return Ref<RadioMessage>(new RadioMessageTaskResult()); });
}
