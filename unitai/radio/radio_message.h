#pragma once
// One thing a unit says over a radio channel. Every kind carries the
// priority and expiry its channel gives it, whether a word has already
// delivered it and whether its chat line is a player's; the kinds say who
// speaks, what the channel shows and plays, and what happens when it has
// been said. Saved messages are made again by the factory registered for
// their saved "type".

#include <cstdint>
#include <functional>
#include <string>

#include "config/serialize_class.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "unitai/radio/radio_words.h"

class AIBrain;
class ParamArchive;

class RadioMessage : public RefCount, public SerializeClass {
 public:
  ~RadioMessage() override = default;
  // The name the factory is registered under, saved as "type".
  virtual const char* TypeName() const = 0;

  // Delivered to its receivers, on the channel of that kind.
  virtual void OnTransmitted(int32_t channelKind) {}
  // Dropped without delivery (expired, its sender gone, or pushed out of a
  // full queue).
  virtual void Canceled() {}
  // Seconds the channel waits when nothing is played.
  virtual float GetDuration() const { return 1.0f; }
  // The protocol class its priority and timeout come from.
  virtual const char* GetPriorityClass() const { return "Design"; }
  virtual bool IsConversation() const { return false; }
  // The sentence of the speaker's protocol, empty for none, and the
  // parameters its %N refer to.
  virtual RString PrepareSentence(SentenceParams& params) const { return RString(); }
  virtual AIBrain* GetSender() const { return nullptr; }
  virtual AIBrain* GetSpeakingUnit() const { return GetSender(); }
  virtual bool IsBroadcast() const { return true; }
  virtual RString GetText() const { return RString(); }
  virtual RString GetWave() const { return RString(); }
  // The words said for a message without a sentence (a conversation's).
  virtual void BuildWords(RadioWordList& words, const RadioPauses& pauses) const {}
  // A headquarters identity that speaks without a unit; empty for none.
  virtual RString GetSenderName() const { return RString(); }

  // A named sender, or a sending unit that lives.
  bool IsValid() const;

  int32_t Priority() const { return priority_; }
  const Time& Expiry() const { return expiry_; }
  void SetPriorityAndExpiry(int32_t priority, Time expiry) {
    priority_ = priority;
    expiry_ = expiry;
  }
  bool Transmitted() const { return transmitted_; }
  void SetTransmitted() { transmitted_ = true; }
  bool PlayerMessage() const { return playerMsg_; }
  void SetPlayerMessage(bool playerMsg) { playerMsg_ = playerMsg; }

  // "type" (saving only), "priority", "timeout" (seconds from now),
  // "playerMsg"; a kind's own members follow in its override.
  LSError Serialize(ParamArchive& archive) override;

  // A new message of the registered type; null for any other name.
  static Ref<RadioMessage> Create(const char* typeName);

 private:
  int32_t priority_ = 0;
  Time expiry_;
  bool transmitted_ = false;
  bool playerMsg_ = false;
};

using RadioMessageFactory = std::function<Ref<RadioMessage>()>;
// Registers (an empty factory removes) the type's factory.
void RegisterRadioMessageType(const std::string& typeName, RadioMessageFactory factory);

// The message of a saved class: on the first load pass made by its "type"
// (an unknown type is reported and is the entry's error), then read by its
// own members.
LSError SerializeRadioMessage(ParamArchive& archive, Ref<RadioMessage>& message);
