/*
 * Hands out the conversation link that was installed last, or the built-in one while the slot
 * holds null. The built-in link's knowledge bases append topics to an array and search it by name.
 */
#include "game/characters/man/talk_topics_link.h"

#include <atomic>
#include <strings.h>

#include "core/diagnostics.h"

namespace talk_topics_link {
namespace {

class TopicList final : public TalkKnowledgeBase {
 public:
  void AddTopic(const Ref<KBTopic>& topic) override { topics_.Add(topic); }
  KBTopic* FindTopic(const char* name) const override {
    // The scan runs in the order of adding, so of two topics whose names differ only in case the
    // earlier one answers.
    for (const Ref<KBTopic>& topic : topics_) {
      if (strcasecmp(topic->name.CStr(), name) == 0) return topic.Get();
    }
    return nullptr;
  }
  int32_t TopicCount() const override { return topics_.Size(); }

 private:
  AutoArray<Ref<KBTopic>> topics_;
};

class TopicListLink final : public TalkTopicsLink {
 public:
  Ref<TalkKnowledgeBase> MakeKnowledgeBase() override {
    // exchange returns the old value, so only the first call logs, even when threads race here.
    if (!reported_.exchange(true)) {
      LstF("Conversation topics: no knowledge base is present; topics are kept without their contents");
    }
    return new TopicList;
  }

 private:
  std::atomic<bool> reported_{false};
};

TopicListLink& StandIn() {
  static TopicListLink link;
  return link;
}

std::atomic<TalkTopicsLink*> gInstalled{nullptr};

}  // namespace
}  // namespace talk_topics_link

TalkTopicsLink& TheTalkTopicsLink() {
  TalkTopicsLink* const installed = talk_topics_link::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : talk_topics_link::StandIn();
}

// The slot holds a bare pointer, so an installed link must outlive its use.
TalkTopicsLink* InstallTalkTopicsLink(TalkTopicsLink* link) {
  return talk_topics_link::gInstalled.exchange(link, std::memory_order_acq_rel);
}
