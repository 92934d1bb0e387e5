/*
 * Runs a typed console line against the script modules. OnEvent cuts the line into tokens once and
 * offers them to each module in turn through RunCommand until one accepts; a result of 0 means
 * that none did or that the event was not a console line.
 */
#include "src/system/script_console_handler.h"

#include <algorithm>
#include <string>

#include "src/system/cparser.h"
#include "src/system/log_print.h"
#include "src/system/parser_scanners.h"

namespace zrn {

std::vector<ConsoleToken> TokenizeConsoleLine(std::string_view line) {
  std::vector<ConsoleToken> tokens;
  CParser parser;
  parser.SetErrorReporting(false);
  // A line that fails part-way still yields the words cut before the fault.
  parser.AddSource("console", line.data(), static_cast<uint32_t>(line.size()));
  for (uint32_t index = 0; index < parser.TokenCount(); ++index) {
    const CParserToken& token = parser.TokenAt(index);
    if (token.text == nullptr) continue;
    // Keeps the quoted mark beside the text, so that a quoted "12" can still be told from a
    // number.
    tokens.push_back(ConsoleToken{token.text, token.type == kTokenQuotedString});
  }
  return tokens;
}

int32_t ScriptConsoleHandler::OnEvent(const Event& event) {
  if (!event.IsKindOf(&ConsoleEvent::kTypeInfo)) return 0;
  if (context_ == nullptr) return 0;
  const std::vector<ConsoleToken> tokens =
      TokenizeConsoleLine(static_cast<const ConsoleEvent&>(event).line);
  if (tokens.empty()) return 0;
  for (ScriptConsoleModule* module : context_->ConsoleModules())
    if (module != nullptr && RunCommand(tokens, *module)) return 1;
  return 0;
}

bool ScriptConsoleHandler::RunCommand(const std::vector<ConsoleToken>& tokens,
                                      ScriptConsoleModule& module) {
  if (tokens.empty()) return false;
  // Variables are looked up before functions, so a variable hides a function of the same name.
  if (ScriptConsoleVariable* variable = module.FindGlobalVariable(tokens[0].text)) {
    if (tokens.size() > 1) {
      ConsoleToken value = tokens[1];
      // Lets a bare word be given to a string variable without typing the quotes.
      if (variable->IsStringType()) value.quoted = true;
      if (!variable->Assign(value)) {
        LogPrint(kLogInformation, kLogChannelScript, "Can't set variable");
        // The name was found here, so the command counts as handled and later modules are not
        // tried.
        return true;
      }
    }
    // Read back after the assignment, so setting a variable also prints its new value.
    const std::string text = variable->ValueText().substr(0, kMaxValueText);
    LogPrint(kLogInformation, kLogChannelScript, "%s", text.c_str());
    return true;
  }
  ScriptConsoleFunction* const function = module.FindGlobalFunction(tokens[0].text);
  if (function == nullptr) return false;
  // Surplus words are ignored, and parameters without a word get no SetArgument. The subtraction
  // cannot wrap because tokens is not empty.
  const size_t count = std::min(tokens.size() - 1, function->ParameterCount());
  for (size_t index = 0; index < count; ++index) {
    ConsoleToken argument = tokens[index + 1];
    if (function->IsStringParameter(index)) argument.quoted = true;
    function->SetArgument(index, argument);
  }
  function->Call();
  return true;
}

ScriptConsoleHandler& TheScriptConsoleHandler() {
  static ScriptConsoleHandler handler;
  return handler;
}

}  // namespace zrn
