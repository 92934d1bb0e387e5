#pragma once
// A conversation sentence told by one unit to another over a channel. It
// is worded and spoken from the speaker's knowledge base; once said, the
// speaker remembers having told it, both diaries' "Conversation" page (when
// they have one) keep its text, and the receiver reacts. While it
// exists, both units count as being in a conversation.

#include "objects/object_link.h"
#include "unitai/kb/kb_center.h"
#include "unitai/radio/radio_message.h"

class RadioMessageTalk final : public RadioMessage {
 public:
  static constexpr const char* kTypeName = "TALK";

  RadioMessageTalk() = default;
  RadioMessageTalk(Ref<KBMessageInfo> message, AIBrain* sender, AIBrain* receiver, float ttl);
  ~RadioMessageTalk() override;
  RadioMessageTalk(const RadioMessageTalk&) = delete;
  RadioMessageTalk& operator=(const RadioMessageTalk&) = delete;

  const char* TypeName() const override { return kTypeName; }
  void OnTransmitted(int32_t channelKind) override;
  // The ttl when there is a text to say, else nothing.
  float GetDuration() const override;
  const char* GetPriorityClass() const override { return "Conversation"; }
  bool IsConversation() const override { return true; }
  AIBrain* GetSender() const override;
  AIBrain* GetReceiver() const;
  bool IsBroadcast() const override { return false; }
  RString GetText() const override;
  // The spoken words of the sentence, each followed by the pause after a
  // word.
  void BuildWords(RadioWordList& words, const RadioPauses& pauses) const override;
  const Ref<KBMessageInfo>& Message() const { return message_; }

  // The base's keys, "sender", "receiver", "ttl", "message".
  LSError Serialize(ParamArchive& archive) override;

 private:
  // The speaker's base when the speaker lives; null otherwise.
  const KBCenter* SpeakerBase(std::vector<const KBCenter*>& parents) const;
  void Count(int32_t by);

  Ref<KBMessageInfo> message_;
  ObjectLink sender_;
  ObjectLink receiver_;
  float ttl_ = 0.0f;
  bool counted_ = false;
};
