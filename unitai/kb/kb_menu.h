#pragma once
// The menu through which a player answers a sentence: roots and subtopics
// group items, a sentence item walks through a choice for each argument of
// its sentence and, once every choice is made, gives the message to tell.
// The trees are built with their topic and never change: stepping makes
// new sentence nodes, so any node can be visited again. Showing the menu
// is the user interface's business; this is its data and navigation.

#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "unitai/kb/kb_message.h"

class KBTopic;
class KBTopicDefinition;

// Menu classes nest at most this deep; deeper ones are dropped with a line.
inline constexpr int32_t kMaxKBMenuDepth = 32;

// A value to choose for an argument, in a tree of values.
class KBUIArgument : public RefCount {
 public:
  KBUIArgument(RString value, KBUIArgument* parent) : value(std::move(value)), parent(parent) {}
  ~KBUIArgument() override = default;
  // A tree from its class: "value" and a child per nested class.
  static Ref<KBUIArgument> FromClass(const ParamEntryPtr& entry, KBUIArgument* parent, int32_t depth);

  RString value;
  KBUIArgument* parent;
  std::vector<Ref<KBUIArgument>> children;
};

// What a node stands for.
enum class KBUIKind : int32_t {
  Pending = 0,
  Finished = 1,
  Up = 2,
  Chosen = 3,
  PreviousArgument = 4,
  NextArgument = 5,
};

class KBUINode : public RefCount {
 public:
  ~KBUINode() override = default;
  virtual int32_t ChildCount() const = 0;
  // Null past the last child.
  virtual Ref<KBUINode> Child(int32_t index) const = 0;
  virtual RString GetShow() const { return RString(); }
  virtual RString GetText() const { return RString(); }
  virtual std::vector<int32_t> GetShortcuts() const { return {}; }
  virtual KBUIKind GetKind() const { return KBUIKind::Pending; }
  // The message of a finished sentence; null for every other node.
  virtual Ref<KBMessage> CreateMessage() const { return Ref<KBMessage>(); }
};

class KBUIRoot : public KBUINode {
 public:
  int32_t ChildCount() const override { return static_cast<int32_t>(items.size()); }
  Ref<KBUINode> Child(int32_t index) const override;
  // The items of a root or subtopic class: a class with "sentence" is a
  // sentence, any other a subtopic.
  void ReadItems(const ParamEntryPtr& entry, const KBTopicDefinition& topic, int32_t depth, const RString& where);

  std::vector<Ref<KBUINode>> items;
};

// The root that answers a sentence of its name.
class KBUIRespondingRoot final : public KBUIRoot {
 public:
  explicit KBUIRespondingRoot(RString name) : name(std::move(name)) {}
  RString name;
};

class KBUISubtopic final : public KBUIRoot {
 public:
  RString GetShow() const override { return show; }
  RString GetText() const override { return text; }
  std::vector<int32_t> GetShortcuts() const override { return shortcuts; }

  RString show;
  RString text;
  std::vector<int32_t> shortcuts;
};

class KBUISentence final : public KBUINode {
 public:
  struct ArgumentItem {
    RString name;
    RString text;
    RString defaultText;
    std::vector<RString> speech;
    // Where the choice stands in its value tree; null without a tree.
    Ref<KBUIArgument> node;
  };

  static Ref<KBUISentence> FromClass(const ParamEntryPtr& entry, const KBTopicDefinition& topic);

  int32_t ChildCount() const override;
  Ref<KBUINode> Child(int32_t index) const override;
  RString GetShow() const override { return show; }
  // The sentence with the choices made so far, the pending one marked.
  RString GetText() const override;
  std::vector<int32_t> GetShortcuts() const override { return shortcuts; }
  KBUIKind GetKind() const override { return kind; }
  Ref<KBMessage> CreateMessage() const override;

  int32_t CurrentArgument() const { return current; }
  const std::vector<ArgumentItem>& Items() const { return argumentItems; }

  RString show;
  RString text;
  std::vector<int32_t> shortcuts;
  Ref<KBMessageTemplate> sentence;
  std::vector<ArgumentItem> argumentItems;
  int32_t current = -1;
  KBUIKind kind = KBUIKind::Finished;

 private:
  std::vector<KBArgument> ArgumentsFromChoices() const;
  Ref<KBUISentence> Copy(KBUIKind newKind) const;
};

// The menu handed to a player for answering a message.
class KBUINodeInfo final : public RefCount {
 public:
  KBUINodeInfo(Ref<KBTopic> topic, Ref<KBUIRoot> root);
  ~KBUINodeInfo() override;
  Ref<KBTopic> topic;
  Ref<KBUIRoot> root;
};
