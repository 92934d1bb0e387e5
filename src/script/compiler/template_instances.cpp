// Template classes: the template keeps its class node cloned into a private
// copy of its source tokens, so that an instance can be compiled whenever a
// written type first names it, in this module or in a later one. An
// instance is named with its arguments, made once, and compiled from the
// clone with the parameters bound to the arguments, in a compile state of
// its own.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

bool IsPlainWord(const char* text) {
  if (*text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) == 0 && *c != '_') return false;
  }
  return true;
}

}  // namespace

// What a script template keeps with its class: the private tokens, the
// cloned node and the parameters.
class ScriptTemplate final : public TemplateData {
 public:
  CParser tokens;
  NodeList nodes;
  const Node* node = nullptr;
  std::vector<ScriptCompiler::TemplateParameter> parameters;
};

namespace {

// The source lines of the class at node, up to the line of the next
// top-level declaration, as a text that scans into the same tokens on the
// same line numbers. Texts that would not scan back into one token (strings,
// names the parser composed) are written as placeholders and listed in
// replaced.
bool CopySourceLines(const CParser& source, uint32_t firstLine, uint32_t endLine, std::string& text,
                     std::vector<std::pair<uint32_t, const char*>>& replaced,
                     uint32_t& tokenCount) {
  const uint32_t module = source.LineAt(firstLine).module;
  uint32_t writtenLine = 1;
  tokenCount = 0;
  for (uint32_t line = firstLine; line < endLine; ++line) {
    const CParserLine& record = source.LineAt(line);
    if (record.module != module) break;
    while (writtenLine < record.sourceLine) {
      text += '\n';
      ++writtenLine;
    }
    if (line != firstLine && writtenLine > record.sourceLine) return false;
    for (uint32_t n = 0; n < record.tokenCount; ++n) {
      const CParserToken& token = source.TokenAt(record.firstToken + n);
      const char* const tokenText = ParserTokenText(&token);
      if (token.type == kTokenQuotedString || token.type == kTokenUnclosedString) {
        text += "\"s\"";
        replaced.emplace_back(tokenCount, tokenText);
      } else if (token.type == kTokenString && !IsPlainWord(tokenText) &&
                 std::strlen(tokenText) > 1) {
        text += "_n";
        replaced.emplace_back(tokenCount, tokenText);
      } else {
        text += tokenText;
      }
      text += ' ';
      ++tokenCount;
    }
    text += '\n';
    ++writtenLine;
  }
  return true;
}

}  // namespace

bool ScriptCompiler::AddTemplate(TemplatedClass& cls, const Node& node, const Node* following,
                                 std::vector<TemplateParameter> parameters) {
  auto stored = std::make_unique<ScriptTemplate>();
  stored->parameters = std::move(parameters);
  const CParser& source = *tokenizer_;
  if (node.line == nullptr || source.LineCount() == 0) return false;
  const auto firstLine = static_cast<uint32_t>(node.line - &source.LineAt(0));
  uint32_t endLine = source.LineCount();
  if (following != nullptr && following->line != nullptr) {
    endLine = std::max(firstLine + 1, static_cast<uint32_t>(following->line - &source.LineAt(0)));
  }
  std::string text;
  std::vector<std::pair<uint32_t, const char*>> replaced;
  uint32_t tokenCount = 0;
  bool copied = firstLine < source.LineCount() &&
                CopySourceLines(source, firstLine, std::min(endLine, source.LineCount()), text,
                                replaced, tokenCount);
  if (copied) {
    const char* const file = source.ModuleName(source.LineAt(firstLine).module);
    stored->tokens.SetErrorReporting(false);
    copied =
        stored->tokens.AddSource(file, text.c_str(), static_cast<uint32_t>(text.size())) == 0 &&
        stored->tokens.TokenCount() == tokenCount;
    stored->tokens.SetErrorReporting(true);
  }
  for (size_t i = 0; copied && i < replaced.size(); ++i) {
    const auto& [index, original] = replaced[i];
    copied = stored->tokens.ReplaceTokenText(index, original,
                                             static_cast<uint32_t>(std::strlen(original)));
  }
  if (!copied) {
    Error("Template error");
    return false;
  }
  const CParserLine& first = source.LineAt(firstLine);
  stored->node =
      CloneTree(&node, stored->tokens, stored->nodes, &first, &source.TokenAt(first.firstToken));
  if (stored->node == nullptr) {
    Error("Template error");
    return false;
  }
  cls.owned = std::move(stored);
  return true;
}

bool ScriptCompiler::StartInstantiation() {
  instantiating_ = true;
  bool ok = true;
  // Compiling one instance may ask for others; they are compiled at once.
  std::vector<PendingInstance> pending;
  pending.swap(pendingInstances_);
  for (const PendingInstance& instance : pending) ok = CompileInstance(instance) && ok;
  return ok;
}

bool ScriptCompiler::CompileInstance(const PendingInstance& pending) {
  if (instantiator_ == nullptr) return false;
  const ScriptTemplate& entry = *pending.entry;
  // The instance may be compiled in the middle of another function: that
  // function's statement state is kept aside meanwhile.
  uint32_t masks[5];
  std::copy(std::begin(temporaryMasks_), std::end(temporaryMasks_), masks);
  uint32_t consumed[5];
  std::copy(std::begin(consumedTemps_), std::end(consumedTemps_), consumed);
  std::vector<FunctionRecord*> called;
  called.swap(calledFunctions_);
  std::vector<GotoEntry> gotos;
  gotos.swap(gotos_);
  const char* const lastName = lastName_;
  CParser* const moduleTokenizer = tokenizer_;
  const int32_t line = moduleTokenizer != nullptr ? moduleTokenizer->CurrentLine() : -1;
  const bool succeededBefore = CompileSucceeded();
  SetCompileSucceeded(true);

  // The instance's members are compiled from the template's own tokens;
  // their messages reach the module's handler.
  auto& tokens = const_cast<CParser&>(entry.tokens);
  if (moduleTokenizer != nullptr) tokens.SetErrorHandler(moduleTokenizer->ErrorHandler());
  tokenizer_ = &tokens;
  const int32_t errorsBefore = tokens.ErrorCount();

  auto state = std::make_unique<FunctionCompileState>();
  for (size_t i = 0; i < entry.parameters.size() && i < pending.arguments.size(); ++i) {
    const TemplateParameter& parameter = entry.parameters[i];
    if (parameter.value == nullptr) {
      state->typeBindings.emplace_back(parameter.name, pending.arguments[i].type);
    } else {
      state->valueBindings.emplace_back(parameter.name, pending.arguments[i].value);
    }
  }
  pending.instance->SetTypeIndex(TypeWordIndex(pending.instance->TypeWord()));
  bool ok = instantiator_(instantiatorUser_, *state, *pending.instance, *entry.node);
  ok = ok && tokens.ErrorCount() == errorsBefore && CompileSucceeded();
  if (!ok) {
    SetErrorPosition(entry.node);
    Error("...while compiling template class '%s'", pending.instance->Name());
  }
  tokenizer_ = moduleTokenizer;
  SetCompileSucceeded(succeededBefore && ok);
  // The module's tokenizer counts the instance's errors too (reported
  // already), so whoever reads its count sees the failed compile.
  const int32_t instanceErrors = tokens.ErrorCount() - errorsBefore;
  if (moduleTokenizer != nullptr && instanceErrors > 0) {
    const bool reporting = moduleTokenizer->ErrorReporting();
    moduleTokenizer->SetErrorReporting(false);
    for (int32_t n = 0; n < instanceErrors; ++n) ParserError(*moduleTokenizer, "%s", "");
    moduleTokenizer->SetErrorReporting(reporting);
  }

  std::copy(std::begin(masks), std::end(masks), temporaryMasks_);
  std::copy(std::begin(consumed), std::end(consumed), consumedTemps_);
  calledFunctions_.swap(called);
  gotos_.swap(gotos);
  lastName_ = lastName;
  if (tokenizer_ != nullptr && line >= 0) tokenizer_->SetLine(static_cast<uint32_t>(line));
  return ok;
}

VarType* ScriptCompiler::ResolveTemplateInstance(FunctionCompileState& state,
                                                 const TypeNode& node) {
  const char* const name = ParserTokenText(node.name);
  VarType* const named = LookupType(state, name);
  const ScriptTemplate* entry = nullptr;
  TemplatedClass* templated = nullptr;
  if (named != nullptr && named->Kind() == kKindClass && (named->Flags() & kTypeTemplated) != 0) {
    templated = dynamic_cast<TemplatedClass*>(named);
    if (templated != nullptr) entry = dynamic_cast<const ScriptTemplate*>(templated->owned.get());
  }
  if (entry == nullptr) {
    if (templated != nullptr && templated->Module() == context_) {
      return InstantiateBuiltinTemplate(state, *templated, node);
    }
    Error("Template error");
    return nullptr;
  }
  std::vector<TemplateArgument> arguments;
  std::string instanceName = name;
  instanceName += "<";
  size_t position = 0;
  for (const TypeNode* argument = node.firstArg; argument != nullptr;
       argument = static_cast<const TypeNode*>(argument->next), ++position) {
    if (!arguments.empty()) instanceName += ",";
    const TemplateParameter* const parameter =
        position < entry->parameters.size() ? &entry->parameters[position] : nullptr;
    if (parameter != nullptr && parameter->value != nullptr && argument->firstArg == nullptr) {
      // A value parameter takes a literal of its type.
      const CParserToken* const token = argument->name;
      Variable* const value =
          token != nullptr && !argument->isArray
              ? module_->ConstantFromToken(parameter->value, ParserTokenText(token), token->type,
                                           false)
              : nullptr;
      if (value == nullptr) {
        Error("Incompatible parameter '%s'", ParserTokenText(token));
        return nullptr;
      }
      instanceName += ParserTokenText(token);
      arguments.push_back({nullptr, value});
      continue;
    }
    DeclaredType resolved;
    if (ResolveDeclaredType(state, *argument, resolved, nullptr, 0) < 0) return nullptr;
    instanceName += resolved.type->Name();
    arguments.push_back({resolved.type, nullptr});
  }
  instanceName += ">";
  if (arguments.size() != entry->parameters.size()) {
    Error("Wrong number of parameters");
    return nullptr;
  }
  if (VarType* const existing = LookupType(state, instanceName.c_str())) return existing;
  const char* const canonical = CanonicalName(instanceName.c_str());
  if (canonical == nullptr) return nullptr;
  // An instance extends what its template extends ("class Param2<...>
  // extends Param"), so it is used where the base is. A base named by a
  // template parameter or one with arguments of its own is not looked up
  // here, nor one with members or a native part, whose layout the instance
  // would have to take over: those instances extend the root class.
  Class* base = context_->RootClass();
  const auto& classNode = static_cast<const ClassDefNode&>(*entry->node);
  if (classNode.base != nullptr && classNode.base->firstArg == nullptr) {
    const char* const baseName = ParserTokenText(classNode.base->name);
    const bool isParameter =
        std::any_of(entry->parameters.begin(), entry->parameters.end(),
                    [&](const TemplateParameter& parameter) {
                      return parameter.name != nullptr && std::strcmp(parameter.name, baseName) == 0;
                    });
    VarType* const written = isParameter ? nullptr : LookupType(state, baseName);
    if (written != nullptr && written->Kind() == kKindClass && (written->Flags() & kTypeEnum) == 0) {
      auto* const candidate = static_cast<Class*>(written);
      if (candidate->ScriptDataSize() == 0 && candidate->NativeSize() == base->NativeSize() &&
          candidate->ChainInstanceMembers().empty()) {
        base = candidate;
      }
    }
  }
  auto* const instance =
      new TemplatedClass(canonical, module_, module_->NextTypeIndex(), base, base->NativeSize());
  instance->AddFlags(kTypeTemplated);
  for (const TemplateArgument& argument : arguments) {
    instance->arguments.push_back(argument.type != nullptr ? argument.type
                                                           : VarType::GetTypeInfo(*argument.value));
  }
  module_->AddType(instance);
  templated->instantiations.push_back(instance);
  PendingInstance pending{instance, entry, std::move(arguments)};
  if (!instantiating_) {
    pendingInstances_.push_back(std::move(pending));
    return instance;
  }
  return CompileInstance(pending) ? instance : nullptr;
}

// The built-in containers: the generic class's descriptor makes the
// concrete class from the full name; it lives in the context, so every
// module shares one class per written name.
VarType* ScriptCompiler::InstantiateBuiltinTemplate(FunctionCompileState& state,
                                                    TemplatedClass& templated,
                                                    const TypeNode& node) {
  std::string instanceName = templated.Name();
  instanceName += "<";
  bool first = true;
  for (const TypeNode* argument = node.firstArg; argument != nullptr;
       argument = static_cast<const TypeNode*>(argument->next)) {
    DeclaredType resolved;
    if (ResolveDeclaredType(state, *argument, resolved, nullptr, 0) < 0) return nullptr;
    if (!first) instanceName += ",";
    first = false;
    instanceName += resolved.type->Name();
  }
  instanceName += ">";
  if (VarType* const existing = LookupType(state, instanceName.c_str())) return existing;
  Class* const instance = templated.CreateDerivedClass(*context_, instanceName.c_str(), 0);
  if (instance == nullptr) {
    Error("Template error");
    return nullptr;
  }
  context_->AddInstantiation(*instance);
  templated.instantiations.push_back(instance);
  return instance;
}

}  // namespace zrn
