// Expanding identifiers: built-in names, macro arguments and macros.

#include <cstdio>
#include <cstring>

#include "banks/preprocessor/preproc.h"
#include "banks/preprocessor/preproc_internal.h"
#include "core/diagnostics.h"
#include "core/nesting_level.h"

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

}  // namespace

const std::string* Preproc::FindArgument(const char* name) const {
  for (const ArgumentFrame* frame = arguments_; frame != nullptr; frame = frame->outer) {
    const std::vector<RString>& parameters = frame->macro->parameters;
    for (size_t i = 0; i < parameters.size() && i < frame->values.size(); ++i) {
      if (std::strcmp(parameters[i].CStr(), name) == 0) return &frame->values[i];
    }
  }
  return nullptr;
}

// Writes the current identifier token expanded. A function-like macro reads
// its arguments from the tokens that follow; the current token is then its
// closing ")". False on an error.
bool Preproc::ExpandIdentifier() {
  const char* const name = token_.text;
  if (std::strcmp(name, "__FILE__") == 0) {
    EmitChar('"');
    Emit(fileName_.CStr(), fileName_.GetLength());
    EmitChar('"');
    return error_ == kPreprocOk;
  }
  if (std::strcmp(name, "__LINE__") == 0) {
    char number[16];
    const int length = std::snprintf(number, sizeof(number), "%d", line_);
    Emit(number, static_cast<size_t>(length));
    return error_ == kPreprocOk;
  }
  if (arguments_ != nullptr) {
    if (const std::string* argument = FindArgument(name)) {
      Emit(argument->data(), argument->size());
      return error_ == kPreprocOk;
    }
  }
  const Ref<DefineSymb>& found = macros_.Get(name);
  if (decltype(macros_)::IsNull(found) || found->inUse > 0) {
    EmitToken();
    return error_ == kPreprocOk;
  }

  // Holds the macro while it expands, whatever happens to the table.
  const Ref<DefineSymb> macro = found;
  if (expansionDepth_ >= limits_.expansionDepth) {
    ErrF("Preprocessor: macro %s used nested deeper than %d levels in %s line %d",
         macro->name.CStr(), limits_.expansionDepth, fileName_.CStr(), line_ + 1);
    SetError(kPreprocExpansionTooDeep);
    return false;
  }
  const NestingLevel depth(expansionDepth_);

  ArgumentFrame frame;
  frame.macro = macro.Get();
  if (macro->hasParameters) {
    NextToken();
    if (token_.type != PreprocToken::LeftParen) {
      SetError(kPreprocTooFewArguments);
      return false;
    }
    if (!CollectArguments(*macro, frame.values)) return false;
  }
  ExpandBody(*macro, frame);
  return error_ == kPreprocOk;
}

// Reads the arguments of a call whose "(" is the current token, expanding
// the identifiers in them; leaves the closing ")" as the current token.
bool Preproc::CollectArguments(const DefineSymb& macro, std::vector<std::string>& values) {
  std::string current;
  std::string* const outerCapture = capture_;
  capture_ = &current;
  int depth = 0;
  bool inString = false;
  bool sawComma = false;
  bool sawText = false;  // anything but blanks, also a macro that expands to nothing
  bool closed = false;
  while (!closed && error_ == kPreprocOk) {
    NextToken();
    const PreprocToken type = token_.type;
    if (type == PreprocToken::End) {
      SetError(kPreprocEndInsideMacroCall);
      break;
    }
    if (inString) {
      EmitToken();
      if (type == PreprocToken::Quote) inString = false;
      continue;
    }
    const bool separator =
        depth == 0 && (type == PreprocToken::RightParen || type == PreprocToken::Comma);
    const bool blank = type == PreprocToken::LineFeed || type == PreprocToken::LineComment ||
                       type == PreprocToken::BlockComment ||
                       (token_.length == 1 && static_cast<unsigned char>(token_.text[0]) <= ' ');
    if (!separator && !blank) sawText = true;
    switch (type) {
      case PreprocToken::Quote:
        inString = true;
        EmitToken();
        break;
      case PreprocToken::LeftParen:
        ++depth;
        EmitToken();
        break;
      case PreprocToken::RightParen:
        if (depth == 0) {
          values.push_back(Trimmed(current));
          closed = true;
        } else {
          --depth;
          EmitToken();
        }
        break;
      case PreprocToken::Comma:
        if (depth == 0) {
          values.push_back(Trimmed(current));
          current.clear();
          sawComma = true;
        } else {
          EmitToken();
        }
        break;
      // A call may span lines: its line ends are written after it, at the
      // next line start, so that the lines after it keep their numbers.
      case PreprocToken::LineFeed:
        ++pendingLineEnds_;
        EmitChar(' ');
        break;
      case PreprocToken::LineComment:
        SkipLineComment();
        break;
      case PreprocToken::BlockComment:
        SkipBlockComment(true, true);
        break;
      default:
        if (IsIdentifier(type)) {
          ExpandIdentifier();
        } else {
          EmitToken();
        }
        break;
    }
  }
  capture_ = outerCapture;
  if (error_ != kPreprocOk) return false;

  // "()" is a call without arguments.
  if (!sawComma && !sawText) values.clear();
  if (values.size() > macro.parameters.size()) {
    SetError(kPreprocTooManyArguments);
    return false;
  }
  if (values.size() < macro.parameters.size()) {
    SetError(kPreprocTooFewArguments);
    return false;
  }
  return true;
}

// Tokenizes the body from memory: "#" before an identifier writes its
// expansion in double quotes, "##" is dropped (so the tokens that touch it
// join), identifiers expand, and text in double quotes stays as it is.
void Preproc::ExpandBody(DefineSymb& macro, ArgumentFrame& frame) {
  Source body;
  body.next = macro.body.data();
  body.end = body.next + macro.body.size();
  body.outer = source_;
  source_ = &body;
  const Token saved = token_;
  frame.outer = arguments_;
  arguments_ = &frame;
  ++macro.inUse;

  bool inString = false;
  NextToken();
  while (token_.type != PreprocToken::End && error_ == kPreprocOk) {
    const PreprocToken type = token_.type;
    if (inString) {
      EmitToken();
      if (type == PreprocToken::Quote) inString = false;
    } else if (type == PreprocToken::Quote) {
      inString = true;
      EmitToken();
    } else if (type == PreprocToken::Hash) {
      NextToken();
      if (IsIdentifier(token_.type)) {
        EmitChar('"');
        ExpandIdentifier();
        EmitChar('"');
      } else {
        continue;  // "#" is dropped; the token after it is handled as usual
      }
    } else if (type == PreprocToken::HashHash) {
      // Dropped.
    } else if (IsIdentifier(type)) {
      ExpandIdentifier();
    } else {
      EmitToken();
    }
    NextToken();
  }

  --macro.inUse;
  arguments_ = frame.outer;
  token_ = saved;
  source_ = body.outer;
}
