/*
 * Reads container text in one forward pass and fills the containers that a loader creates for it.
 * ParseText hands the text to a parser whose Run repeats Step until the text ends or an error
 * stops it. Step peeks at the next token and lets the innermost frame of an explicit stack decide
 * what it means, so nested blocks use no recursion. Each frame with a container owns one reference
 * to it, given back when the frame is popped. Fail reports the reason and returns false, which
 * travels back through the callers to end the loop.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/system/containers/container_text.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/engine_log_outputs.h"

namespace zrn {
namespace {

enum TokenKind : int {
  kTokenEnd = 0,
  kTokenInvalid = 1,
  kTokenNumberKind = 2,
  kTokenSymbolKind = 3,
  kTokenStringKind = 4,
  kTokenIdentifier = 5,
  kTokenHashWord = 6,
  kTokenDollarWord = 7,
  kTokenOpen = 8,
  kTokenClose = 9,
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsIdentifierStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentifierChar(char c) {
  return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}
bool IsSymbol(char c) {
  // strchr also finds the terminator of its string, so '\0' has to be ruled out first.
  return c != '\0' && std::strchr(":;,=()[]<>+*/!&|^~%?@", c) != nullptr;
}

struct Token {
  int kind = kTokenEnd;
  // The token's characters; a string's without its quotes and escapes.
  std::string text;
};

// The tokens of the text in one pass, with the line of each error.
class TokenReader {
 public:
  explicit TokenReader(std::string_view text) : text_(text) {}

  // Tells the kind from the first character alone. It moves past white space and comments but
  // consumes no token, so repeated calls give the same answer.
  int Peek() {
    SkipSpaceAndComments();
    if (position_ >= text_.size()) return kTokenEnd;
    const char c = text_[position_];
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return kTokenNumberKind;
    if (c == '"') return kTokenStringKind;
    if (IsIdentifierStart(c)) return kTokenIdentifier;
    if (c == '#') return kTokenHashWord;
    if (c == '$') return kTokenDollarWord;
    if (c == '{') return kTokenOpen;
    if (c == '}') return kTokenClose;
    if (IsSymbol(c)) return kTokenSymbolKind;
    return kTokenInvalid;
  }

  // Reads the next token; false (nothing consumed) at the end, on an
  // invalid character and on a string without its closing quote.
  bool Read(Token& token) {
    token.kind = Peek();
    token.text.clear();
    // Peek has already skipped the leading space, so this is the token's first character.
    const size_t start = position_;
    switch (token.kind) {
      case kTokenEnd:
      case kTokenInvalid:
        return false;
      // A number ends only at white space, so "1e-5" is one token. "3 }" is two tokens but "3}" is
      // one, which means a closing brace must stand apart from the number before it.
      case kTokenNumberKind:
        while (position_ < text_.size() && !IsSpace(text_[position_])) ++position_;
        break;
      case kTokenStringKind:
        return ReadString(token);
      case kTokenIdentifier:
        while (position_ < text_.size() && IsIdentifierChar(text_[position_])) ++position_;
        break;
      case kTokenHashWord:
      case kTokenDollarWord:
        ++position_;
        while (position_ < text_.size() && IsIdentifierChar(text_[position_])) ++position_;
        // The sign is left out of the text: "$grp" gives "grp", and a lone "$" gives an empty
        // text.
        token.text.assign(text_.substr(start + 1, position_ - start - 1));
        return true;
      default:  // a brace or a symbol: one character
        ++position_;
        break;
    }
    token.text.assign(text_.substr(start, position_ - start));
    return true;
  }

  // The line of the current position, counted from 1.
  int Line() const {
    // Counted from the start on each call, which costs nothing while reading because only Fail
    // asks for it.
    int line = 1;
    for (size_t i = 0; i < position_ && i < text_.size(); ++i)
      if (text_[i] == '\n') ++line;
    return line;
  }
  bool UnclosedString() const { return unclosedString_; }

 private:
  void SkipSpaceAndComments() {
    while (position_ < text_.size()) {
      if (IsSpace(text_[position_])) {
        ++position_;
      } else if (text_[position_] == '/' && position_ + 1 < text_.size() &&
                 text_[position_ + 1] == '/') {
        while (position_ < text_.size() && text_[position_] != '\n') ++position_;
      } else {
        return;
      }
    }
  }

  // Up to the quote that no backslash precedes; a backslash before a quote
  // is dropped, every other one kept.
  bool ReadString(Token& token) {
    // Works on a local index and moves position_ only at the closing quote. An unclosed string
    // therefore leaves the position at its opening quote, and the error names the line where the
    // string began.
    for (size_t at = position_ + 1; at < text_.size(); ++at) {
      const char c = text_[at];
      if (c == '"') {
        // The backslash is already in the text, so it is overwritten by the quote: for "a\"b" the
        // text grows as a, a\, a", a"b.
        if (!token.text.empty() && text_[at - 1] == '\\') {
          token.text.back() = '"';
          continue;
        }
        position_ = at + 1;
        return true;
      }
      token.text.push_back(c);
    }
    unclosedString_ = true;
    token.text.clear();
    return false;
  }

  std::string_view text_;
  size_t position_ = 0;
  bool unclosedString_ = false;
};

enum class FrameKind { kRoot, kObject, kGroup, kArray, kSkipped };

// One level of nesting. The root frame lies at the bottom of the stack and has no container;
// definition and index are set only for array frames.
struct Frame {
  FrameKind kind = FrameKind::kRoot;
  // Set once the block's '{' has been read. A declaration pushes its frame before that brace, so
  // Step has to tell the two states apart.
  bool open = false;
  const ReflectedClass* reflected = nullptr;
  // The reference the loader's creation returned, released with the frame.
  BaseContainer* container = nullptr;
  // Passed to the loader for each item of the group. Popping the frame does not release it.
  BaseContainer* groupBase = nullptr;
  const BaseVariableDef* definition = nullptr;
  int32_t index = -1;
};

// The element kind of an array definition.
int32_t ElementCode(const BaseVariableDef& definition) {
  // An array's code is kPropertyArray plus its element's code, so the subtraction gives back the
  // kind of one element.
  return definition.Type() - kPropertyArray;
}

class ContainerTextParser {
 public:
  ContainerTextParser(ContainerSerializeInputAdapter& loader, std::string_view text,
                      const char* fileName)
      : loader_(loader), tokens_(text), fileName_(fileName != nullptr ? fileName : "") {
    // The root frame stays until the parser goes, so frames_.back() is valid throughout and
    // frames_.size() - 1 is the nesting depth.
    frames_.push_back(Frame{});
  }
  // After an error, blocks are still open here; popping them returns the references their frames
  // hold.
  ~ContainerTextParser() {
    while (frames_.size() > 1) Pop();
  }
  ContainerTextParser(const ContainerTextParser&) = delete;
  ContainerTextParser& operator=(const ContainerTextParser&) = delete;

  bool Run() {
    while (Step()) {
    }
    return !failed_;
  }

 private:
  // One step of the reader; false when it has finished or stopped.
  bool Step() {
    const int kind = tokens_.Peek();
    // A text cut inside a declaration is not read whole.
    if (kind == kTokenEnd) return frames_.size() > 1 ? Fail("unexpected end of the text") : false;
    if (kind == kTokenInvalid) return Fail("a character that starts no token");
    Frame& top = frames_.back();
    // Braces of the innermost block are handled here for all frame kinds but the root, so the
    // handlers below see only what lies inside an open block.
    if (top.kind != FrameKind::kRoot) {
      if (kind == kTokenOpen && !top.open) {
        Skip();
        top.open = true;
        return true;
      }
      if (kind == kTokenClose) {
        if (!top.open) return Fail("'}' before the block's '{'");
        Skip();
        // Ends the life of top, which refers to the popped element, so nothing may use it
        // afterwards.
        Pop();
        return true;
      }
      if (!top.open) return Fail("'{' expected");
    }
    switch (top.kind) {
      case FrameKind::kRoot:
        return Declaration(kind);
      case FrameKind::kGroup:
        return GroupItem(kind);
      case FrameKind::kObject:
        return ObjectBody(kind);
      case FrameKind::kArray:
        // Elements of an Object array are written like top-level objects and are created through
        // the loader; other elements are plain values.
        if (ElementCode(*top.definition) == kPropertyObject) return Declaration(kind);
        return Element(kind);
      case FrameKind::kSkipped:
        // Nested blocks are skipped whole.
        if (kind == kTokenOpen) return Push(Frame{FrameKind::kSkipped});
        return Skip();
    }
    return false;
  }

  // An object or group declaration at the top level or in an Object array.
  bool Declaration(int kind) {
    if (kind == kTokenDollarWord) {
      Token word;
      tokens_.Read(word);
      if (word.text != "grp") return Fail(("unknown word $" + word.text).c_str());
      return Group();
    }
    if (kind != kTokenIdentifier && kind != kTokenStringKind)
      return Fail("a declaration expected");
    Token className;
    Token objectName;
    ReadToken(className);
    const bool named = IsWord(tokens_.Peek());
    if (named && !ReadToken(objectName)) return false;
    ResourceName reference;
    if (!ReadReference(reference)) return false;
    if (failed_) return false;
    // A top-level object gets depth 0. An object in an array of that object gets 2, since the
    // outer object and the array each have a frame.
    const auto depth = static_cast<uint32_t>(frames_.size() - 1);
    BaseContainer* const created = loader_.CreateObject(
        depth, named ? objectName.text.c_str() : nullptr, className.text.c_str(), reference);
    const Frame& enclosing = frames_.back();
    // The object joins the array before its body is read, so an error inside the body leaves it
    // there partly filled.
    if (created != nullptr && enclosing.kind == FrameKind::kArray) {
      PropertyArray* const array =
          enclosing.container->GetArrayRef<kPropertyObject>(enclosing.index);
      if (array != nullptr) {
        auto* const element =
            static_cast<const Item**>(PropertyArrayAppend(*array, enclosing.definition->Type()));
        created->AddRef();
        *element = created;
      }
    }
    // A null object gets a frame too, so that its block is read and dropped instead of being taken
    // for the next declaration.
    return PushObject(created);
  }

  // The frame of an object the loader made; past the depth cap the reader's
  // reference to it is given back at once.
  bool PushObject(BaseContainer* created) {
    Frame frame{FrameKind::kObject};
    frame.container = created;
    frame.reflected = created != nullptr ? created->Class() : nullptr;
    // Push takes over the reference only when it succeeds; for an object frame that fails, the
    // release is left to this method.
    if (!Push(frame)) {
      if (created != nullptr) created->Release();
      return false;
    }
    return true;
  }

  // Creates no container itself. The class and base found here are kept in the frame, and
  // GroupItem passes them on for each item.
  bool Group() {
    if (!IsWord(tokens_.Peek())) return Fail("a group's class name expected");
    Token className;
    ReadToken(className);
    Frame frame{FrameKind::kGroup};
    frame.reflected = loader_.FindClass(className.text.c_str());
    ResourceName base;
    if (!ReadReference(base)) return false;
    if (!base.IsNull()) frame.groupBase = loader_.ResolveBase(base);
    return Push(frame);
  }

  // The token before "{": ":" and a resource reference, or any other token,
  // which is dropped.
  bool ReadReference(ResourceName& reference) {
    const int next = tokens_.Peek();
    // Neither token is consumed: Step opens the block at '{' and reports the end of the text
    // itself.
    if (next == kTokenOpen || next == kTokenEnd) return true;
    if (next == kTokenClose) return Fail("'{' expected");
    Token token;
    if (!ReadToken(token)) return false;
    // A ':' without a word after it is dropped like any other token, and the reference stays as
    // the caller passed it.
    if (token.kind == kTokenSymbolKind && token.text == ":" && IsWord(tokens_.Peek())) {
      Token path;
      if (!ReadToken(path)) return false;
      reference = ResourceName::FromName(path.text.c_str());
    }
    return true;
  }

  // An item is an optional name and a block; its class comes from the group. For an unnamed item
  // the '{' is only seen here, and Step consumes it once the item's frame is on the stack.
  bool GroupItem(int kind) {
    Token name;
    if (kind == kTokenIdentifier) {
      ReadToken(name);
    } else if (kind != kTokenOpen) {
      return Fail("a group item expected");
    }
    const Frame& group = frames_.back();
    BaseContainer* const created = loader_.CreateGroupItem(
        static_cast<uint32_t>(frames_.size() - 1),
        kind == kTokenIdentifier ? name.text.c_str() : nullptr, group.reflected, group.groupBase);
    return PushObject(created);
  }

  bool ObjectBody(int kind) {
    Frame& top = frames_.back();
    // Without a class or a container there is nowhere to store values, so tokens are dropped one
    // by one and inner blocks get skipped frames to keep the braces paired.
    if (top.reflected == nullptr || top.container == nullptr) {
      if (kind == kTokenOpen) return Push(Frame{FrameKind::kSkipped});
      return Skip();
    }
    if (kind == kTokenOpen) return Fail("'{' where a property name is expected");
    if (kind != kTokenIdentifier) return Fail("a property name expected");
    Token name;
    ReadToken(name);
    const int32_t index = top.reflected->FindVariable(name.text);
    const BaseVariableDef* const definition = top.reflected->Variable(index);
    // An undeclared name shows as a null definition and is no error; only its value is skipped.
    if (definition == nullptr) return SkipUndeclaredValue();
    if (IsPropertyArrayCode(definition->Type())) {
      Frame frame{FrameKind::kArray};
      frame.reflected = top.reflected;
      frame.container = top.container;
      frame.definition = definition;
      frame.index = index;
      // The property has its own array from here on, even when empty.
      top.container->OwnValueRef(index);
      // The array frame borrows the object's reference.
      frame.container->AddRef();
      return Push(frame);
    }
    // The property is set from here on, even if the value that follows does not fit and the block
    // keeps its initial contents.
    void* const block = top.container->OwnValueRef(index);
    return ReadValue(*definition, definition->Type(), block);
  }

  // An undeclared property's block, or its value: the first token and any
  // numbers after it (the rest of a vector).
  bool SkipUndeclaredValue() {
    const int next = tokens_.Peek();
    if (next == kTokenOpen) return Push(Frame{FrameKind::kSkipped});
    // The property has no value. The token is left for Step, which closes the block or reports the
    // end.
    if (next == kTokenClose || next == kTokenEnd) return true;
    if (!Skip()) return false;
    while (tokens_.Peek() == kTokenNumberKind) Skip();
    return true;
  }

  bool Element(int kind) {
    const Frame& top = frames_.back();
    const int32_t code = ElementCode(*top.definition);
    // Checked before anything is appended. ReadValue leaves a token it cannot use as a Float or
    // Int unread, so without this test the same token would come back in every step and add
    // another element each time.
    if (!ElementFits(code, kind, *top.definition))
      return Fail(("an element of another kind in the array " + top.definition->Name()).c_str());
    PropertyArray* const array = static_cast<PropertyArray*>(top.container->OwnValueRef(top.index));
    // With nowhere to put the element, its token must still be consumed, or the reader would not
    // move on.
    if (array == nullptr) return Skip();
    void* const element = PropertyArrayAppend(*array, top.definition->Type());
    if (element == nullptr) return Skip();
    // A vector element takes several tokens: a Vector2 array { 1 2 3 4 } becomes the two elements
    // (1, 2) and (3, 4).
    return ReadValue(*top.definition, code, element);
  }

  static bool ElementFits(int32_t code, int kind, const BaseVariableDef& definition) {
    switch (code) {
      case kPropertyFloat:
      case kPropertyInt:
        return kind == kTokenNumberKind ||
               (kind == kTokenIdentifier && !definition.Choices().empty());
      case kPropertyString:
        // Numbers, words and symbols are accepted as text without quotes.
        return kind != kTokenOpen;
      case kPropertyHandle:
        return false;
      default:
        return kind == kTokenNumberKind;
    }
  }

  // Reads a value of the code into the block (null: read and dropped).
  bool ReadValue(const BaseVariableDef& definition, int32_t code, void* block) {
    const int kind = tokens_.Peek();
    Token token;
    switch (code) {
      case kPropertyFloat:
      case kPropertyInt: {
        // The token stays for the caller. In an object body, a string after an Int property is
        // then refused because a property name is expected there.
        if (kind != kTokenNumberKind && kind != kTokenIdentifier) return true;  // not consumed
        ReadToken(token);
        if (block == nullptr) return true;
        int32_t choice = 0;
        if (kind == kTokenIdentifier) {
          // An unknown choice name is consumed but changes nothing.
          if (!definition.FindChoice(token.text, choice)) return true;  // unchanged
          if (code == kPropertyFloat)
            *static_cast<float*>(block) = static_cast<float>(choice);
          else
            *static_cast<int32_t*>(block) = choice;
        } else if (code == kPropertyFloat) {
          *static_cast<float*>(block) = static_cast<float>(std::atof(token.text.c_str()));
        } else {
          *static_cast<int32_t*>(block) = PropertyIntFromText(token.text.c_str());
        }
        return true;
      }
      case kPropertyBool:
        if (kind == kTokenOpen || kind == kTokenClose) return true;
        if (!ReadToken(token)) return false;
        // A Bool that is not a number keeps its value.
        if (kind == kTokenNumberKind && block != nullptr)
          *static_cast<uint8_t*>(block) = PropertyIntFromText(token.text.c_str()) != 0 ? 1 : 0;
        return true;
      case kPropertyVector2:
        return ReadNumbers(block, 2);
      case kPropertyVector3:
        return ReadNumbers(block, 3);
      case kPropertyVector4:
      case kPropertyColor:
        return ReadNumbers(block, 4);
      case kPropertyMatrix34:
      case kPropertyMatrix44:
        return ReadNumbers(block, 12);
      case kPropertyString:
        if (kind == kTokenOpen || kind == kTokenClose) return true;
        if (!ReadToken(token)) return false;
        if (block != nullptr &&
            !static_cast<ShortString*>(block)->Assign(token.text.c_str(),
                                                       static_cast<int>(token.text.size())))
          return Fail("a text longer than 65535 characters");
        return true;
      case kPropertyResourceName:
        if (kind == kTokenOpen || kind == kTokenClose) return true;
        if (!ReadToken(token)) return false;
        // An empty text leaves the present name in place.
        if (block != nullptr && !token.text.empty()) {
          auto& name = *static_cast<const ResourceNameRef**>(block);
          // Taken before the old reference is released, so reading the name already held cannot
          // free it in between.
          const ResourceNameRef* const replaced = ResourceNameRef::FromName(token.text.c_str());
          if (name != nullptr) name->Release();
          name = replaced;
        }
        return true;
      default:  // objects and codes without a text form read nothing
        return true;
    }
  }

  bool ReadNumbers(void* block, uint32_t count) {
    auto* const floats = static_cast<float*>(block);
    Token token;
    // Stops at the first token that is not a number, and the remaining components keep their
    // contents: "0.5 0.25" for a Vector3 sets the first two. Without a block the numbers are still
    // consumed.
    for (uint32_t i = 0; i < count && tokens_.Peek() == kTokenNumberKind; ++i) {
      ReadToken(token);
      if (floats != nullptr) floats[i] = static_cast<float>(std::atof(token.text.c_str()));
    }
    return true;
  }

  static bool IsWord(int kind) { return kind == kTokenIdentifier || kind == kTokenStringKind; }

  bool ReadToken(Token& token) {
    if (tokens_.Read(token)) return true;
    if (tokens_.UnclosedString()) return Fail("a string without its closing quote");
    return Fail("unexpected end of the text");
  }
  bool Skip() {
    Token dropped;
    return ReadToken(dropped);
  }

  // Adding a frame can move the whole vector, so references from frames_.back() are dead after a
  // successful push; callers return at once.
  bool Push(const Frame& frame) {
    // The limit of 32 counts the root frame, which leaves 31 for nested blocks.
    if (frames_.size() >= kMaxContainerTextFrames) {
      // ObjectBody adds a reference for an array frame just before pushing it, so it is given back
      // here. Other frames with a container are released by PushObject.
      if (frame.kind == FrameKind::kArray && frame.container != nullptr)
        frame.container->Release();
      return Fail("blocks nested deeper than 31");
    }
    frames_.push_back(frame);
    return true;
  }
  void Pop() {
    // Gives back only the frame's own reference; the container lives on if an array or the loader
    // holds another.
    if (frames_.back().container != nullptr) frames_.back().container->Release();
    frames_.pop_back();
  }

  // Returns false so that callers can report and stop in one statement. The line is that of the
  // reader's current position, which may lie after the token at fault.
  bool Fail(const char* reason) {
    failed_ = true;
    const int line = tokens_.Line();
    if (CParseErrorHandler* const handler = loader_.ErrorHandler()) {
      handler->OnError(CParseErrorHandler::kError, fileName_, line, reason);
    } else {
      EngineLog(kLogError, kLogChannelEngine, "%s(%d): error: %s", fileName_, line, reason);
    }
    return false;
  }

  ContainerSerializeInputAdapter& loader_;
  TokenReader tokens_;
  const char* fileName_;
  std::vector<Frame> frames_;
  bool failed_ = false;
};

}  // namespace

ContainerSerializeAdapter::~ContainerSerializeAdapter() {
  for (uint32_t& state : entryStates_)
    if (state == 1) state = 2;
}

BaseContainer* ContainerSerializeInputAdapter::CreateObject(uint32_t depth, const char* name,
                                                            const char* className,
                                                            const ResourceName& reference) {
  if (!create_) {
    FatalError("The container loader has no creation callback");
    // If FatalError comes back, null makes the reader skip the object's body.
    return nullptr;
  }
  return create_(depth, name, className, reference);
}

bool BaseContainer::ParseText(ContainerSerializeInputAdapter& loader, std::string_view text,
                              const char* fileName) {
  // The parser lives only for this call, so the text and the file name need to stay valid no
  // longer than that. On false, the containers already built are not undone.
  ContainerTextParser parser(loader, text, fileName);
  return parser.Run();
}

bool BaseContainer::ParseText(ContainerSerializeInputAdapter& loader, CInputStream& stream,
                              const char* fileName) {
  const uint64_t size = stream.Remaining();
  const char* const name = fileName != nullptr ? fileName : "";
  // Tested before the buffer is allocated, so an oversized file costs no memory. Exactly 64 MiB,
  // 67108864 bytes, is still accepted.
  if (size > kMaxContainerTextBytes) {
    const char* const reason = "the file is larger than 64 MiB";
    if (CParseErrorHandler* const handler = loader.ErrorHandler())
      handler->OnError(CParseErrorHandler::kError, name, 0, reason);
    else
      EngineLog(kLogError, kLogChannelEngine, "%s(%d): error: %s", name, 0, reason);
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  // Cut to what was really read, so a short read leaves no zero bytes at the end to be taken for
  // invalid characters.
  text.resize(stream.Read(text.data(), size));
  return ParseText(loader, std::string_view(text), fileName);
}

}  // namespace zrn
