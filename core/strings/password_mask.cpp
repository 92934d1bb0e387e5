#include "core/strings/password_mask.h"

#include <strings.h>

#include <vector>

namespace {

constexpr std::string_view kSecretParts[] = {"password", "token", "key"};

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (strncasecmp(text.data() + at, part.data(), part.size()) == 0) return true;
  }
  return false;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A token of the command line: blanks end it except inside double quotes.
struct Token {
  size_t begin;
  size_t end;
};

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    const size_t begin = i;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '"') quoted = !quoted;
      ++i;
    }
    tokens.push_back({begin, i});
  }
  return tokens;
}

// The token without its quotes.
std::string Unquoted(std::string_view text, const Token& token) {
  std::string out;
  for (size_t i = token.begin; i < token.end; ++i) {
    if (text[i] != '"') out += text[i];
  }
  return out;
}

// Replaces every character of [begin, end) except quotes by '*'.
void Hide(std::string& text, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    if (text[i] != '"') text[i] = '*';
  }
}

}  // namespace

bool IsSecretParameterName(std::string_view name) {
  for (const std::string_view part : kSecretParts) {
    if (ContainsIgnoringCase(name, part)) return true;
  }
  return false;
}

std::string MaskPassword(std::string_view commandLine) {
  std::string masked(commandLine);
  const std::vector<Token> tokens = Tokenize(commandLine);
  for (size_t t = 0; t < tokens.size(); ++t) {
    const std::string content = Unquoted(commandLine, tokens[t]);
    if (content.empty() || (content[0] != '-' && content[0] != '/' && content[0] != '+')) continue;
    const size_t equals = content.find('=');
    if (!IsSecretParameterName(std::string_view(content).substr(
            1, equals == std::string::npos ? std::string::npos : equals - 1))) {
      continue;
    }
    if (equals != std::string::npos) {
      // Hide what follows the first '=' of the raw token.
      const size_t rawEquals = commandLine.find('=', tokens[t].begin);
      Hide(masked, rawEquals + 1, tokens[t].end);
    } else if (t + 1 < tokens.size()) {
      const std::string value = Unquoted(commandLine, tokens[t + 1]);
      if (!value.empty() && (value[0] == '-' || value[0] == '+')) continue;
      Hide(masked, tokens[t + 1].begin, tokens[t + 1].end);
      ++t;
    }
  }
  return masked;
}
