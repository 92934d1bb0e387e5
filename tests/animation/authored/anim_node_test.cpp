// The node base and the field holders: reading, linking and writing the
// fields of authored graph nodes, the collected error lines, renaming and
// what entering a node does to the evaluation context.

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

#include "animation/anim_core.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_field_holders.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "animation/animation_log.h"
#include "tests/animation/animation_test_log.h"
#include "tests/animation/authored/authored_test_nodes.h"

namespace zrn {
namespace authored_node_test {

using authored_test::TestNode;

// An unnamed group with idle and walk, and a group named move with run. The second group is there
// for names with a group in front: move.run has the id 1 << 24 in the tests below.
constexpr const char* kTemplate =
    "$animsettemplate {\n #ngrouptypes 2\n"
    " $groupType {\n  #ngroupnames 0\n  #nanims 2\n  $anims {\n   idle\n   walk\n  }\n }\n"
    " $groupType move {\n  #ngroupnames 0\n  #nanims 1\n  $anims {\n   run\n  }\n }\n}\n";
// Holds walkcycle and no other line, so hopcycle serves as the name that cannot be found.
constexpr const char* kSyncTable = "$synctable {\n $syncline walkcycle {\n  left 0.0\n  right 0.5\n }\n}\n";

// The members are public because the lambdas in the case tables reach them through a reference to
// this class, which protected access would not allow.
class AuthoredNodeTest : public ::testing::Test {
 public:
  AuthoredNodeTest() {
    authored_test::RegisterTestNodes();
    EXPECT_TRUE(template_.Load(kTemplate));
    EXPECT_TRUE(syncTable_.Load(kSyncTable));
  }

  // Runs the read on a load info over the text; the errors it collected.
  std::string Read(const char* text, const std::function<bool(SAnimLoadInfo&)>& read, bool& result) {
    SAnimLoadInfo info(std::string_view(text), IAnimAllocatorGlobal::Instance(), 5);
    result = read(info);
    std::string errors = info.Errors();
    // The errors are taken out and cleared before the info goes out of scope. A root info logs
    // what it still holds when it ends, and the expected errors would then turn up in log_.
    info.Errors().clear();
    return errors;
  }

  animation_test::LogLines log_;
  // Made before the template, the table and the graph and destroyed after them, since members are
  // built in order of declaration and destroyed in reverse.
  AnimCore core_{nullptr, 0};
  IAnimSetTemplate template_{IAnimAllocatorGlobal::Instance()};
  IAnimSyncTable syncTable_{IAnimAllocatorGlobal::Instance()};
  IAnimGraph graph_{IAnimAllocatorGlobal::Instance()};
};

// In the cases that expect true, read also compares the loaded values, so true means both that the
// load worked and that the values fit. In the cases that expect false it returns the bare result
// of the load.
struct ReadCase {
  const char* what;
  const char* text;
  std::function<bool(SAnimLoadInfo&, AuthoredNodeTest&)> read;
  bool result;
  const char* error;  // a part of the collected text; "" for none
};

TEST_F(AuthoredNodeTest, FieldsReadAsWrittenAndSayWhatIsMissing) {
  IAnimSetTemplate* const animSet = &template_;
  IAnimSyncTable* const sync = &syncTable_;
  const ReadCase cases[] = {
      {"an empty name line", "\"\"\n\"tag\"\n\"1.0\"\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // An empty name is accepted and gives the id -1, while the tag on the next line keeps its
         // text.
         TestNode node(IAnimAllocatorGlobal::Instance(), nullptr);
         return node.Load(info) && node.Name() == -1 && std::string(AnimNameOrEmpty(node.Tag())) == "tag";
       },
       true, ""},
      {"a name given as a key line", "#Idle\n\"\"\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // The line #Idle is a key and not a plain text, so it does not count as a name and the
         // load stops there.
         TestNode node(IAnimAllocatorGlobal::Instance(), nullptr);
         return node.Load(info);
       },
       false, ""},
      {"EditorPos with two items", "#EditorPos 1.5\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // The key is one item and 1.5 the other; the y value is missing.
         TestNode node(IAnimAllocatorGlobal::Instance(), nullptr);
         return node.GetEditorAcc()->LoadEditorData(info);
       },
       false, ""},
      {"EditorPos with any key and three items", "#Pos 1.5 -2\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         TestNode node(IAnimAllocatorGlobal::Instance(), nullptr);
         // The key is #Pos here and the line still loads, so the number of items matters and not
         // the word in front of them.
         AnimNodeEditorAcc& accessor = *node.GetEditorAcc();
         return accessor.LoadEditorData(info) && accessor.x == 1.5f && accessor.y == -2.0f;
       },
       true, ""},
      {"s2 as a blend function", "s2\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // Small letters are accepted. The value starts as kLin, so a read that left it alone
         // would not pass.
         AnimBlendFunction value = AnimBlendFunction::kLin;
         return ReadBlendFunction(info, value) && value == AnimBlendFunction::kS2;
       },
       true, ""},
      {"Linear as a blend function leaves S", "Linear\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // A failed read does not keep the old value: kLin is replaced by kS although the function
         // returns false.
         AnimBlendFunction value = AnimBlendFunction::kLin;
         const bool read = ReadBlendFunction(info, value);
         EXPECT_EQ(value, AnimBlendFunction::kS);
         return read;
       },
       false, ":unknown blend function type: Linear\n"},
      {"a number as a loop type", "3\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         AnimLoopType value = AnimLoopType::kLoop;
         return ReadLoopType(info, value);
       },
       false, "parse error - expecting loop type \n"},
      {"a time storage in other letters", "\"NormTime\"\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // Quotes and capital letters make no difference to the match.
         AnimTimeStorage value = AnimTimeStorage::kNoTime;
         return ReadTimeStorage(info, value) && value == AnimTimeStorage::kNormTime;
       },
       true, ""},
      {"an unknown time storage leaves notime", "later\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // The value starts as kRealTime, which shows that an unknown word resets it to kNoTime.
         AnimTimeStorage value = AnimTimeStorage::kRealTime;
         const bool read = ReadTimeStorage(info, value);
         EXPECT_EQ(value, AnimTimeStorage::kNoTime);
         return read;
       },
       false, "unknown time storage type type: later\n"},
      {"an expression that is a block", "$Blend {\n}\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         AnimExprHolder holder(AnimExprType::kFloat);
         return holder.Load(info);
       },
       false, "need expression string \n"},
      {"a variable without its flag", "speed\nfast\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // The second line has to be an integer, and the word fast is not one.
         AnimVarRef reference;
         return reference.Load(info);
       },
       false, "need flag integer \n"},
      {"a variable and its flag's low byte", "speed\n258\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // Only the low byte of the flag is kept: 258 is 256 + 2, so the flag becomes 2.
         AnimVarRef reference;
         return reference.Load(info) && reference.flag == 2 &&
                std::string(AnimNameOrEmpty(reference.nameId)) == "speed";
       },
       true, ""},
      {"a node link that is a number", "12\n",
       [](SAnimLoadInfo& info, AuthoredNodeTest&) {
         AnimNodeLink link;
         return link.Load(info);
       },
       false, "need node name \n"},
      {"a sync line that is a number", "1\n",
       [sync](SAnimLoadInfo& info, AuthoredNodeTest&) {
         AnimSyncLineRef reference;
         return reference.Load(info, sync);
       },
       false, "parse error - expecting sync line name \n"},
      {"a sync line the table lacks still loads", "hopcycle\n",
       [sync](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // A name missing from the table is no error at this stage. The line stays at -1 and
         // nothing is collected; Resolve is the step that fails, as the linking test shows.
         AnimSyncLineRef reference;
         return reference.Load(info, sync) && reference.line == -1;
       },
       true, ""},
      {"a source the template lacks still loads", "ghost\n",
       [animSet](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // An unknown source loads as well, but unlike an unknown sync line it leaves an error
         // text at once. Its id is -1.
         AnimSourceRef reference(&IAnimAllocatorGlobal::Instance());
         return reference.Load(info, animSet) && reference.Id() == -1;
       },
       true, "invalid source id ghost\n"},
      {"a source in a named group", "move.run\n",
       [animSet](SAnimLoadInfo& info, AuthoredNodeTest&) {
         // The group move has index 1 and run is its first animation, index 0, which gives 1 <<
         // 24, or 16777216.
         AnimSourceRef reference(&IAnimAllocatorGlobal::Instance());
         return reference.Load(info, animSet) && reference.Id() == (1 << 24);
       },
       true, ""},
  };
  for (const ReadCase& each : cases) {
    SCOPED_TRACE(each.what);
    bool result = false;
    const std::string errors =
        Read(each.text, [&](SAnimLoadInfo& info) { return each.read(info, *this); }, result);
    EXPECT_EQ(result, each.result);
    // An empty error demands that nothing was collected at all, so a case that loads but complains
    // has to name its text.
    if (each.error[0] == '\0') {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(each.error), std::string::npos) << errors;
    }
  }
}

// There is no field for the result because each of these links has to fail.
struct LinkCase {
  const char* what;
  std::function<bool(SAnimPostLoadInfo&, AuthoredNodeTest&)> link;
  const char* error;
};

TEST_F(AuthoredNodeTest, LinkingFailsWithTheNodesNameAndTheReason) {
  // Values are stored as 32-bit integers, so a float goes in as its bit pattern. Zero has the same
  // bits in both forms and needs no cast.
  graph_.GetControls().variables.push_back(
      {AnimInternName("speed"), AnimValueKind::kFloat, {0, 0, std::bit_cast<int32_t>(10.0f)}, -1});
  graph_.SetSyncTable(&syncTable_);
  TestNode* const idle = static_cast<TestNode*>(CreateAnimNodeIn<TestNode>(IAnimAllocatorGlobal::Instance(), &graph_));
  idle->SetNameText("Idle");
  graph_.AddNode(idle);
  const LinkCase cases[] = {
      {"an int expression that is a float",
       [](SAnimPostLoadInfo& info, AuthoredNodeTest& test) {
         // The variable speed is a float, so speed * 2 is one too and does not fit a holder for
         // int. No node is set in the info, and the message then begins with Unknown.
         AnimExprHolder holder(AnimExprType::kInt);
         holder.SetText("speed * 2", nullptr);
         return holder.Compile(info, test.graph_.GetControls());
       },
       "Unknown:result incorect : \n"},
      {"an expression naming nothing",
       [](SAnimPostLoadInfo& info, AuthoredNodeTest& test) {
         // With nullptr for the node, SetText stores the text without linking anything, which
         // leaves Compile as the step under test.
         AnimExprHolder holder(AnimExprType::kFloat);
         holder.SetText("sped * 2", nullptr);
         return holder.Compile(info, test.graph_.GetControls());
       },
       "Unknown:expression error: Identifier 'sped' not found\n"},
      {"a sync line without a sync table",
       [](SAnimPostLoadInfo& info, AuthoredNodeTest&) {
         // The name is set directly, without Load, so that Resolve meets a named line and no table
         // to look it up in.
         AnimSyncLineRef reference;
         reference.nameId = AnimInternName("walkcycle");
         return reference.Resolve(info, nullptr);
       },
       "no syntable"},
      {"a sync line the table lacks",
       [](SAnimPostLoadInfo& info, AuthoredNodeTest& test) {
         AnimSyncLineRef reference;
         reference.nameId = AnimInternName("hopcycle");
         return reference.Resolve(info, &test.syncTable_);
       },
       "sync line \"hopcycle\" not found"},
      {"a source the template lacks",
       [](SAnimPostLoadInfo& info, AuthoredNodeTest& test) {
         AnimSourceRef reference(&IAnimAllocatorGlobal::Instance());
         // The holder gets its name by loading it, which already leaves an error in this second
         // info. That error is cleared before the info ends, so it is not logged, and the text
         // compared below comes from Resolve.
         SAnimLoadInfo load(std::string_view("ghost\n"), IAnimAllocatorGlobal::Instance(), 5);
         reference.Load(load, &test.template_);
         load.Errors().clear();
         return reference.Resolve(info, &test.template_);
       },
       "Invalid animation source"},
      {"a link without a name",
       [](SAnimPostLoadInfo& info, AuthoredNodeTest& test) {
         // A new link has no name yet, which is reported apart from a name that leads to no node.
         AnimNodeLink link;
         return link.Resolve(info, test.graph_);
       },
       "node link not specified \n"},
      {"a link to a node the graph lacks, named by the linking node",
       [idle](SAnimPostLoadInfo& info, AuthoredNodeTest& test) {
         // With a node in the info the message begins with that node's name, so Idle takes the
         // place of Unknown. Run is the target that was not found.
         info.node = idle;
         AnimNodeLink link;
         link.nameId = AnimInternName("Run");
         return link.Resolve(info, test.graph_);
       },
       "Idle:invalid node nameRun\n"},
  };
  for (const LinkCase& each : cases) {
    SCOPED_TRACE(each.what);
    // A new info for each case keeps the node set by the last one, and the errors, from reaching
    // another case.
    SAnimPostLoadInfo info;
    EXPECT_FALSE(each.link(info, *this));
    EXPECT_NE(info.Errors().find(each.error), std::string::npos) << info.Errors();
    info.Errors().clear();
  }
  // The other half of the test: the same kinds of reference resolve once their names exist. The
  // link ends up pointing at the node itself, and speed is the first variable, so its index is 0.
  AnimNodeLink link;
  link.nameId = AnimInternName("Idle");
  SAnimPostLoadInfo info;
  EXPECT_TRUE(link.Resolve(info, graph_));
  EXPECT_EQ(link.target, idle);
  AnimVarRef variable;
  variable.nameId = AnimInternName("speed");
  EXPECT_TRUE(variable.Resolve(info, graph_.GetControls()));
  EXPECT_EQ(variable.variable, 0);
}

// Passing the node to SetText makes the new text link at once. The test goes from a valid text to
// a broken one and back, because the valid flag has to follow in both directions.
TEST_F(AuthoredNodeTest, ANewExpressionTextRelinksItsNode) {
  // Has to be in place before the first SetText, which looks up speed while it links.
  graph_.GetControls().variables.push_back(
      {AnimInternName("speed"), AnimValueKind::kFloat, {0, 0, std::bit_cast<int32_t>(10.0f)}, -1});
  TestNode* const node = static_cast<TestNode*>(CreateAnimNodeIn<TestNode>(IAnimAllocatorGlobal::Instance(), &graph_));
  node->SetNameText("Walk");
  graph_.AddNode(node);

  node->weight.SetText("speed * 0.5", node);
  EXPECT_TRUE(node->Valid());
  EXPECT_EQ(log_.Find("expression error"), nullptr);

  node->weight.SetText("sped * 0.5", node);
  EXPECT_FALSE(node->Valid()) << "the node links again with the new text";
  const animation_test::LoggedLine* const error = log_.Find("Identifier 'sped' not found");
  ASSERT_NE(error, nullptr) << "the link's errors are flushed to the log";
  // The logged line has to carry the node's name, or a maintainer of a graph could not tell which
  // expression is meant.
  EXPECT_NE(error->text.find("Walk"), std::string::npos) << error->text;

  node->weight.SetText("speed * 0.25", node);
  EXPECT_TRUE(node->Valid()) << "a mended text makes the node valid again";
  EXPECT_EQ(node->weight.Text(), "speed * 0.25");
}

// The pieces are written into one text by the same writer and compared as a whole, so spaces,
// quotes and the order of the calls all count.
TEST_F(AuthoredNodeTest, SavedFieldsQuoteTheirTexts) {
  std::string text;
  AnimTextWriter writer(text);
  SAnimSaveInfo info(writer);
  // This node has neither name nor tag, which are written as two empty quoted texts and not left
  // out. A reader that takes fields by position depends on that.
  TestNode node(IAnimAllocatorGlobal::Instance(), nullptr);
  node.weight.SetText("IsEvent(\"step\")", nullptr);
  node.Save(info);
  AnimExprHolder empty(AnimExprType::kFloat);
  empty.SetText("", nullptr);
  empty.Save(info);
  AnimSourceRef source(&IAnimAllocatorGlobal::Instance());
  // Set by id, but saved by name: 1 << 24 is looked up in the template and written as move.run.
  // The holder keeps that name as well.
  source.Set(1 << 24, &template_);
  source.Save(info, &template_);
  WriteBlendFunction(info, AnimBlendFunction::kSEnd);
  // Each value has a space in front, and the line break follows the name and the tag. The quotes
  // around step are escaped, so the expression remains one quoted text.
  EXPECT_EQ(text, " \"\" \"\"\n \"IsEvent(\\\"step\\\")\" \"\" \"move.run\" \"SEnd\"");
  EXPECT_EQ(source.KeptName(), "move.run");
  AnimEvalContext context;
  EXPECT_EQ(empty.Evaluate(context), 0) << "a holder without text has no code";

  // Feeds the escaped form back in. Loading has to remove the backslashes, or each round of saving
  // and loading would add to the text.
  SAnimLoadInfo load(std::string_view("\"IsEvent(\\\"step\\\")\"\n"), IAnimAllocatorGlobal::Instance(), 5);
  AnimExprHolder read(AnimExprType::kBool);
  ASSERT_TRUE(read.Load(load));
  EXPECT_EQ(read.Text(), "IsEvent(\"step\")") << "what was saved reads back";
}

// A new holder already has a text that fits its type. The loop checks that the int, float and bool
// defaults compile, with no variables in the graph; the string default is compared as text alone.
TEST_F(AuthoredNodeTest, DefaultExpressionTextsFollowTheResultType) {
  EXPECT_EQ(AnimExprHolder(AnimExprType::kInt).Text(), "0");
  EXPECT_EQ(AnimExprHolder(AnimExprType::kFloat).Text(), "0.0");
  EXPECT_EQ(AnimExprHolder(AnimExprType::kBool).Text(), "false");
  EXPECT_EQ(AnimExprHolder(AnimExprType::kString).Text(), "\"string\"");
  SAnimPostLoadInfo info;
  for (const AnimExprType type : {AnimExprType::kInt, AnimExprType::kFloat, AnimExprType::kBool}) {
    AnimExprHolder holder(type);
    EXPECT_TRUE(holder.Compile(info, graph_.GetControls())) << holder.Text();
  }
}

TEST_F(AuthoredNodeTest, RenamingKeepsNamesUniqueAndRefusesNothing) {
  // Idle becomes node 0 and Walk node 1, the one renamed below.
  for (const char* name : {"Idle", "Walk"}) {
    AnimNode* const node = CreateAnimNodeIn<TestNode>(IAnimAllocatorGlobal::Instance(), &graph_);
    node->SetNameText(name);
    graph_.AddNode(node);
  }
  AnimNode& walk = *graph_.GetNode(1);
  const AnimPropertyDesc name = walk.GetEditorAcc()->GetProperty(0);
  ASSERT_STREQ(name.name, "Name");
  AnimPropertyValue value;
  value.text = "Idle";
  // Renames through the property of the editor accessor, which has to keep names unique just as
  // Rename does. Idle is taken, so a number starting at 0 is added and Walk becomes Idle0.
  name.setter(walk, value);
  EXPECT_STREQ(walk.NameText(), "Idle0");
  AnimNode* const third = CreateAnimNodeIn<TestNode>(IAnimAllocatorGlobal::Instance(), &graph_);
  graph_.AddNode(third);
  // Both Idle and Idle0 are taken by now, so the next free number is 1.
  third->Rename("Idle");
  EXPECT_STREQ(third->NameText(), "Idle1");
  // An empty name is refused with an error in the log, and the node keeps the name it had.
  walk.Rename("");
  EXPECT_STREQ(walk.NameText(), "Idle0");
  const animation_test::LoggedLine* const line = log_.Find("Cannot set node name to NOTHING");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->level, kAnimLogError);
  EXPECT_EQ(line->channel, kAnimLogChannel);
  EXPECT_EQ(walk.GetEditorAcc()->GetPropertyCount(), 2u);
  // With two properties, index 2 is one past the end. The answer is a description of kind none, so
  // a caller can ask without checking the count first.
  EXPECT_EQ(walk.GetEditorAcc()->GetProperty(2).kind, kAnimPropertyNone);
}

// The nested scopes matter here, because the lines are logged when the root info ends. The child
// has to end first, and the log is read after both are gone.
TEST_F(AuthoredNodeTest, ARootInfoLogsEachLineOnceAndAChildNever) {
  {
    SAnimLoadInfo root(std::string_view("x"), IAnimAllocatorGlobal::Instance(), 5);
    root.sourceName = "main.agr";
    CBufferInputStream bytes("y", 1);
    {
      SAnimLoadInfo child(bytes, root);
      child.sourceName = "sub.agr";
      AddError(child, " cannot create node", "Blend", "\n");
      // This message has no line break of its own and still has to come out as a separate line.
      AddError(child, "no syntable");
    }
    EXPECT_EQ(log_.Lines().size(), 0u) << "a child logs nothing";
    AddError(root, "Cannot open file:", "x.agr", "\n");
    // Added without AddError, so it gets no source name in front, and it has no line break. The
    // root has to log this unfinished last line too.
    root.Errors() += "a last part";
  }
  std::vector<std::string> texts;
  for (const animation_test::LoggedLine& line : log_.Lines()) {
    EXPECT_EQ(line.level, kAnimLogError);
    EXPECT_EQ(line.channel, kAnimLogChannel);
    texts.push_back(line.text);
  }
  // The child's errors come first, under its own source name, because they were added before the
  // root's. The source name, a colon and the parts are joined without spaces, hence nodeBlend.
  const std::vector<std::string> expected = {"sub.agr: cannot create nodeBlend", "sub.agr:no syntable",
                                             "main.agr:Cannot open file:x.agr", "a last part"};
  EXPECT_EQ(texts, expected);
}

TEST_F(AuthoredNodeTest, EnteringANodeCollectsItsTagOnceAndResetsTheTimes) {
  TestNode node(IAnimAllocatorGlobal::Instance(), nullptr);
  node.SetTag(AnimInternName("upper"));
  AnimEvalContext context;
  // Both times start at ordinary values, so the comparison below can tell that entering the node
  // has replaced them.
  context.remainingTime = 1.0f;
  context.syncAdvance = 0.5f;
  node.Evaluate(context);
  // The second pass finds the tag already in the list and does not add it again.
  node.Evaluate(context);
  EXPECT_EQ(context.tagCount, 1u);
  EXPECT_EQ(context.tags[0], node.Tag());
  EXPECT_EQ(context.remainingTime, kAnimLargestFloat);
  EXPECT_EQ(context.syncAdvance, -kAnimLargestFloat);
  context.active = false;
  // The list is emptied first. With the tag still in it, the check for duplicates would hide
  // whether an inactive pass collects.
  context.tagCount = 0;
  node.Evaluate(context);
  EXPECT_EQ(context.tagCount, 0u) << "an inactive pass collects no tags";
  context.active = true;
  context.tagCount = kAnimContextTagCapacity;
  // The list is filled with another tag, so upper is not a duplicate and really needs a free
  // place. It finds none, the count stays at the capacity, and the dropped tag is counted.
  context.tags.fill(AnimInternName("lower"));
  node.Evaluate(context);
  EXPECT_EQ(context.tagCount, kAnimContextTagCapacity);
  EXPECT_EQ(context.droppedTags, 1u) << "a full list keeps its tags";
}

}  // namespace authored_node_test
}  // namespace zrn
