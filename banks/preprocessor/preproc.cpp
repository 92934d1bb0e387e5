/*
 * Expands a source and its includes into one text, token by token. RawChar feeds NextChar, which
 * joins continued lines, and NextToken builds token_ from that; ProcessTokens acts on token_,
 * writes through Emit and recurses for conditionals, while an include re-enters Process. token_ is
 * shared state: a directive handler that succeeds leaves in it the next token still to be handled,
 * and a new directive must keep to that. The first failure is kept in error_, which the main loop
 * tests before each token.
 */
#include "banks/preprocessor/preproc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "banks/preprocessor/preproc_internal.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"

namespace {

bool IsIdentifierStart(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentifierChar(int c) {
  return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}
// Blanks are every character up to the space except the line feed.
bool IsBlank(int c) {
  return c >= 0 && c <= ' ' && c != '\n';
}

// Directive words get their own token types everywhere, not just after "#", so code that accepts a
// name must test it with IsIdentifier instead of comparing with Identifier alone.
PreprocToken KeywordType(const char* text, int32_t length) {
  struct Keyword {
    const char* text;
    int32_t length;
    PreprocToken type;
  };
  static constexpr Keyword kKeywords[] = {
      {"include", 7, PreprocToken::Include}, {"define", 6, PreprocToken::Define},
      {"ifdef", 5, PreprocToken::Ifdef},     {"ifndef", 6, PreprocToken::Ifndef},
      {"else", 4, PreprocToken::Else},       {"endif", 5, PreprocToken::Endif},
      {"undef", 5, PreprocToken::Undef},
  };
  // The range spans the shortest and the longest word of the table, "else" and "include"; a
  // keyword of another length needs it widened.
  if (length < 4 || length > 7) return PreprocToken::Identifier;
  for (const Keyword& keyword : kKeywords) {
    if (keyword.length == length &&
        std::memcmp(keyword.text, text, static_cast<size_t>(length)) == 0) {
      return keyword.type;
    }
  }
  return PreprocToken::Identifier;
}

}  // namespace

const char* PreprocErrorText(PreprocError error) {
  switch (error) {
    case kPreprocOk:
      return "no error";
    case kPreprocCannotOpen:
      return "a source cannot be opened";
    case kPreprocBadInclude:
      return "include without a quoted or <> name";
    case kPreprocBadParameterList:
      return "bad macro parameter list";
    case kPreprocMisplacedBranchEnd:
      return "else or endif outside a conditional";
    case kPreprocUnknownDirective:
      return "unknown directive";
    case kPreprocEndInsideMacroCall:
      return "the text ends inside a macro's arguments";
    case kPreprocTooManyArguments:
      return "too many macro arguments";
    case kPreprocTooFewArguments:
      return "too few macro arguments";
    case kPreprocMissingIdentifier:
      return "a directive lacks its name";
    case kPreprocMissingEndif:
      return "a conditional is not closed by endif";
    case kPreprocIncludeTooDeep:
      return "includes nested too deep";
    case kPreprocExpansionTooDeep:
      return "macro uses nested too deep";
    case kPreprocExpansionTooLong:
      return "macros expanded to too much text";
    case kPreprocReadFailed:
      return "the text cannot be read";
    case kPreprocUnclosedComment:
      return "a /* comment is not closed by */";
  }
  return "unknown error";
}

Preproc::Preproc(const PreprocessorDefines* defines) {
  if (defines == nullptr || defines->defines == nullptr) return;
  for (const PreprocessorDefine* define = defines->defines; define->name != nullptr; ++define) {
    Define(define->name, define->value != nullptr ? define->value : "");
  }
}

Preproc::~Preproc() = default;

void Preproc::Define(const char* name, const char* body) {
  Ref<DefineSymb> macro = new DefineSymb();
  macro->name = name;
  macro->body = body;
  macros_.Add(macro);
}

bool Preproc::IsDefined(const char* name) const {
  return !decltype(macros_)::IsNull(macros_.Get(name));
}

bool Preproc::Process(QOStream& output, const char* path) {
  ProfilerScope scope("prepr", "Preproc::Process");
  // Only the top-level call resets the error and the counters; an include adds to the same totals.
  // Macros are left alone: those from the constructor must survive, and those an include defines
  // stay for its includer.
  if (includeDepth_ == 0) {
    error_ = kPreprocOk;
    errorFile_ = RString();
    errorLine_ = 0;
    expansionBytes_ = 0;
    inputBytes_ = 0;
  }
  output_ = &output;
  RString openedPath;
  std::unique_ptr<QIStream> stream = OpenSource(path, openedPath);
  if (!stream) {
    LstF("Cannot include file %s", path);
    SetError(kPreprocCannotOpen);
    return false;
  }

  Source source;
  source.stream = stream.get();
  // The record lives in this stack frame, so it must be unlinked before returning. Characters the
  // includer had pushed back wait in its own record meanwhile.
  source.outer = source_;
  source_ = &source;
  fileName_ = openedPath;
  line_ = 0;
  stringMode_ = false;
  ++includeDepth_;
  CountLine();

  // The made-up FileStart token lets the main loop treat the first line like one after a line
  // feed, so a directive there is recognised.
  token_.type = PreprocToken::FileStart;
  token_.length = 0;
  const BranchEnd end = ProcessTokens(true);
  // Each file runs its own ProcessTokens, so a conditional cannot open in one file and close in
  // another: a stray "endif" comes back here.
  if (end == BranchEnd::Else || end == BranchEnd::Endif) SetError(kPreprocMisplacedBranchEnd);
  // Runs after a failure too, and so pairs with each OpenSource call that gave a stream.
  CloseSource();

  --includeDepth_;
  source_ = source.outer;
  return error_ == kPreprocOk;
}

void Preproc::WriteOutput(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0) return;
  output_->Write(text, length);
  lastOutput_ = text[length - 1];
}

void Preproc::SetError(PreprocError error) {
  if (error_ != kPreprocOk) return;
  error_ = error;
  errorFile_ = fileName_;
  // A line feed just read still belongs to the line it ends.
  const int32_t line = token_.type == PreprocToken::LineFeed ? line_ : line_ + 1;
  errorLine_ = fileName_.IsEmpty() ? 0 : line;
}

// ---------------------------------------------------------------------------
// Characters and tokens

int Preproc::RawChar() {
  Source& source = *source_;
  if (source.pushedCount > 0) return source.pushed[--source.pushedCount];
  if (source.stream != nullptr) {
    const int c = source.stream->Get();
    if (c >= 0) {
      ++inputBytes_;
    } else if (source.stream->IsFail() && error_ == kPreprocOk) {
      // A text cut short by a read error must not pass for a complete one.
      ErrF("Preprocessor: cannot read %s after line %d", fileName_.CStr(), line_ + 1);
      SetError(kPreprocReadFailed);
      // SetError goes by token_, which is still the previous token here; after a line feed it
      // would name the line before, so the line is set again.
      errorLine_ = line_ + 1;
    }
    return c;
  }
  return source.next < source.end ? static_cast<unsigned char>(*source.next++) : -1;
}

void Preproc::PushBack(int c) {
  if (c < 0) return;
  Source& source = *source_;
  if (source.pushedCount < Source::kPushBackSize) source.pushed[source.pushedCount++] = c;
}

// Carriage returns vanish here and joined lines work in names, comments and strings alike: for
// "ab\", a line feed and "cd" the caller sees "abcd".
int Preproc::NextChar() {
  for (;;) {
    const int c = RawChar();
    if (c == '\r') continue;
    if (c != '\\') return c;
    int next = RawChar();
    while (next == '\r') next = RawChar();
    if (next != '\n') {
      // If the caller pushes the backslash back as well, it lands on top of this character, and
      // both come out again in order.
      PushBack(next);
      return c;
    }
    // A backslash at a line end joins the lines; the line end is written
    // later so that the output keeps the source's line count.
    ++pendingLineEnds_;
    LineEnd();
  }
}

void Preproc::SkipBlanks() {
  int c = NextChar();
  while (IsBlank(c)) c = NextChar();
  PushBack(c);
}

// A line feed is counted when it is consumed for good, by NextToken, a block comment or a join,
// and not when it is read and pushed back; counting both would shift the line numbers.
void Preproc::LineEnd() {
  ++line_;
  CountLine();
}

bool Preproc::IsIdentifier(PreprocToken type) {
  switch (type) {
    case PreprocToken::Include:
    case PreprocToken::Define:
    case PreprocToken::Ifdef:
    case PreprocToken::Ifndef:
    case PreprocToken::Else:
    case PreprocToken::Endif:
    case PreprocToken::Undef:
    case PreprocToken::Identifier:
      return true;
    default:
      return false;
  }
}

void Preproc::NextToken() {
  constexpr int32_t kMaxIdentifier = sizeof(token_.text) - 1;
  int c = NextChar();
  token_.length = 0;
  if (c < 0) {
    token_.type = PreprocToken::End;
    token_.text[0] = 0;
    return;
  }
  if (IsIdentifierStart(c)) {
    // A longer identifier continues as the next token.
    do {
      token_.text[token_.length++] = static_cast<char>(c);
      if (token_.length == kMaxIdentifier) break;
      c = NextChar();
    } while (IsIdentifierChar(c));
    // At 127 characters the loop stops with c already stored, and pushing it back would repeat it.
    // A name of 130 letters thus gives tokens of 127 and 3.
    if (token_.length < kMaxIdentifier) PushBack(c);
    token_.text[token_.length] = 0;
    token_.type = KeywordType(token_.text, token_.length);
    return;
  }
  token_.text[0] = static_cast<char>(c);
  token_.length = 1;
  switch (c) {
    case '\n':
      token_.type = PreprocToken::LineFeed;
      LineEnd();
      break;
    case '#': {
      const int next = NextChar();
      if (next == '#') {
        token_.text[token_.length++] = '#';
        token_.type = PreprocToken::HashHash;
      } else {
        PushBack(next);
        token_.type = PreprocToken::Hash;
      }
      break;
    }
    case '/': {
      const int next = NextChar();
      if (next == '/' || next == '*') {
        token_.text[token_.length++] = static_cast<char>(next);
        token_.type = next == '/' ? PreprocToken::LineComment : PreprocToken::BlockComment;
      } else {
        PushBack(next);
        token_.type = PreprocToken::Other;
      }
      break;
    }
    case '"':
      token_.type = PreprocToken::Quote;
      break;
    case '<':
      token_.type = PreprocToken::Less;
      break;
    case '>':
      token_.type = PreprocToken::Greater;
      break;
    case '(':
      token_.type = PreprocToken::LeftParen;
      break;
    case ')':
      token_.type = PreprocToken::RightParen;
      break;
    case ',':
      token_.type = PreprocToken::Comma;
      break;
    default:
      token_.type = PreprocToken::Other;
      break;
  }
  token_.text[token_.length] = 0;
}

// ---------------------------------------------------------------------------
// Output

void Preproc::Emit(const char* text, size_t length) {
  if (length == 0) return;
  // Counted before the capture test, so text an expansion produces for a macro argument uses up
  // the allowance as well.
  if (expansionDepth_ > 0) {
    expansionBytes_ += length;
    const uint64_t limit = ExpansionLimit();
    if (expansionBytes_ > limit) {
      if (error_ == kPreprocOk) {
        ErrF("Preprocessor: macros expanded to more than %llu bytes in %s line %d",
             static_cast<unsigned long long>(limit), fileName_.CStr(), line_ + 1);
      }
      SetError(kPreprocExpansionTooLong);
      return;
    }
  }
  if (capture_ != nullptr) {
    capture_->append(text, length);
    return;
  }
  if (length == 1) {
    output_->Put(text[0]);
  } else {
    output_->Write(text, length);
  }
  lastOutput_ = text[length - 1];
}

// Grows with the input read so far, up to expansionBytes. With the default limits, 10,000 bytes
// read allow 1,048,576 + 64 * 10,000 = 1,688,576 bytes. The division detects an overflow before
// the multiplication could cause it, and is skipped for a zero factor.
uint64_t Preproc::ExpansionLimit() const {
  const uint64_t perInput = limits_.expansionPerInputByte;
  const uint64_t scaled =
      perInput != 0 && inputBytes_ > (UINT64_MAX - limits_.expansionAllowance) / perInput
          ? UINT64_MAX
          : limits_.expansionAllowance + perInput * inputBytes_;
  return std::min(limits_.expansionBytes, scaled);
}

void Preproc::FlushPendingLineEnds() {
  for (; pendingLineEnds_ > 0; --pendingLineEnds_) EmitChar('\n');
}

// ---------------------------------------------------------------------------
// The main loop

Preproc::BranchEnd Preproc::ProcessTokens(bool output) {
  for (;;) {
    // Emit and the comment skippers return nothing and the result of ExpandIdentifier is dropped
    // below, so this test is what ends the loop after an error in them.
    if (error_ != kPreprocOk) return BranchEnd::Failed;
    const PreprocToken type = token_.type;
    if (type == PreprocToken::End) return BranchEnd::EndOfInput;

    // Quotes are followed in skipped branches too, so an "#endif" inside a string does not close
    // the branch.
    if (type == PreprocToken::Quote) {
      stringMode_ = !stringMode_;
      if (output) EmitToken();
      NextToken();
      continue;
    }
    if (stringMode_) {
      // Inside a string tokens go out as read: no macro is expanded, and "//" or "#" has no
      // special meaning. A line feed does not end the string, and is written even in a skipped
      // branch to keep the line count.
      if (output || type == PreprocToken::LineFeed) EmitToken();
      NextToken();
      continue;
    }

    switch (type) {
      case PreprocToken::FileStart:
      case PreprocToken::LineFeed: {
        StartLine(type == PreprocToken::LineFeed);
        NextToken();
        // Only a "#" that is the first token of a line starts a directive. Any other token is left
        // for the next round of the loop.
        if (token_.type != PreprocToken::Hash) break;
        BranchEnd end = BranchEnd::Failed;
        if (!Directive(output, end)) return end;
        break;
      }
      case PreprocToken::LineComment:
        SkipLineComment();
        NextToken();
        break;
      case PreprocToken::BlockComment:
        SkipBlockComment(true, false);
        NextToken();
        break;
      default:
        if (output) {
          if (IsIdentifier(type)) {
            ExpandIdentifier();
          } else {
            EmitToken();
          }
        }
        NextToken();
        break;
    }
  }
}

// Line ends are written also in skipped branches, so that every output line
// is the source line of the same number and the parser's messages name the
// right line.
void Preproc::StartLine(bool lineFeed) {
  FlushPendingLineEnds();
  SkipBlanks();
  if (lineFeed) EmitChar('\n');
}

// Handles the directive whose "#" is the current token. False when the
// branch being processed ends here, with the reason in branchEnd.
bool Preproc::Directive(bool output, BranchEnd& branchEnd) {
  SkipBlanks();
  NextToken();
  bool done = true;
  switch (token_.type) {
    case PreprocToken::Include:
      if (!output) {
        SkipRestOfLine();
        break;
      }
      done = DoInclude();
      break;
    case PreprocToken::Define:
      if (!output) {
        SkipRestOfLine();
        break;
      }
      done = DoDefine();
      break;
    case PreprocToken::Undef:
      if (!output) {
        SkipRestOfLine();
        break;
      }
      done = DoUndef();
      break;
    case PreprocToken::Ifdef:
    case PreprocToken::Ifndef:
      done = DoConditional(output);
      break;
    // Ends the ProcessTokens call that is running; token_ stays on the word, and DoConditional
    // reads on from there.
    case PreprocToken::Else:
      branchEnd = BranchEnd::Else;
      return false;
    case PreprocToken::Endif:
      branchEnd = BranchEnd::Endif;
      return false;
    default:
      // Reached in skipped branches too, so "#if" or a "#" alone on its line stops the run even
      // there.
      SetError(kPreprocUnknownDirective);
      done = false;
      break;
  }
  if (!done) branchEnd = BranchEnd::Failed;
  return done;
}

// The rest of a directive in a skipped branch; the line feed stays.
void Preproc::SkipRestOfLine() {
  // Works on characters, so a lone double quote in the skipped text does not switch stringMode_,
  // as it would if ProcessTokens saw it.
  int c = NextChar();
  while (c >= 0 && c != '\n') c = NextChar();
  PushBack(c);
  NextToken();
}

void Preproc::SkipLineComment() {
  int c = NextChar();
  while (c >= 0 && c != '\n') c = NextChar();
  PushBack(c);
}

// Skips to the "*/". Line ends inside are counted and written, directly or,
// where text of the same line must stay together, at the next line start.
// A comment the source never closes would swallow the rest of it silently:
// that is an error at the line the comment opens on.
void Preproc::SkipBlockComment(bool output, bool lineFeedsPending) {
  const int32_t openedOnLine = line_ + 1;
  int previous = 0;
  for (;;) {
    const int c = NextChar();
    if (c < 0) {
      // A read failure that RawChar has just recorded keeps its own error and line.
      if (error_ == kPreprocOk) {
        SetError(kPreprocUnclosedComment);
        errorLine_ = openedOnLine;
      }
      return;
    }
    if (c == '/' && previous == '*') return;
    if (c == '\n') {
      LineEnd();
      if (lineFeedsPending) {
        ++pendingLineEnds_;
      } else if (output) {
        EmitChar('\n');
      }
    }
    previous = c;
  }
}

bool Preproc::DoInclude() {
  SkipBlanks();
  NextToken();
  char close = 0;
  if (token_.type == PreprocToken::Quote) {
    close = '"';
  } else if (token_.type == PreprocToken::Less) {
    close = '>';
  } else {
    SetError(kPreprocBadInclude);
    return false;
  }
  char name[128];
  size_t length = 0;
  // The name is read as characters, so "//" in a path is no comment. Up to 127 of them fit before
  // the terminating zero; a longer name is an error, not cut short.
  for (;;) {
    const int c = NextChar();
    if (c == close) break;
    if (c < 0 || c == '\n' || length + 1 >= sizeof(name)) {
      PushBack(c);
      SetError(kPreprocBadInclude);
      return false;
    }
    name[length++] = static_cast<char>(c);
  }
  name[length] = 0;

  // The top file counts as level 1, so with the default limit of 32 an include is refused once 32
  // sources are open.
  if (includeDepth_ >= limits_.includeDepth) {
    ErrF("Preprocessor: includes nested deeper than %d levels at %s line %d (an include cycle?)",
         limits_.includeDepth, fileName_.CStr(), line_ + 1);
    SetError(kPreprocIncludeTooDeep);
    return false;
  }

  // The nested Process call sets these three for the included file and does not put them back. It
  // also overwrites token_, so the rest of this line is read afresh afterwards.
  const RString savedFile = fileName_;
  const int32_t savedLine = line_;
  const bool savedStringMode = stringMode_;
  const bool included = Process(*output_, name);
  fileName_ = savedFile;
  line_ = savedLine;
  stringMode_ = savedStringMode;
  if (!included) return false;
  NextToken();
  return true;
}

bool Preproc::DoDefine() {
  SkipBlanks();
  NextToken();
  if (token_.type == PreprocToken::LineFeed || token_.type == PreprocToken::End) {
    SetError(kPreprocMissingIdentifier);
    return false;
  }
  Ref<DefineSymb> macro = new DefineSymb();
  macro->name = token_.text;

  // The parenthesis must touch the name: "#define A(x) y" has a parameter, while "#define A (x) y"
  // has the body "(x) y".
  const int next = NextChar();
  if (next == '(') {
    macro->hasParameters = true;
    SkipBlanks();
    NextToken();
    if (token_.type != PreprocToken::RightParen) {
      for (;;) {
        if (!IsIdentifier(token_.type)) {
          SetError(kPreprocBadParameterList);
          return false;
        }
        macro->parameters.emplace_back(token_.text);
        SkipBlanks();
        NextToken();
        if (token_.type == PreprocToken::RightParen) break;
        if (token_.type != PreprocToken::Comma) {
          SetError(kPreprocBadParameterList);
          return false;
        }
        SkipBlanks();
        NextToken();
      }
    }
    SkipBlanks();
  } else if (next == ' ') {
    SkipBlanks();
  } else {
    // Any other character, a tab among them, starts the body.
    PushBack(next);
  }

  // The body runs to the line end, without comments; it is kept unexpanded.
  std::string body;
  // A local flag, because stringMode_ belongs to the main loop and must not be left switched on by
  // an odd quote in a body.
  bool inString = false;
  for (NextToken(); token_.type != PreprocToken::LineFeed && token_.type != PreprocToken::End;
       NextToken()) {
    if (token_.type == PreprocToken::Quote) {
      inString = !inString;
    } else if (!inString && token_.type == PreprocToken::LineComment) {
      SkipLineComment();
      continue;
    } else if (!inString && token_.type == PreprocToken::BlockComment) {
      SkipBlockComment(true, false);
      continue;
    }
    body.append(token_.text, static_cast<size_t>(token_.length));
  }
  macro->body = std::move(body);
  // Added only here, so a bad parameter list leaves an earlier macro of that name in place. token_
  // stays at the line feed or the end, which makes the main loop begin a new line.
  macros_.Add(macro);
  return true;
}

bool Preproc::DoUndef() {
  SkipBlanks();
  NextToken();
  if (!IsIdentifier(token_.type)) {
    SetError(kPreprocMissingIdentifier);
    return false;
  }
  macros_.Remove(token_.text);
  NextToken();
  return true;
}

// Conditionals nest in skipped branches as well: a skipped branch tracks the
// conditionals inside it, so that their "else" and "endif" pair with them.
bool Preproc::DoConditional(bool output) {
  const bool ifndef = token_.type == PreprocToken::Ifndef;
  SkipBlanks();
  NextToken();
  bool taken = false;
  if (IsIdentifier(token_.type)) {
    // The comparison flips for "ifndef": with A undefined, false != true takes the branch of
    // "#ifndef A", and false != false skips that of "#ifdef A".
    taken = IsDefined(token_.text) != ifndef;
    NextToken();
  } else if (output) {
    SetError(kPreprocMissingIdentifier);
    return false;
  }

  // When the surrounding branch is skipped, output is false and both halves are skipped, whatever
  // taken says.
  BranchEnd end = ProcessTokens(output && taken);
  if (end == BranchEnd::Failed) return false;
  if (end == BranchEnd::Else) {
    NextToken();
    end = ProcessTokens(output && !taken);
    if (end == BranchEnd::Failed) return false;
  }
  // The end of the file and a second "else" both arrive here and count as a missing "endif".
  if (end != BranchEnd::Endif) {
    SetError(kPreprocMissingEndif);
    return false;
  }
  NextToken();
  return true;
}
