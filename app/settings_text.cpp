#include "app/settings_text.h"

#include <strings.h>

#include <algorithm>


// A named namespace: the library is compiled in unity batches.
namespace settings_text {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Reads the text as the statements of one level: a cursor over it that
// steps over comments, texts and bodies.
class StatementScanner {
 public:
  explicit StatementScanner(std::string_view text) : text_(text) {}

  std::vector<SettingsStatement> Scan() {
    std::vector<SettingsStatement> statements;
    while (SkipBetweenStatements()) {
      const size_t begin = at_;
      std::string name = Word();
      if (name == "class" || name == "delete") {
        SkipBlanksAndComments();
        name = Word();
      }
      if (name.empty()) {
        // Not a statement this scanner knows: step over it.
        ++at_;
        continue;
      }
      SkipToStatementEnd();
      statements.push_back({std::move(name), begin, at_});
    }
    return statements;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  bool Starts(std::string_view what) const { return text_.substr(at_, what.size()) == what; }

  // Whether only blanks lie between the line start and the cursor.
  bool AtLineStart() const {
    for (size_t i = at_; i > 0; --i) {
      const char c = text_[i - 1];
      if (c == '\n') return true;
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }

  void SkipLine() {
    while (!AtEnd() && text_[at_] != '\n') ++at_;
  }

  // A directive line, with the lines its trailing backslashes join to it.
  void SkipDirective() {
    while (!AtEnd()) {
      const size_t lineEnd = text_.find('\n', at_);
      if (lineEnd == std::string_view::npos) {
        at_ = text_.size();
        return;
      }
      size_t last = lineEnd;
      while (last > at_ && text_[last - 1] == '\r') --last;
      at_ = lineEnd + 1;
      if (last == 0 || text_[last - 1] != '\\') return;
    }
  }

  // Steps over one comment at the cursor; false when there is none.
  bool SkipComment() {
    if (Starts("//")) {
      SkipLine();
      return true;
    }
    if (Starts("/*")) {
      const size_t close = text_.find("*/", at_ + 2);
      at_ = close == std::string_view::npos ? text_.size() : close + 2;
      return true;
    }
    return false;
  }

  void SkipBlanksAndComments() {
    while (!AtEnd()) {
      if (IsBlank(text_[at_])) {
        ++at_;
      } else if (!SkipComment()) {
        return;
      }
    }
  }

  // To the next statement start; false at the end of the text.
  bool SkipBetweenStatements() {
    for (;;) {
      SkipBlanksAndComments();
      if (AtEnd()) return false;
      if (text_[at_] == '#' && AtLineStart()) {
        SkipDirective();
        continue;
      }
      if (text_[at_] == ';') {
        ++at_;
        continue;
      }
      return true;
    }
  }

  std::string Word() {
    const size_t begin = at_;
    while (!AtEnd() && IsNameChar(text_[at_])) ++at_;
    return std::string(text_.substr(begin, at_ - begin));
  }

  // A text in double quotes, a doubled quote standing for one.
  void SkipQuoted() {
    ++at_;
    while (!AtEnd()) {
      if (text_[at_++] != '"') continue;
      if (AtEnd() || text_[at_] != '"') return;
      ++at_;
    }
  }

  // Past the ';' that ends the statement outside any body and text.
  void SkipToStatementEnd() {
    int depth = 0;
    while (!AtEnd()) {
      const char c = text_[at_];
      if (c == '"') {
        SkipQuoted();
      } else if (SkipComment()) {
      } else {
        ++at_;
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
        if (c == ';' && depth == 0) return;
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The statement text in the file's line ends.
std::string InLineEnds(const std::string& text, std::string_view lineEnd) {
  if (lineEnd == "\n") return text;
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') {
      converted += lineEnd;
    } else {
      converted += c;
    }
  }
  return converted;
}

struct Edit {
  size_t begin;
  size_t end;
  std::string replacement;
};

}  // namespace settings_text

std::vector<SettingsStatement> ScanSettingsStatements(std::string_view text) {
  return settings_text::StatementScanner(text).Scan();
}

std::optional<std::string> SpliceSettingsText(std::string_view text,
                                              const SettingsTextEdit& edit) {
  const std::string_view lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const std::vector<SettingsStatement> statements = ScanSettingsStatements(text);
  std::vector<settings_text::Edit> edits;
  // Every statement of the member goes; the last one takes the new text.
  const auto change = [&](const std::string& name, const std::string* replacement) {
    const SettingsStatement* last = nullptr;
    for (const SettingsStatement& statement : statements) {
      if (!settings_text::SameName(statement.name, name)) continue;
      edits.push_back({statement.begin, statement.end, std::string()});
      last = &statement;
    }
    if (last == nullptr) return false;
    if (replacement != nullptr) edits.back().replacement = settings_text::InLineEnds(*replacement, lineEnd);
    return true;
  };
  for (const std::string& name : edit.removed) {
    if (!change(name, nullptr)) return std::nullopt;
  }
  for (const auto& [name, replacement] : edit.replaced) {
    if (!change(name, &replacement)) return std::nullopt;
  }

  const auto earlier = [](const settings_text::Edit& a, const settings_text::Edit& b) {
    return a.begin < b.begin;
  };
  std::sort(edits.begin(), edits.end(), earlier);
  std::string result;
  result.reserve(text.size() + edit.appended.size());
  size_t copied = 0;
  for (const settings_text::Edit& piece : edits) {
    result.append(text.substr(copied, piece.begin - copied));
    result += piece.replacement;
    copied = piece.end;
  }
  result.append(text.substr(copied));
  if (!edit.appended.empty()) {
    if (!result.empty() && result.back() != '\n') result += lineEnd;
    result += settings_text::InLineEnds(edit.appended, lineEnd);
  }
  return result;
}
