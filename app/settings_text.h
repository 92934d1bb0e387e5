#pragma once
// Changing a settings file in place: the operator's text (comments, layout,
// order) stays as written, and only the statements of the keys that changed
// are replaced, those of removed keys taken out and new keys appended.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where one top-level statement ("key = value;", "key[] = {...};",
// "class Name {...};", "class Name;", "delete Name;") lies in the text.
struct SettingsStatement {
  std::string name;
  size_t begin = 0;
  // Just past its ';' (or the end of the text when it has none).
  size_t end = 0;
};

// The top-level statements of the text in order; comments, blanks and
// directive lines lie between them. Nothing that looks like a statement
// inside a comment, a text or a class body is taken.
std::vector<SettingsStatement> ScanSettingsStatements(std::string_view text);

// What an edit changed in the top level of a settings file. Statement texts
// end their lines in "\n"; they take the line ends the file uses.
struct SettingsTextEdit {
  std::vector<std::string> removed;
  // The member's name and its new statement, without its last line end.
  std::vector<std::pair<std::string, std::string>> replaced;
  // The statements of the new members, each with its line end.
  std::string appended;

  bool Empty() const { return removed.empty() && replaced.empty() && appended.empty(); }
};

// The text with the edit made: the last statement of a replaced member
// takes its new text and its earlier ones go, the statements of removed
// members go, and the new members follow at the end. Empty when a replaced
// or removed member has no statement of its own in the text (it came from
// an include or a macro); the caller then writes the whole tree.
std::optional<std::string> SpliceSettingsText(std::string_view text, const SettingsTextEdit& edit);
