#include "tools/material_writer/material_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "src/system/cparser.h"

namespace material_writer {
namespace {

constexpr size_t kMaxNames = 128;
constexpr size_t kMaxWords = 32;
constexpr size_t kMaxModifierValues = 4;

// One statement as the file must give it back: its tokens' texts and
// whether each is quoted.
struct Statement {
  std::vector<std::string> texts;
  std::vector<bool> quoted;
  void Add(std::string text, bool isQuoted) {
    texts.push_back(std::move(text));
    quoted.push_back(isQuoted);
  }
};

bool IsWord(const std::string& text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
    return false;
  for (const char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string Line(const Statement& statement) {
  std::string line;
  for (size_t i = 0; i < statement.texts.size(); ++i) {
    if (i > 0) line += ' ';
    line += statement.quoted[i] ? "\"" + statement.texts[i] + "\"" : statement.texts[i];
  }
  return line;
}

std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

const char* StringOf(const rapidjson::Value& value) {
  return value.IsString() ? value.GetString() : nullptr;
}

class Writer {
 public:
  explicit Writer(std::string& error) : error_(error) {}

  bool Describe(const rapidjson::Value& d) {
    if (!d.IsObject()) return Fail("the description is no JSON object");
    const char* const name = d.HasMember("name") ? StringOf(d["name"]) : "material";
    if (name == nullptr) return Fail("\"name\" is no string");
    Statement header;
    header.Add("material", false);
    header.Add(name, true);
    if (d.HasMember("class")) {
      const char* const className = StringOf(d["class"]);
      if (className == nullptr || !IsWord(className)) return Fail("\"class\" must be a class name");
      header.Add(":", false);
      header.Add(className, false);
    }
    statements_.push_back(header);
    if (d.HasMember("keys") && !Keys(d["keys"])) return false;
    if (d.HasMember("textures") && !Textures(d["textures"])) return false;
    if (d.HasMember("modifiers") && !Modifiers(d["modifiers"])) return false;
    return true;
  }

  std::string Text() const {
    std::string text = Line(statements_[0]) + "\n{\n";
    for (size_t i = 1; i < statements_.size(); ++i) text += "\t" + Line(statements_[i]) + "\n";
    return text + "}\n";
  }

  // Whether the text tokenizes into the statements, line by line.
  bool ReadsBack(const std::string& text) {
    zrn::CParser parser;
    parser.SetErrorReporting(false);
    if (parser.AddSource("written.emat", text.c_str(), static_cast<uint32_t>(text.size())) != 0)
      return Fail("the written text does not tokenize");
    std::vector<Statement> read;
    for (uint32_t line = 0; line < parser.LineCount(); ++line) {
      parser.SetLine(line);
      Statement statement;
      for (const zrn::CParserToken* token = parser.Token(); token != nullptr;
           parser.NextToken(false), token = parser.Token())
        statement.Add(token->text, token->type == zrn::kTokenQuotedString);
      read.push_back(statement);
    }
    // The braces stand on their own lines around the statements.
    if (read.size() != statements_.size() + 2) return Fail("a value would change the file's lines");
    for (size_t i = 0; i < statements_.size(); ++i) {
      const Statement& got = read[i == 0 ? 0 : i + 1];
      if (got.texts != statements_[i].texts || got.quoted != statements_[i].quoted)
        return Fail("\"" + Line(statements_[i]) + "\" would be read back as \"" + Line(got) + "\"");
    }
    return true;
  }

 private:
  bool Fail(const std::string& reason) {
    error_ = reason;
    return false;
  }

  bool NewKey(const std::string& key) {
    if (!IsWord(key)) return Fail("\"" + key + "\" is no key");
    if (key == "VCMod" || key == "TCMod" || key == "material")
      return Fail("\"" + key + "\" is no key");
    // A key said twice is one variable: the file would hold only the last.
    if (!keys_.insert(key).second && key != "SurfParm")
      return Fail("the key \"" + key + "\" is given twice");
    return true;
  }

  bool Keys(const rapidjson::Value& keys) {
    if (!keys.IsArray()) return Fail("\"keys\" is no array");
    for (const rapidjson::Value& pair : keys.GetArray()) {
      if (!pair.IsArray() || pair.Size() != 2 || !pair[0].IsString() || !pair[1].IsString())
        return Fail("a key is a pair of strings");
      const std::string key = pair[0].GetString();
      const std::string value = pair[1].GetString();
      if (!NewKey(key)) return false;
      if (value.empty()) return Fail("the key \"" + key + "\" has no value");
      Statement statement;
      statement.Add(key, false);
      // A bare word or number stays bare; anything else is quoted.
      statement.Add(value, !IsWord(value) && !IsNumber(value));
      statements_.push_back(statement);
    }
    return true;
  }

  static bool IsNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() &&
           text.find_first_of(" \t+") == std::string::npos;
  }

  bool Textures(const rapidjson::Value& textures) {
    if (!textures.IsArray()) return Fail("\"textures\" is no array");
    for (const rapidjson::Value& texture : textures.GetArray()) {
      if (!texture.IsObject() || !texture.HasMember("key") || !texture["key"].IsString() ||
          !texture.HasMember("names") || !texture["names"].IsArray())
        return Fail("a texture has a \"key\" and its \"names\"");
      const std::string key = texture["key"].GetString();
      if (!NewKey(key)) return false;
      Statement statement;
      statement.Add(key, false);
      const auto names = texture["names"].GetArray();
      if (names.Empty() || names.Size() > kMaxNames)
        return Fail("the texture \"" + key + "\" needs 1 to 128 names");
      for (const rapidjson::Value& name : names) {
        if (!name.IsString() || name.GetStringLength() == 0)
          return Fail("a texture name is a non-empty string");
        statement.Add(name.GetString(), true);
      }
      std::set<std::string> options;
      if (texture.HasMember("options")) {
        if (!texture["options"].IsArray()) return Fail("\"options\" is no array");
        for (const rapidjson::Value& option : texture["options"].GetArray()) {
          if (!option.IsString() || !IsWord(option.GetString()) ||
              std::strcmp(option.GetString(), "anim") == 0)
            return Fail("a texture option is a word other than anim");
          if (!options.insert(option.GetString()).second)
            return Fail("the option \"" + std::string(option.GetString()) + "\" is given twice");
          statement.Add(option.GetString(), false);
        }
      }
      if (texture.HasMember("rate")) {
        const rapidjson::Value& rate = texture["rate"];
        if (!rate.IsNumber() || rate.GetDouble() < 0 || rate.GetDouble() > 655 ||
            std::trunc(rate.GetDouble()) != rate.GetDouble())
          return Fail("a rate is a whole number of frames per second, 0 to 655");
        if (rate.GetDouble() > 0) {
          statement.Add("anim", false);
          statement.Add("(", false);
          statement.Add(NumberText(rate.GetDouble()), false);
          statement.Add(")", false);
          options.insert("anim");
        }
      }
      if (options.size() > kMaxWords) return Fail("more than 32 options for \"" + key + "\"");
      statements_.push_back(statement);
    }
    return true;
  }

  bool Modifiers(const rapidjson::Value& modifiers) {
    if (!modifiers.IsArray()) return Fail("\"modifiers\" is no array");
    if (modifiers.Size() > 256) return Fail("more than 256 modifiers");
    for (const rapidjson::Value& modifier : modifiers.GetArray()) {
      const char* const function = modifier.IsObject() && modifier.HasMember("function")
                                       ? StringOf(modifier["function"])
                                       : nullptr;
      if (function == nullptr) return Fail("a modifier has a \"function\"");
      const std::string text = function;
      const size_t blank = text.find(' ');
      const std::string first = text.substr(0, blank);
      if (blank == std::string::npos || (first != "TCMod" && first != "VCMod") ||
          !IsWord(text.substr(blank + 1)))
        return Fail("\"" + text + "\" is no modifier function");
      Statement statement;
      statement.Add(first, false);
      statement.Add(text.substr(blank + 1), false);
      if (modifier.HasMember("values")) {
        const rapidjson::Value& values = modifier["values"];
        if (!values.IsArray() || values.Size() > kMaxModifierValues)
          return Fail("a modifier has at most four values");
        for (const rapidjson::Value& value : values.GetArray()) {
          if (!value.IsNumber() || !std::isfinite(value.GetDouble()))
            return Fail("a modifier value is a finite number");
          statement.Add(NumberText(value.GetDouble()), false);
        }
      }
      statements_.push_back(statement);
    }
    return true;
  }

  std::string& error_;
  std::vector<Statement> statements_;
  std::set<std::string> keys_;
};

}  // namespace

std::string WriteMaterialFile(const rapidjson::Value& description, std::string& error) {
  error.clear();
  Writer writer(error);
  if (!writer.Describe(description)) return std::string();
  const std::string text = writer.Text();
  return writer.ReadsBack(text) ? text : std::string();
}

std::string WriteMaterialFileFromJson(const std::string& json, std::string& error) {
  rapidjson::Document description;
  description.Parse(json.c_str());
  if (description.HasParseError()) {
    error = "the description is no JSON document";
    return std::string();
  }
  return WriteMaterialFile(description, error);
}

}  // namespace material_writer
