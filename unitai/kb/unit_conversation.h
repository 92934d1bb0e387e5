#pragma once
// A unit's side of conversations: its own knowledge base (made by the
// first topic a script adds or by a save that holds one) over its person
// type's, the messages told to it that no task took up (its talk events),
// whom it last listened to, and how many conversations it is in as
// speaker and as listener.

#include <cstdint>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "core/time.h"
#include "objects/object_link.h"
#include "unitai/kb/kb_center.h"

class ParamArchive;
class Person;

// A message told to a unit that no task took up.
struct TalkEvent {
  // The speaker's person.
  ObjectLink from;
  Ref<KBMessageInfo> event;
};

// The knowledge base of the person's type ("TalkTopics"); null without one.
const KBCenter* TypeKBCenter(const Person* person);

class UnitConversation {
 public:
  // A unit keeps at most this many talk events; the oldest goes first.
  static constexpr size_t kMaxTalkEvents = 256;
  // A unit remembers at most this many told messages; the oldest goes.
  static constexpr size_t kMaxToldMemory = 256;

  // The unit's own base when it has one, else its person type's.
  const KBCenter* GetKBCenter(const Person* person) const;
  // The bases a lookup continues in: the type's when the unit has its own.
  std::vector<const KBCenter*> Parents(const Person* person) const;
  // The unit's own base, made on first use.
  KBCenter& OwnKBCenter();
  bool HasOwnKBCenter() const { return static_cast<bool>(kbCenter_); }
  // Adds the topic to the unit's own base.
  void AddTopic(const Ref<KBTopic>& topic) { OwnKBCenter().AddTopic(topic); }
  // Removes it from the unit's own base only.
  void RemoveTopic(const char* name);

  const std::vector<TalkEvent>& TalkEvents() const { return talkEvents_; }
  void AddTalkEvent(TalkEvent event);
  // Talk events end with the unit's life.
  void ClearTalkEvents() { talkEvents_.clear(); }

  Object* ConversingWith() const { return conversingWith_.Get(); }
  void SetConversingWith(Object* person) { conversingWith_ = ObjectLink(person); }

  // Remembers that the message was told to the receiver now.
  void RememberTold(Object* receiver, const KBMessageInfo& message);
  // Whether a sentence of the topic was told to the receiver (any receiver
  // when null) at most maxAge seconds ago; an empty topic or sentence id
  // stands for any.
  bool WasSaid(Object* receiver, const char* topic, const char* sentenceId, float maxAge) const;

  int32_t SpeakerCount() const { return asSpeaker_; }
  int32_t ListenerCount() const { return asListener_; }
  void ChangeSpeakerCount(int32_t by) { asSpeaker_ += by; }
  void ChangeListenerCount(int32_t by) { asListener_ += by; }
  // Scripts lock a unit out of conversations, each lock matched by an
  // unlock.
  int32_t LockCount() const { return locks_; }
  void ChangeLockCount(int32_t by) { locks_ += by; }

  // "kbCenter", "talkEvents", "conversingWith" and "toldMemory" (whom
  // what was told and how long ago); empty ones are not written and absent
  // ones read as empty.
  LSError Serialize(ParamArchive& archive, const Person* person, const RString& unitName);

 private:
  LSError SerializeToldMemory(ParamArchive& archive);

  Ref<KBCenter> kbCenter_;
  std::vector<TalkEvent> talkEvents_;
  ObjectLink conversingWith_;
  struct Told {
    ObjectLink receiver;
    RString topic;
    RString sentenceId;
    Time when;
  };
  std::vector<Told> told_;
  int32_t asSpeaker_ = 0;
  int32_t asListener_ = 0;
  int32_t locks_ = 0;
};
