#pragma once
// A person's conversation knowledge base: the topics it can talk about, in
// order of addition, with one topic per name (case ignored). A unit's own
// base looks further in its parents (its person type's base), so lookups
// take the parents as a list. Messages are made from a topic's sentences,
// worded and spoken from it, and saved by topic and sentence name.

#include <cstdint>
#include <span>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "game/characters/man/kb_topic.h"
#include "game/characters/man/talk_topics_link.h"
#include "unitai/kb/kb_message.h"

class KBCenter;
class KBUINodeInfo;
class ParamArchive;

// The bases a lookup continues in, in order.
using KBParents = std::span<const KBCenter* const>;

// A message addressed within a topic.
class KBMessageInfo final : public RefCount {
 public:
  KBMessageInfo(RString topicName, Ref<KBMessage> message)
      : topicName_(std::move(topicName)), message_(std::move(message)) {}
  ~KBMessageInfo() override = default;
  KBMessageInfo(const KBMessageInfo&) = delete;
  KBMessageInfo& operator=(const KBMessageInfo&) = delete;

  const RString& TopicName() const { return topicName_; }
  // Null until resolved while loading.
  const Ref<KBMessage>& Message() const { return message_; }
  void SetMessage(Ref<KBMessage> message) { message_ = std::move(message); }

 private:
  RString topicName_;
  Ref<KBMessage> message_;
};

// Where a saved message finds its sentence: the loading unit's base, its
// parents and the unit's name for the lines.
struct KBMessageLookup {
  const KBCenter* base = nullptr;
  KBParents parents;
  RString unitName;
};

// Saves or loads a message info as the member class `name`: pass 1 makes
// the info from "topic", pass 2 finds the sentence in the lookup's bases
// and reads the arguments. A missing base, topic or sentence is reported
// and is error 3 (LSStructure).
LSError SerializeKBMessageInfo(ParamArchive& archive, const char* name, Ref<KBMessageInfo>& info,
                               const KBMessageLookup& lookup);

class KBCenter final : public TalkKnowledgeBase {
 public:
  // What one base may hold; more is refused with a line.
  static constexpr int32_t kMaxTopics = 1024;

  KBCenter() = default;
  ~KBCenter() override;

  // --- the type's view (TalkKnowledgeBase) ---
  // Reads the topic's definition on first use, replaces the first topic
  // of the same name and appends.
  void AddTopic(const Ref<KBTopic>& topic) override;
  KBTopic* FindTopic(const char* name) const override { return FindTopic(name, {}); }
  int32_t TopicCount() const override { return static_cast<int32_t>(topics_.size()); }

  // --- topics ---
  void RemoveTopic(const char* name);
  // The own topic of the name, else the first parent's (whose parents are
  // the rest); null for none.
  KBTopic* FindTopic(const char* name, KBParents parents) const;
  // Own topics, then each parent's in turn.
  int32_t TopicCount(KBParents parents) const;
  // Null (with a line on the error channel) past the end.
  KBTopic* TopicAt(KBParents parents, int32_t index) const;

  // --- messages ---
  // A sentence id, or [sentence id, text, [speech...]] deriving the
  // sentence with that wording; null without such a topic or sentence.
  Ref<KBMessageInfo> CreateMessage(const char* topicName, const GameValue& value, KBParents parents) const;
  RString GetHandlerAI(const KBMessageInfo& info, KBParents parents) const;
  GameValue GetHandlerPlayer(const KBMessageInfo& info, KBParents parents) const;
  RString GetMessageText(const KBMessageInfo& info, KBParents parents) const;
  std::vector<RString> GetMessageSpeech(const KBMessageInfo& info, KBParents parents) const;
  // Makes each argument naming a special word ("#name") agree with the
  // word after its placeholder.
  void ApplySpecials(KBMessageInfo& info, KBParents parents) const;
  static int32_t SetMessageArgument(KBMessageInfo& info, const GameValue& argument);
  // The menu answering the message; null without a message or topic.
  Ref<KBUINodeInfo> CreateMenuInfo(const KBMessageInfo* info, KBParents parents) const;

  const std::vector<Ref<KBTopic>>& Topics() const { return topics_; }

  // "topics" with "items" and one "Item%d" per topic.
  LSError Serialize(ParamArchive& archive);

 private:
  std::vector<Ref<KBTopic>> topics_;
};

// The "items" count of a saved list, bounded by the members present and by
// the cap (a damaged count must not size anything); 0 without one.
int32_t ReadKBItemCount(ParamArchive& list, int32_t cap);

// A topic of the class name a save stores ("KBTopic", "KBTopicExt"); null
// for any other name.
Ref<KBTopic> NewKBTopicOfClass(const char* className);
