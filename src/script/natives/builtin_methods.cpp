/*
 * Implements the built-in script methods of the root class and of int, float, typename and string,
 * and binds them to a context. Handlers share one signature: class methods get their object as the
 * receiver, while value types find theirs in argument 0, as a pointer to storage that in-place
 * string methods write back through. Two constant tables pair type and method names with handlers;
 * the registration functions and the lookup all read them. Results go out through the result
 * variable, with strings copied so that they never point into an argument.
 */
#include "src/script/natives/builtin_methods.h"

#include <string.h>  // strnlen

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "src/script/classes/native_arguments.h"
#include "src/script/natives/core_natives.h"
#include "src/script/natives/string_tokenizers.h"
#include "src/script/vm/native_declarations.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/value_printer.h"

namespace zrn::builtin_methods {
namespace {

ScriptContext* Context() {
  return ScriptContext::Current();
}

template <typename T>
T Arg(void** arguments, int n) {
  // Copying the bytes avoids alignment and aliasing demands on the argument slot. The slot pointer
  // itself must not be null and must hold at least the size of T.
  T value{};
  std::memcpy(&value, arguments[n], sizeof value);
  return value;
}

const char* TextArg(void** arguments, int n) {
  const char* text = Arg<const char*>(arguments, n);
  // A null script string reads as empty, so the handlers that use this need no null test of their
  // own.
  return text != nullptr ? text : "";
}

// The result becomes a script string of its own holding text.
void ResultText(Variable* result, std::string_view text) {
  ScriptContext* context = Context();
  if (result == nullptr || context == nullptr) return;
  // The copy supplies the terminating zero that c_str() needs: a view cut from the middle of a
  // text, as Substring passes, has none at its end.
  const std::string owned(text);
  context->AssignString(owned.c_str(), &result->value.text, true);
}

void ReportNull(Variable* result) {
  if (ScriptContext* context = Context()) context->VMError("NULL pointer to instance");
  (void)result;
}

// Whether the receiver's declaration forbids changing it.
bool ReceiverIsConstant() {
  // Argument type 0 is the receiver's declaration. Without a context or a declaration the receiver
  // counts as changeable.
  ScriptContext* context = Context();
  const Variable* declared = context != nullptr ? context->GetNativeArgType(0) : nullptr;
  return declared != nullptr && (declared->flags & (kVarConst | kVarProtected)) != 0;
}

// Gives the receiver its own copy when its text is pooled, so changing it in
// place leaves every other user of the pooled text alone; its writable text.
char* OwnReceiver(const char** receiver) {
  ScriptContext* context = Context();
  // Null tells the caller there is nothing to change: no context, or a null or empty text.
  if (context == nullptr || *receiver == nullptr || **receiver == '\0') return nullptr;
  if (!context->IsHeapText(*receiver)) {
    const char* shared = *receiver;
    *receiver = context->EmptyString();
    // The receiver was pointed at the empty string first, so this assignment replaces that and not
    // the pooled text it copies from.
    context->AssignString(shared, receiver, true);
  }
  // The caller is about to write into the text and may shorten it. A length kept from before would
  // then mislead HasLength and StringLength.
  ScriptContext::ForgetHeapTextLength(*receiver);
  return const_cast<char*>(*receiver);
}

// Whether text holds at least needed bytes: from its stored length when it
// has one, else measured only that far.
bool HasLength(const char* text, size_t needed) {
  ScriptContext* const context = Context();
  const size_t stored =
      context != nullptr ? context->StoredTextLength(text) : std::string_view::npos;
  if (stored != std::string_view::npos) return stored >= needed;
  // strnlen stops after needed bytes, so asking whether a huge text has 10 bytes reads no more
  // than 10.
  return ::strnlen(text, needed) >= needed;
}

// --- Class ------------------------------------------------------------------

void ClassIsInherited(Instance* receiver, void** arguments, Variable* result) {
  if (receiver == nullptr) {
    ReportNull(result);
    // Raising the VM error does not end the handler, so the result still gets a defined value.
    SetResultInt(result, 0);
    return;
  }
  const auto* type = Arg<const VarType*>(arguments, 0);
  // The kind is tested before the cast: a typename can also hold a type such as int, which is not
  // a Class.
  const bool inherited = type != nullptr && type->Kind() == kKindClass &&
                         receiver->GetClass() != nullptr &&
                         receiver->GetClass()->IsInherited(static_cast<const Class*>(type));
  SetResultInt(result, inherited ? 1 : 0);
}

void ClassName(Instance* receiver, void**, Variable* result) {
  if (receiver == nullptr || receiver->GetClass() == nullptr) {
    ReportNull(result);
    ResultText(result, "");
    return;
  }
  ResultText(result, receiver->GetClass()->Name());
}

void ClassType(Instance* receiver, void**, Variable* result) {
  if (receiver == nullptr) ReportNull(result);
  // Null receivers report an error and give a null typename.
  if (result != nullptr) result->value.p = receiver != nullptr ? receiver->GetClass() : nullptr;
}

void ClassToString(Instance* receiver, void**, Variable* result) {
  ScriptContext* context = Context();
  if (context == nullptr) return;
  Variable printed;
  // The declared type of the receiver decides how it is printed; the object's own class and then
  // the root class stand in when no declaration is known. This keeps a null receiver printable.
  if (const Variable* declared = context->GetNativeArgType(0)) {
    printed.type = declared->type;
  } else if (receiver != nullptr && receiver->GetClass() != nullptr) {
    printed.type = receiver->GetClass()->TypeWord();
  } else {
    printed.type = context->RootClass()->TypeWord();
  }
  printed.module = context;
  printed.value.p = receiver;
  // The printed value has to fit this buffer, whose size is passed on to the printer.
  char text[1024];
  ValueToText(*context, printed, text, sizeof text, false, false);
  ResultText(result, text);
}

// --- int, float, typename ---------------------------------------------------

void IntAsciiToString(Instance*, void** arguments, Variable* result) {
  // Only the low eight bits count: 321 is 256 + 65 and gives "A". A zero byte gives an empty
  // string, because a script string ends at its first zero.
  const char c = static_cast<char>(Arg<int32_t>(arguments, 0));
  ResultText(result, std::string_view(&c, c == '\0' ? 0 : 1));
}

// The text "%d" gives, without the formatter's parsing of its pattern.
void IntToString(Instance*, void** arguments, Variable* result) {
  // The longest value, "-2147483648", has 11 characters, so the conversion cannot run out of room
  // and its error code is not checked. to_chars writes no terminator; the length comes from the
  // end pointer.
  char text[16];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, Arg<int32_t>(arguments, 0));
  ResultText(result, std::string_view(text, static_cast<size_t>(written.ptr - text)));
}

void FloatToString(Instance*, void** arguments, Variable* result) {
  char text[32];
  // "%g" keeps six significant digits: 0.1 gives "0.1", but 1234567 gives "1.23457e+06", so large
  // values do not convert back exactly.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(Arg<float>(arguments, 0)));
  ResultText(result, text);
}

// Silent on null: a typename receiver is a value, not an instance.
void TypenameIsInherited(Instance*, void** arguments, Variable* result) {
  const auto* type = Arg<const VarType*>(arguments, 0);
  const auto* base = Arg<const VarType*>(arguments, 1);
  const bool inherited =
      type != nullptr && base != nullptr && type->Kind() == kKindClass &&
      base->Kind() == kKindClass &&
      static_cast<const Class*>(type)->IsInherited(static_cast<const Class*>(base));
  SetResultInt(result, inherited ? 1 : 0);
}

// --- string -----------------------------------------------------------------

void StringToInt(Instance*, void** arguments, Variable* result) {
  // Parsing stops at the first character that does not fit: "12abc" gives 12, and a text without a
  // leading number gives 0.
  SetResultInt(result, static_cast<int32_t>(std::atol(TextArg(arguments, 0))));
}

void StringToFloat(Instance*, void** arguments, Variable* result) {
  if (result != nullptr) result->value.f = static_cast<float>(std::atof(TextArg(arguments, 0)));
}

void StringToVector(Instance*, void** arguments, Variable* result) {
  float xyz[3] = {};
  // All three numbers are required: "1 2" fills two components, which are then cleared again, so
  // the result is zero and not a partial vector.
  if (std::sscanf(TextArg(arguments, 0), "%f %f %f", &xyz[0], &xyz[1], &xyz[2]) != 3) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
  }
  // The result already points to storage for a vector; its 12 bytes are filled in place and the
  // pointer is left alone.
  if (result != nullptr && result->value.p != nullptr)
    std::memcpy(result->value.p, xyz, sizeof xyz);
}

void StringToAscii(Instance*, void** arguments, Variable* result) {
  // The first byte is read as signed, so a byte of 233 gives -23. An empty text gives 0, its
  // terminator.
  SetResultInt(result, static_cast<signed char>(TextArg(arguments, 0)[0]));
}

void StringSubstring(Instance*, void** arguments, Variable* result) {
  const char* text = TextArg(arguments, 0);
  // Start and length are widened to 64 bits so that their sum cannot overflow: 2147483647 + 1
  // stays positive and simply fails the length test. For "abcdef" with start 2 and length 3, 5
  // bytes are needed and the result is "cde".
  const int64_t start = Arg<int32_t>(arguments, 1);
  const int64_t length = Arg<int32_t>(arguments, 2);
  // A long text is cut piece by piece without a scan of its length per call.
  if (start < 0 || length < 0 || !HasLength(text, static_cast<size_t>(start + length))) {
    if (ScriptContext* context = Context()) context->VMError("Wrong parameter value");
    ResultText(result, "");
    return;
  }
  ResultText(result, std::string_view(text + start, static_cast<size_t>(length)));
}

// Every occurrence is replaced, whatever the length of the result.
void StringReplace(Instance*, void** arguments, Variable* result) {
  // Set first, so that each early return below reports no replacements.
  SetResultInt(result, 0);
  const std::string_view sample = TextArg(arguments, 1);
  const std::string_view replacement = TextArg(arguments, 2);
  // An empty sample must stop here: it would be found at every position without moving the search
  // forward, and the loop would not end.
  if (ReceiverIsConstant() || sample.empty()) return;
  auto** receiver = static_cast<const char**>(arguments[0]);
  const std::string_view text = *receiver != nullptr ? *receiver : "";
  // The result is built apart from the receiver, since sample, replacement and text are views that
  // may share the very memory the assignment replaces.
  std::string built;
  int32_t count = 0;
  size_t from = 0;
  // The search resumes after each match, so matches do not overlap and inserted text is not
  // searched again. Replacing "aa" by "b" in "aaa" gives "ba" with a count of 1.
  for (size_t at = text.find(sample); at != std::string_view::npos; at = text.find(sample, from)) {
    built.append(text.substr(from, at - from));
    built.append(replacement);
    from = at + sample.size();
    ++count;
  }
  // Without a match the receiver is not reassigned and a pooled text stays shared.
  if (count == 0) return;
  built.append(text.substr(from));
  if (ScriptContext* context = Context()) context->AssignString(built.c_str(), receiver, true);
  SetResultInt(result, count);
}

template <int (*Convert)(int)>
void StringChangeCase(Instance*, void** arguments, Variable* result) {
  auto** receiver = static_cast<const char**>(arguments[0]);
  // A null return, as for an empty text, skips the loop and gives 0; otherwise the result is the
  // number of bytes converted.
  char* text = OwnReceiver(receiver);
  int32_t length = 0;
  for (; text != nullptr && text[length] != '\0'; ++length) {
    // The C conversion functions need a value in the unsigned char range; a negative char would be
    // undefined behaviour.
    text[length] = static_cast<char>(Convert(static_cast<unsigned char>(text[length])));
  }
  SetResultInt(result, length);
}

// Plain wrappers give StringChangeCase one exact function to take as its template argument, as the
// library names can be overloaded.
int Lower(int c) {
  return std::tolower(c);
}
int Upper(int c) {
  return std::toupper(c);
}

void StringLength(Instance*, void** arguments, Variable* result) {
  const char* const text = TextArg(arguments, 0);
  ScriptContext* const context = Context();
  const size_t stored =
      context != nullptr ? context->StoredTextLength(text) : std::string_view::npos;
  SetResultInt(result,
               static_cast<int32_t>(stored != std::string_view::npos ? stored : std::strlen(text)));
}

// Searching a long text from successive positions does not rescan it from
// the start.
int32_t IndexFrom(const char* text, uint32_t start, const char* sample) {
  // Checking start plus sample length first keeps text + start inside the string before strstr
  // reads there. In "banana" from 2, "an" needs 4 bytes and is found at 3: the index counts from
  // the start of the text, not from start. An empty text gives -1 even for an empty sample.
  const size_t needed = static_cast<size_t>(start) + std::strlen(sample);
  if (*text == '\0' || !HasLength(text, needed)) return -1;
  const char* at = std::strstr(text + start, sample);
  return at == nullptr ? -1 : static_cast<int32_t>(at - text);
}

void StringIndexOf(Instance*, void** arguments, Variable* result) {
  SetResultInt(result, IndexFrom(TextArg(arguments, 0), 0, TextArg(arguments, 1)));
}

void StringIndexOfFrom(Instance*, void** arguments, Variable* result) {
  SetResultInt(result,
               IndexFrom(TextArg(arguments, 0), static_cast<uint32_t>(Arg<int32_t>(arguments, 1)),
                         TextArg(arguments, 2)));
}

// Only the space is a blank here; tabs and line ends stay.
std::string_view Trimmed(std::string_view text) {
  // The result is a view into the caller's text, valid only while that text is. For "  ab " the
  // first kept character is at 2 and the last at 3, which leaves 2 characters.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void StringTrim(Instance*, void** arguments, Variable* result) {
  ResultText(result, Trimmed(TextArg(arguments, 0)));
}

void StringTrimInPlace(Instance*, void** arguments, Variable* result) {
  SetResultInt(result, 0);
  if (ReceiverIsConstant()) return;
  auto** receiver = static_cast<const char**>(arguments[0]);
  const std::string_view text = *receiver != nullptr ? *receiver : "";
  const std::string_view kept = Trimmed(text);
  // Equal sizes mean nothing was trimmed, so a pooled text is not copied needlessly.
  if (kept.size() != text.size()) {
    char* own = OwnReceiver(receiver);
    if (own == nullptr) return;
    const size_t offset = static_cast<size_t>(kept.data() - text.data());
    // The ranges can overlap, which memcpy does not allow. For " ab  " two bytes move down by 1
    // and the new terminator at index 2 cuts off the rest. The offset was measured in the old text
    // but holds for the copy, which has the same bytes.
    std::memmove(own, own + offset, kept.size());
    own[kept.size()] = '\0';
  }
  SetResultInt(result, static_cast<int32_t>(kept.size()));
}

// One table row. The names are matched exactly, including case, and each handler must suit the way
// its type passes the receiver.
struct Binding {
  const char* type;
  const char* name;
  Handler handler;
};

// Methods of the root class, bound one by one to the class itself by RegisterClassMethods.
constexpr Binding kClassBindings[] = {
    {"Class", "IsInherited", &ClassIsInherited},
    {"Class", "ClassName", &ClassName},
    {"Class", "Type", &ClassType},
    {"Class", "ToString", &ClassToString},
};

// Methods bound through the type route by RegisterBuiltinTypeMethods. A row takes effect only for
// a type that has at least one declared method.
constexpr Binding kTypeBindings[] = {
    {"int", "AsciiToString", &IntAsciiToString},
    {"int", "ToString", &IntToString},
    {"float", "ToString", &FloatToString},
    {"typename", "IsInherited", &TypenameIsInherited},
    {"typename", "Spawn", &core_natives::TypenameSpawn},
    {"typename", "ToString", &core_natives::TypenameToString},
    {"string", "ToInt", &StringToInt},
    {"string", "ToFloat", &StringToFloat},
    {"string", "ToVector", &StringToVector},
    {"string", "ToAscii", &StringToAscii},
    {"string", "Substring", &StringSubstring},
    {"string", "Replace", &StringReplace},
    {"string", "ToLower", &StringChangeCase<&Lower>},
    {"string", "ToUpper", &StringChangeCase<&Upper>},
    {"string", "Length", &StringLength},
    {"string", "IndexOf", &StringIndexOf},
    {"string", "IndexOfFrom", &StringIndexOfFrom},
    {"string", "Trim", &StringTrim},
    {"string", "TrimInPlace", &StringTrimInPlace},
    {"string", "ParseString", &core_natives::ParseStringMethod},
    {"string", "ParseStringEx", &core_natives::ParseStringExMethod},
    {"string", "ToType", &core_natives::StringToType},
    {"Class", "ToString", &ClassToString},
};

}  // namespace

// Both names must be non-null, as strcmp reads them directly. An unknown pair gives null.
Handler Find(const char* typeName, const char* name) {
  // The class table comes second: its "ToString" is the one bound in both.
  const std::span<const Binding> tables[] = {kTypeBindings, kClassBindings};
  for (const std::span<const Binding> table : tables) {
    for (const Binding& binding : table) {
      if (std::strcmp(binding.type, typeName) == 0 && std::strcmp(binding.name, name) == 0) {
        return binding.handler;
      }
    }
  }
  return nullptr;
}

}  // namespace zrn::builtin_methods

namespace zrn {

void RegisterClassMethods(ScriptContext& context) {
  Class* root = context.FindClass("Class", false);
  if (root == nullptr) return;
  // A method the class does not declare yet is made with its signature, so
  // every script can call it and calls are checked against it.
  VarType* const text = context.StringType();
  VarType* const typeName = context.TypenameType();
  // The signatures need all three types. If one is missing, nothing is declared and only methods
  // the class already has are bound below.
  if (text != nullptr && typeName != nullptr && context.BoolType() != nullptr) {
    DeclareNativeMethod(context, *root, "IsInherited", context.BoolType(), {{typeName, "type"}});
    DeclareNativeMethod(context, *root, "ClassName", text, {});
    DeclareNativeMethod(context, *root, "Type", typeName, {});
    DeclareNativeMethod(context, *root, "ToString", text, {});
  }
  for (const builtin_methods::Binding& binding : builtin_methods::kClassBindings) {
    // A negative index means the class has no such method, so there is nothing to attach the
    // handler to. The declarations above have to come first for this test to find them.
    if (root->FindFunctionIndex(binding.name) < 0) continue;
    context.RegisterInternalMethod(*root, binding.name, binding.handler, false);
  }
}

void RegisterBuiltinTypeMethods(ScriptContext& context) {
  for (const builtin_methods::Binding& binding : builtin_methods::kTypeBindings) {
    // Types are looked up by name for each row, so rows for one type can stand anywhere in the
    // table.
    VarType* type = context.LookupName(binding.type, false, false).first;
    // A type for which the scripts declare no methods at all is left alone
    // silently, as a class they do not declare is.
    if (type == nullptr || type->Functions().empty()) continue;
    context.RegisterInternalTypeMethod(*type, binding.name, binding.handler);
  }
}

}  // namespace zrn
