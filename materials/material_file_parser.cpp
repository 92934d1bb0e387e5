#include "materials/material_file_parser.h"

#include <strings.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "materials/material.h"
#include "materials/material_class.h"
#include "materials/material_file_keys.h"
#include "materials/material_file_options.h"
#include "materials/material_file_source.h"
#include "materials/material_script_scope.h"
#include "materials/material_system.h"
#include "src/physics/material_type_names.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/parser_keywords.h"
#include "src/system/streams.h"

namespace zrn {
namespace {

constexpr int32_t kParsedColorType = 7;
constexpr int32_t kParsedTextureType = 9;
constexpr int32_t kParsedBoolType = 10;
constexpr int32_t kParsedFlagsType = 13;
// A script reference that names nothing is logged apart from the parse.
constexpr uint32_t kScriptReferenceChannel = 0x4000;
constexpr size_t kStackFileBytes = 4096;

// The tokenizer's reports land in the material system's log with the file
// and line, where an admin looks for a broken mod.
class MaterialFileErrors final : public CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override {
    EngineLog(kind == kError ? kLogError : kLogWarning, kMaterialLogChannel, "%s(%d): error: %s",
              file, line, message);
  }
};

// A symbol of one character: the tokenizer gives symbols, and only them,
// the symbol type (with the keyword table's text), so the type and the
// letter tell it without looking the keyword up.
bool IsSymbol(const CParserToken* token, char symbol) {
  return token != nullptr && token->type == kTokenSymbol && token->text[0] == symbol &&
         token->text[1] == '\0';
}

bool IsWord(const CParserToken* token, const char* word) {
  return token != nullptr && token->type == kTokenString && token->text[0] == word[0] &&
         std::strcmp(token->text, word) == 0;
}

// "VCMod" or "TCMod" in any case; most lines are keys, told apart by their
// first letters before a full comparison.
bool IsModifierWord(const char* text) {
  const char first = static_cast<char>(text[0] | 0x20);
  if ((first != 'v' && first != 't') || (text[1] | 0x20) != 'c') return false;
  return strcasecmp(text, "VCMod") == 0 || strcasecmp(text, "TCMod") == 0;
}

bool IsNumber(const CParserToken* token) {
  return token->type == kTokenNumber || token->type == kTokenHexadecimal;
}

const PropertyChoice* FindChoice(const MaterialVarDef& definition, std::string_view name) {
  for (const PropertyChoice& choice : definition.Choices())
    if (IsChoiceNamed(choice, name)) return &choice;
  return nullptr;
}

// "MATERIAL_" and the surface word in upper case, the name of the physical
// material's script constant: a usual word is spelled on the stack.
class SurfaceConstantName {
 public:
  explicit SurfaceConstantName(std::string_view word) {
    static constexpr std::string_view kPrefix = "MATERIAL_";
    const size_t size = kPrefix.size() + word.size();
    char* const text = size <= sizeof local_ ? local_ : (large_.resize(size), large_.data());
    kPrefix.copy(text, kPrefix.size());
    for (size_t i = 0; i < word.size(); ++i) {
      const char c = word[i];
      text[kPrefix.size() + i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    view_ = {text, size};
  }
  SurfaceConstantName(const SurfaceConstantName&) = delete;
  SurfaceConstantName& operator=(const SurfaceConstantName&) = delete;
  std::string_view View() const { return view_; }

 private:
  char local_[64];
  std::string large_;
  std::string_view view_;
};

// The text of each byte value as a colour component, "0.2510" for 64:
// written once, so a packed colour costs three copies.
struct ComponentTexts {
  ComponentTexts() {
    const double scale = static_cast<double>(1.0f / 255.0f);
    for (unsigned int byte = 0; byte < 256; ++byte)
      std::snprintf(texts[byte], sizeof texts[byte], "%.4lf", byte * scale);
  }
  char texts[256][8];
};

int HexadecimalDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// strtoul in base 16 of a hexadecimal token ("0x" and digits, no sign or
// space in front): the largest value when it does not fit.
unsigned long ReadHexadecimal(const char* p) {
  if (p[0] == '0' && (p[1] | 0x20) == 'x' && HexadecimalDigit(p[2]) >= 0) p += 2;
  unsigned long value = 0;
  bool overflow = false;
  for (int digit = HexadecimalDigit(*p); digit >= 0; digit = HexadecimalDigit(*++p)) {
    overflow = overflow || (value >> (sizeof value * 8 - 4)) != 0;
    value = (value << 4) | static_cast<unsigned long>(digit);
  }
  return overflow ? ULONG_MAX : value;
}

// The packed colour of a hexadecimal token as the text of its three
// components, the lowest byte first; the top byte is not used.
struct PackedColorText {
  explicit PackedColorText(const char* token) {
    static const ComponentTexts kComponents;
    const unsigned long packed = ReadHexadecimal(token);
    for (unsigned int shift = 0; shift < 24; shift += 8) {
      if (shift != 0) text[size++] = ' ';
      for (const char* c = kComponents.texts[(packed >> shift) & 0xFF]; *c != '\0'; ++c)
        text[size++] = *c;
    }
  }
  std::string_view View() const { return {text, size}; }
  char text[3 * 8] = {};
  size_t size = 0;
};

// The texts of one texture line's names or options, as many as a line may
// hold, without an allocation per line.
struct TokenList {
  bool Add(const char* text) {
    if (size == MaterialFileLimits::kMaxTextureLineTokens) return false;
    texts[size++] = text;
    return true;
  }
  std::span<const char* const> View() const { return {texts.data(), size}; }
  std::array<const char*, MaterialFileLimits::kMaxTextureLineTokens> texts;
  size_t size = 0;
};

// Walks the tokenized file line by line into the source. The material
// exists from the header on and carries the reference its lookup or
// creation gave it.
class MaterialFileReader {
 public:
  MaterialFileReader(IMaterialSystem& system, MaterialSource& source, ResourceName name,
                     CParser& parser)
      : system_(system),
        source_(source),
        name_(std::move(name)),
        file_(name_.Name() != nullptr ? name_.Name() : ""),
        parser_(parser) {}

  Material* Read() {
    for (uint32_t line = 0; line < parser_.LineCount(); ++line) {
      parser_.SetLine(line);
      const CParserToken* const first = parser_.Token();
      if (first == nullptr || IsSymbol(first, '{')) continue;
      if (IsSymbol(first, '}')) return Close();
      if (material_ != nullptr && !accepted_) continue;
      if (IsWord(first, "material")) {
        if (!Header()) return result_;
      } else if (material_ == nullptr) {
        ParserError(parser_, "%s (material %s)", "Out of sequence", file_);
      } else if (IsModifierWord(first->text)) {
        ModifierLine();
      } else if (!KeyLine(*first)) {
        return material_;
      }
    }
    return material_;
  }

 private:
  enum class TextureLine { kSet, kFailed, kCapped };

  Material* Close() {
    if (material_ == nullptr) {
      ParserError(parser_, "%s (material %s)", "Out of sequence", file_);
      return nullptr;
    }
    source_.Apply();
    return material_;
  }

  // False when the parse ends; result_ then holds its answer.
  bool Header() {
    if (material_ != nullptr) {
      ParserError(parser_, "%s (last material %s)", "Out of sequence", material_->NameText());
      return End(material_);
    }
    if (!parser_.NextToken(false) || parser_.Token()->type != kTokenQuotedString) {
      ParserError(parser_, "Expecting a quoted material name after 'material' in %s", file_);
      return End(nullptr);
    }
    // One look-up under the material lock: a material of that name comes
    // with a reference added, a new one with the table's only. A name is
    // taken exactly when a material holds it, so this finds every taken name.
    Material* const material = system_.GetOrCreateMaterial(name_);
    material_ = material;
    MaterialClass* materialClass = material->GetClass();
    bool classKnown = true;
    if (parser_.NextToken(false) && IsSymbol(parser_.Token(), ':')) {
      if (!parser_.NextToken(true)) {
        ParserError(parser_, "Expecting ':' in %s!", file_);
        return End(material);
      }
      // The token's text lives as long as the parser.
      const char* const className = parser_.Token()->text;
      const bool noClass = strcasecmp(className, "null") == 0;
      MaterialClass* const found = noClass ? nullptr : system_.FindClass(className);
      if (!noClass && found == nullptr) {
        ParserError(parser_, "Unknown material class %s in %s", className, file_);
        classKnown = false;
      }
      if (parser_.NextToken(false)) {
        if (!IsSymbol(parser_.Token(), '(')) {
          ParserError(parser_, "Expecting '{' in %s", file_);
          return End(material);
        }
        if (!parser_.NextToken(false) || !parser_.NextToken(false) ||
            !IsSymbol(parser_.Token(), ')')) {
          ParserError(parser_, "Unexpected error in %s", file_);
          return End(material);
        }
      }
      if (noClass) {
        material->SetClass(nullptr);
        materialClass = nullptr;
      } else if (found != nullptr) {
        if (!material->SetClass(found)) {
          ParserError(parser_, "Can't set material class %s for %s",
                      std::string(ClassNameOf(found)).c_str(), file_);
          // The lines are still read; the closing brace applies nothing.
          accepted_ = true;
          return true;
        }
        materialClass = found;
      }
    }
    // The source holds the name from here on, and with it the text file_
    // points at; a file binds its source once.
    source_.Bind(std::move(name_), material, materialClass);
    accepted_ = classKnown;
    return true;
  }

  bool End(Material* result) {
    result_ = result;
    return false;
  }

  // False when the parse ends.
  bool KeyLine(const CParserToken& first) {
    // The token's text lives as long as the parser: the key is read in place.
    const std::string_view key(first.text);
    const MaterialVarDef* definition = nullptr;
    fileKey_ = nullptr;
    if (const MaterialFileKeys* const keys = ClassKeys()) {
      fileKey_ = keys->Find(key);
      if (fileKey_ != nullptr) definition = fileKey_->definition;
    } else {
      definition = system_.FindCommonParameter(first.text);
    }
    if (definition == nullptr) {
      ParserError(parser_, "Unknown material keyword %s in %s", first.text, file_);
      return true;
    }
    if (!parser_.NextToken(true)) {
      ParserError(parser_, "Unexpecting error in %s", file_);
      return false;
    }
    if (!HasRoomFor(key)) return true;
    const CParserToken& value = *parser_.Token();
    if (IsSymbol(&value, '(')) {
      BoundValue(*definition, key);
      return true;
    }
    bool set = true;
    switch (definition->Type()) {
      case 1:
      case 4:
      case 5:
      case 8:
      case 11:
      case 15:
        Keyed(source_.SetVarText(definition->Type(), key, value.text, &definition->Choices()));
        break;
      case kParsedColorType:
        Keyed(source_.SetVarText(kParsedColorType, key,
                                 value.type == kTokenHexadecimal
                                     ? PackedColorText(value.text).View()
                                     : std::string_view(value.text),
                                 &definition->Choices()));
        break;
      case kParsedBoolType:
        BoolValue(key, value.text);
        break;
      case kParsedTextureType: {
        const TextureLine line = TextureValue(*definition, key);
        if (line == TextureLine::kCapped) return true;
        set = line == TextureLine::kSet;
        break;
      }
      case kParsedFlagsType:
        if (key == "SurfParm") {
          SurfaceWord(*definition);
        } else if (key == "PassMask") {
          PassMask(*definition);
        } else {
          set = false;
        }
        break;
      default:
        set = false;
        break;
    }
    if (!set) ParserError(parser_, "Can't set '%s' variable in %s", first.text, file_);
    return true;
  }

  // The key table of the class the source is bound to, found once per
  // class; null without a class.
  const MaterialFileKeys* ClassKeys() {
    const MaterialClass* const materialClass = source_.Class();
    if (materialClass != keysClass_) {
      keysClass_ = materialClass;
      keys_ = materialClass != nullptr ? &materialClass->FileKeys() : nullptr;
    }
    return keys_;
  }

  // Marks the var with the key of the line being read, so that applying
  // the source finds its row without a second lookup.
  template <typename Var>
  Var& Keyed(Var& var) {
    var.key = fileKey_;
    return var;
  }

  // Whether one more key fits; past the bound the rest are reported once.
  bool HasRoomFor(std::string_view key) {
    if (source_.Vars().size() < MaterialFileLimits::kMaxKeys || source_.FindVar(key) >= 0)
      return true;
    if (!keysReported_)
      ParserError(parser_, "More than %zu keys in %s: the rest are ignored",
                  MaterialFileLimits::kMaxKeys, file_);
    keysReported_ = true;
    return false;
  }

  void BoundValue(const MaterialVarDef& definition, std::string_view key) {
    const ScriptValueRef* variable = nullptr;
    if (SourceRef(variable) && IsSourceCompatible(definition.Type(), variable)) {
      Keyed(source_.SetVarSource(definition.Type(), key, variable->source));
    } else if (variable == nullptr) {
      ParserError(parser_, "%s in %s", "Incompatible parameter", file_);
    } else {
      ParserError(parser_, "%s %s in %s", "Incompatible parameter",
                  variable->name != nullptr ? variable->name : "", file_);
    }
  }

  void BoolValue(std::string_view key, const char* text) {
    if (std::strcmp(text, "true") != 0 && std::strcmp(text, "false") != 0)
      ParserError(parser_, "Bad boolean value '%s' in %s. Only true/false is allowed!", text,
                  file_);
    Keyed(source_.SetVarText(kParsedBoolType, key, text, nullptr));
  }

  void SurfaceWord(const MaterialVarDef& definition) {
    // The token's text lives as long as the parser.
    const std::string_view word = parser_.Token()->text;
    int32_t value = 0;
    if (GetMaterialTypeNames().Find(SurfaceConstantName(word).View(), value)) {
      // The physical material fills the top byte of the surface flags: a
      // value it cannot hold is no material at all.
      const MaterialVarDef* const physMaterial = system_.FindCommonParameter("PhysMaterial");
      if (value >= 0 && value <= 255 && physMaterial != nullptr) {
        if (HasRoomFor("PhysMaterial"))
          source_.SetVarText(physMaterial->Type(), "PhysMaterial", word, &physMaterial->Choices());
      } else {
        ParserError(parser_, "Unknown flag switch '%s' in %s", word.data(), file_);
      }
      return;
    }
    MaterialSource::MatSrcVarFlags& flags = Keyed(source_.GetFlagsVar("SurfParm"));
    if (FindChoice(definition, word) == nullptr) {
      ParserError(parser_, "Unknown flag switch '%s' in %s", word.data(), file_);
    } else if (!flags.AddWord(word)) {
      ReportTooManyWords("SurfParm");
    }
  }

  void PassMask(const MaterialVarDef& definition) {
    uint32_t mask = ~0u;
    for (const CParserToken* token = parser_.Token(); token != nullptr;
         parser_.NextToken(false), token = parser_.Token()) {
      if (const PropertyChoice* const choice = FindChoice(definition, token->text)) {
        mask &= ~static_cast<uint32_t>(choice->value);
      } else {
        ParserError(parser_, "Unknown passmask keyword '%s' in %s'", token->text, file_);
      }
    }
    MaterialSource::MatSrcVarFlags& flags = Keyed(source_.GetFlagsVar("PassMask"));
    for (const PropertyChoice& choice : definition.Choices())
      if (choice.name != nullptr && choice.value != 0 &&
          (mask & static_cast<uint32_t>(choice.value)) == 0 && !flags.AddWord(choice.name))
        ReportTooManyWords("PassMask");
  }

  void ReportTooManyWords(const char* key) {
    ParserError(parser_, "More than %zu words for '%s' in %s", MaterialSource::kMaxWords, key,
                file_);
  }

  // The special name at the cursor: "$" and the word written right after it
  // are one name. Empty when the token starts none.
  std::string SpecialName() {
    const CParserToken* const token = parser_.Token();
    if (token->type == kTokenQuotedString || token->text[0] != '$') return std::string();
    std::string name = token->text;
    if (name == "$") {
      const CParserLine& line = parser_.LineAt(static_cast<uint32_t>(parser_.CurrentLine()));
      const uint32_t next = parser_.TokenIndexInLine() + 1;
      if (next < line.tokenCount) {
        const CParserToken& word = parser_.TokenAt(line.firstToken + next);
        if (word.width == 0 && word.type == kTokenString) {
          name += word.text;
          parser_.NextToken(false);
        }
      }
    }
    return name;
  }

  // The key is a whole token's text, so its view ends at a terminator.
  TextureLine TextureValue(const MaterialVarDef& definition, std::string_view key) {
    // The names and options point into the parser's tokens (or at the
    // special name), which outlive the line.
    TokenList names;
    std::string special;
    for (const CParserToken* token = parser_.Token(); token != nullptr; token = parser_.Token()) {
      if (token->type == kTokenQuotedString) {
        if (!names.Add(token->text)) return TooManyOnTextureLine("texture names", key.data());
      } else if (std::string name = SpecialName(); !name.empty()) {
        if (FindChoice(definition, name) == nullptr) {
          ParserError(parser_, "Unknown special texture name %s", name.c_str());
          return TextureLine::kFailed;
        }
        special = std::move(name);
        names.size = 0;
        names.Add(special.c_str());
      } else {
        break;
      }
      if (!parser_.NextToken(false)) break;
      if (IsSymbol(parser_.Token(), ',') && !parser_.NextToken(true)) return TextureLine::kFailed;
    }

    TokenList options;
    const ValueSource* animSource = nullptr;
    float rate = 0.0f;
    while (parser_.Token() != nullptr) {
      if (!parser_.ExpectType(kTokenString)) return TextureLine::kFailed;
      if (!options.Add(parser_.Token()->text))
        return TooManyOnTextureLine("texture options", key.data());
      if (std::strcmp(parser_.Token()->text, "anim") != 0) {
        parser_.NextToken(false);
        continue;
      }
      if (!special.empty()) {
        ParserError(parser_, "Can't animate special texture '%s'", special.c_str());
        return TextureLine::kFailed;
      }
      if (!parser_.NextToken(true) || !parser_.Expect(KeywordText(Keyword::kOpenParen)) ||
          !parser_.RequireToken())
        return TextureLine::kFailed;
      if (IsNumber(parser_.Token())) {
        rate = std::trunc(static_cast<float>(std::atof(parser_.Token()->text)));
        animSource = nullptr;
        if (!parser_.NextToken(true)) return TextureLine::kFailed;
      } else {
        const ScriptValueRef* variable = nullptr;
        if (!SourceRef(variable)) return TextureLine::kFailed;
        animSource = variable->source;
        rate = 0.0f;
      }
      if (!parser_.Expect(KeywordText(Keyword::kCloseParen))) return TextureLine::kFailed;
    }
    if (names.size == 0) return TextureLine::kFailed;

    MaterialSource::MatSrcVarTexture& texture = Keyed(source_.GetTextureVar(key));
    texture.names.clear();
    texture.words.clear();
    texture.names.reserve(names.size);
    for (const char* const name : names.View())
      texture.names.push_back(system_.MakeTextureName(name));
    for (const char* const option : options.View()) {
      if (texture.AddWord(option)) continue;
      ReportTooManyWords(key.data());
      texture.words.clear();
      texture.names.clear();
      return TextureLine::kCapped;
    }
    texture.source = animSource;
    texture.rate = rate;
    return TextureLine::kSet;
  }

  TextureLine TooManyOnTextureLine(const char* what, const char* key) {
    ParserError(parser_, "More than %zu %s for '%s' in %s",
                MaterialFileLimits::kMaxTextureLineTokens, what, key, file_);
    return TextureLine::kCapped;
  }

  void ModifierLine() {
    const std::string first = parser_.Token()->text;
    const MaterialModifierDef* const modifier =
        parser_.NextToken(false) ? FindMaterialModifier(first, parser_.Token()->text) : nullptr;
    if (modifier == nullptr) {
      ParserError(parser_, "Unimplemented function '%s' in %s", first.c_str(), file_);
      return;
    }
    std::vector<MaterialSource::MatSrcVar> values;
    values.reserve(4);
    parser_.NextToken(false);
    while (parser_.Token() != nullptr) {
      if (values.size() == 4) {
        ParserError(parser_, "Too much values for vcmod/tcmod in %s", file_);
        ParserError(parser_, "%s in %s", "Error in parameters", file_);
        return;
      }
      // Made in place: a var is copied, not moved.
      const int32_t type = modifier->valueTypes[values.size()];
      if (IsNumber(parser_.Token())) {
        values.emplace_back(type, std::string_view()).text = parser_.Token()->text;
        parser_.NextToken(false);
      } else {
        const ScriptValueRef* variable = nullptr;
        if (!SourceRef(variable)) {
          ParserError(parser_, "%s in %s", "Error in parameters", file_);
          return;
        }
        values.emplace_back(type, std::string_view()).source = variable->source;
      }
    }
    if (source_.Modifiers().size() < MaterialFileLimits::kMaxModifiers) {
      source_.AddModifier(modifier->kind, std::move(values));
    } else if (!modifiersReported_) {
      ParserError(parser_, "More than %zu modifiers in %s: the rest are ignored",
                  MaterialFileLimits::kMaxModifiers, file_);
      modifiersReported_ = true;
    }
  }

  // A script variable or constant at the cursor, written bare or in
  // parentheses, as a global or as a class and its member. True only when
  // it names one; the cursor ends behind the reference.
  bool SourceRef(const ScriptValueRef*& variable) {
    variable = nullptr;
    bool parenthesis = false;
    if (IsSymbol(parser_.Token(), '(')) {
      if (!parser_.NextToken(true)) return false;
      parenthesis = true;
    }
    const CParserToken* identifier = parser_.Token();
    if (identifier == nullptr || identifier->type != kTokenString) return false;
    const MaterialScriptScope& scope = TheMaterialScriptScope();
    if (scope.IsClass(identifier->text)) {
      const std::string className = identifier->text;
      if (!parser_.NextToken(true)) return false;
      identifier = parser_.Token();
      if (identifier->type != kTokenString) return false;
      variable = scope.FindMember(className, identifier->text);
    } else {
      variable = scope.FindGlobal(identifier->text);
    }
    bool closed = false;
    if (variable == nullptr) {
      EngineLog(kLogError, kScriptReferenceChannel, "No variable or constant '%s'",
                identifier->text);
      if (!parser_.NextToken(true)) return false;
      closed = IsSymbol(parser_.Token(), ')');
    }
    if (!parenthesis) {
      if (!closed) parser_.NextToken(false);
    } else {
      if (!closed && !parser_.NextToken(true)) return false;
      if (!parser_.Expect(KeywordText(Keyword::kCloseParen))) return false;
    }
    return variable != nullptr;
  }

  IMaterialSystem& system_;
  MaterialSource& source_;
  ResourceName name_;
  const char* const file_;
  CParser& parser_;
  const MaterialFileKey* fileKey_ = nullptr;
  const MaterialClass* keysClass_ = nullptr;
  const MaterialFileKeys* keys_ = nullptr;
  Material* material_ = nullptr;
  Material* result_ = nullptr;
  bool accepted_ = false;
  bool keysReported_ = false;
  bool modifiersReported_ = false;
};

}  // namespace

Material* MaterialSource::Parse(IMaterialSystem& system, ResourceName name, CInputStream& stream) {
  const uint64_t size = stream.Remaining();
  const char* const file = name.Name() != nullptr ? name.Name() : "";
  if (size > MaterialFileLimits::kMaxFileBytes) {
    EngineLog(kLogError, kMaterialLogChannel,
              "Material file %s is larger than %zu bytes: not loaded", file,
              MaterialFileLimits::kMaxFileBytes);
    return nullptr;
  }
  // A usual file is read into room on the stack, a larger one onto the heap.
  std::array<char, kStackFileBytes> local;
  std::string large;
  if (size >= local.size()) large.resize(size);
  char* const data = size < local.size() ? local.data() : large.data();
  const std::string_view text(data, stream.Read(data, size));
  data[text.size()] = '\0';
  // The material lock for the whole read, as a load through the system
  // holds it already: the look-ups, the apply and a release inside take it
  // again cheaply.
  const std::lock_guard<std::recursive_mutex> hold(system.Lock());
  CParser parser;
  MaterialFileErrors errors;
  parser.SetErrorHandler(&errors);
  // Material files stand alone: one from a mod may not pull other files in.
  parser.SetIncludeFilter([](const char*) { return false; });
  if (parser.AddSource(file, text.data(), static_cast<uint32_t>(text.size())) != 0) return nullptr;
  return MaterialFileReader(system, *this, std::move(name), parser).Read();
}

Material* ParseMaterialFile(IMaterialSystem& system, ResourceName name, CInputStream& stream) {
  // Nobody reads this source after its apply.
  MaterialSource source;
  source.handsOverNames_ = true;
  return source.Parse(system, std::move(name), stream);
}

Material* LoadMaterialFile(IMaterialSystem& system, const char* name) {
  CFileInputStream stream(name);
  if (!stream.IsOpen()) return nullptr;
  return ParseMaterialFile(system, ResourceName::FromName(name), stream);
}

}  // namespace zrn
