// The material file, read through the engine tokenizer: elements usually
// stand one per line. Materials are "<rbmaterial name=... />", combiners
// "<materialcombiner name=... other=... />", inside "<meq>" ... "</meq>".

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/physics/bullet_manager.h"
#include "src/physics/material_type_names.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

constexpr uint32_t kMaterialLogChannel = 8;

bool Is(const CParserToken* token, const char* text) {
  return token != nullptr && std::strcmp(token->text, text) == 0;
}

// Text with no leading number gives 0 and whatever follows the number is ignored, so "0.8x" reads
// as 0.8. A value too large for a float gives infinity, which Number() turns down.
float ReadNumber(const std::string& value) { return std::strtof(value.c_str(), nullptr); }

}  // namespace

// Walks the tokenized file line by line and applies its elements to the
// manager, whose lock the caller holds.
class MaterialFileReader {
 public:
  MaterialFileReader(BulletManager& manager, CParser& parser, const char* fileName)
      : manager_(manager), parser_(parser), fileName_(fileName != nullptr ? fileName : "") {}

  // False on a parse error.
  bool Read() {
    for (uint32_t line = 0; line < parser_.LineCount(); ++line) {
      parser_.SetLine(line);
      // Only a line that begins with "<" is looked into; other lines are skipped whole.
      if (!Is(parser_.Token(), "<")) continue;
      // A file written without line breaks holds all its elements on one
      // line: each is read, not only the line's first.
      while (parser_.Token() != nullptr) {
        // Steps over what an element not known here leaves behind, such as its attributes, up to
        // the next "<".
        if (!Is(parser_.Token(), "<")) {
          parser_.NextToken(false);
          continue;
        }
        if (!Require()) return false;
        if (Is(parser_.Token(), "!")) break;  // a comment runs to the line end
        if (Is(parser_.Token(), "/")) {
          if (!Require()) return false;
          // The closing "</meq>" ends the reading with success, so elements after it are not
          // applied. Other closing tags are passed over.
          if (Is(parser_.Token(), "meq")) return true;
        } else if (Is(parser_.Token(), "rbmaterial")) {
          if (!Require() || !ReadMaterial()) return false;
        } else if (Is(parser_.Token(), "materialcombiner")) {
          if (!Require() || !ReadCombiner()) return false;
        }
        // A closed element leaves the cursor on its ">", which is passed here.
        parser_.NextToken(false);
      }
    }
    return true;
  }

 private:
  // The values of one element, gathered before a material is touched. An attribute left out keeps
  // the default given here, so a second element of the same name resets that field rather than
  // keeping the earlier number.
  struct MaterialValues {
    std::string name;
    float friction = 1.5f;
    float restitution = 0.0f;
    float lateralStiffness = 1.0f;
    float longitudinalStiffness = 1.0f;
    bool replace = false;
    bool singleSided = false;
    std::string type;
  };

  // kDropped means the line ended between attributes without "/>": the element is ignored and
  // reading goes on. kError means it ended right after "/", which stops the whole file.
  enum class Step { kAttribute, kClosed, kDropped, kError };

  // Moves to the next token of the line, which must exist.
  bool Require() {
    if (parser_.NextToken(false)) return true;
    // The position may be negative; 0 is then reported instead of using it as an index.
    const int32_t line = parser_.CurrentLine();
    EngineLog(kLogError, kMaterialLogChannel, "Physics materials '%s' line %u: unexpected end of line",
             fileName_.c_str(), line >= 0 ? parser_.LineAt(static_cast<uint32_t>(line)).sourceLine : 0u);
    return false;
  }

  // Reads one attribute or the closing "/>" at the cursor.
  Step NextAttribute(std::string& key, std::string& value) {
    const CParserToken* const token = parser_.Token();
    if (token == nullptr) return Step::kDropped;
    if (Is(token, "/")) {
      if (!Require()) return Step::kError;
      if (Is(parser_.Token(), ">")) return Step::kClosed;
      // A "/" without ">" behind it is passed over, and the token after it starts the next
      // attribute.
      return NextAttribute(key, value);
    }
    key = token->text;
    value.clear();
    parser_.NextToken(false);
    if (!Is(parser_.Token(), "=")) {
      // A word without "=" comes back with an empty key, which matches no name in the callers. The
      // cursor already stands on the token after it: in "a b=1" the first call yields nothing and
      // the second yields b with 1.
      key.clear();
      return Step::kAttribute;
    }
    parser_.NextToken(false);
    // With nothing after "=" the value stays empty, and the next call reports the element as
    // dropped.
    if (const CParserToken* const valueToken = parser_.Token()) {
      value = valueToken->text;
      parser_.NextToken(false);
    }
    return Step::kAttribute;
  }

  // A number of outside input: a negative or non-finite one keeps what the
  // field holds, and the element is reported once.
  void Number(const std::string& value, float& field, bool& rejected) {
    const float number = ReadNumber(value);
    if (IsUsableMaterialNumber(number)) {
      field = number;
    } else {
      rejected = true;
    }
  }

  void ReportRejected(bool rejected, const std::string& name) {
    if (!rejected) return;
    EngineLog(kLogError, kMaterialLogChannel,
             "Physics materials '%s', material '%s': a negative or non-finite number keeps its default",
             fileName_.c_str(), name.c_str());
  }

  void ResolveType(PhysicsMaterial& material, const std::string& value) {
    // For the value "metal" the constant looked up is "MATERIAL_METAL". If that constant is 3, the
    // type becomes 3 << 24, or 0x03000000: the number sits in the top byte. An unknown name leaves
    // the type as it was.
    std::string constant = "MATERIAL_" + value;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : constant) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int32_t found = 0;
    if (GetMaterialTypeNames().Find(constant, found)) {
      material.type = static_cast<uint32_t>(found) << 24;
    } else {
      EngineLog(kLogError, kMaterialLogChannel, "Material '%s' has bad type reference '%s'",
               material.Name().c_str(), value.c_str());
    }
  }

  // Expects the cursor on the token after the element's name. Nothing is applied until "/>" is
  // seen, so a dropped element changes no material and still returns true.
  bool ReadMaterial() {
    MaterialValues values;
    bool rejected = false;
    std::string key;
    std::string value;
    for (;;) {
      const Step step = NextAttribute(key, value);
      if (step == Step::kError) return false;
      if (step == Step::kDropped) return true;
      if (step == Step::kClosed) break;
      if (key == "name") {
        values.name = value;
      } else if (key == "friction") {
        Number(value, values.friction, rejected);
      } else if (key == "restitution") {
        Number(value, values.restitution, rejected);
      } else if (key == "lateralstiffness") {
        Number(value, values.lateralStiffness, rejected);
      } else if (key == "longitudalstiffness") {
        Number(value, values.longitudinalStiffness, rejected);
      } else if (key == "operation") {
        if (value == "replace") values.replace = true;
      } else if (key == "type") {
        values.type = value;
      } else if (key == "singlesided") {
        values.singleSided = std::atoi(value.c_str()) != 0;
      }
    }
    // Reported only after the loop because the name may stand behind the bad number.
    ReportRejected(rejected, values.name);
    PhysicsMaterial* const found = manager_.GetOrCreateMaterial(values.name);
    // A material of another kind under this name keeps its numbers; only its type can still change
    // below.
    auto* const material = found->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)
                               ? static_cast<BulletPhysicsMaterial*>(found)
                               : nullptr;
    if (material != nullptr) {
      ContactMaterial& contact = material->Contact();
      material->friction = values.friction;
      material->restitution = values.restitution;
      material->lateralStiffness = values.lateralStiffness;
      material->longitudinalStiffness = values.longitudinalStiffness;
      material->singleSided = values.singleSided;
      contact.friction = values.friction;
      contact.restitution = values.restitution;
      contact.singleSided = values.singleSided;
      // The longitudinal value goes first, the reverse of the order in which the fields are
      // declared.
      contact.SetStiffness(values.longitudinalStiffness, values.lateralStiffness);
      // Replacing is only switched on here; an element without it leaves the combine mode alone.
      if (values.replace) contact.combineMode = ContactMaterial::kReplace;
    }
    if (!values.type.empty()) ResolveType(*found, values.type);
    found->Release();
    return true;
  }

  // Builds a material for one pair: values start from the "name" material, later attributes
  // override them, and the result is entered only if the element was closed and both materials
  // were found. Each way out of the loop passes through the releases at the end, so there is no
  // early return.
  bool ReadCombiner() {
    auto* const combiner = new BulletPhysicsMaterialCombiner();
    BulletPhysicsMaterial* base = nullptr;
    BulletPhysicsMaterial* other = nullptr;
    std::string baseName;
    bool stiffnessSet = false;
    bool rejected = false;
    bool closed = false;
    bool failed = false;
    std::string key;
    std::string value;
    ContactMaterial& contact = combiner->Contact();
    for (;;) {
      const Step step = NextAttribute(key, value);
      if (step == Step::kError) failed = true;
      if (step != Step::kAttribute) {
        closed = step == Step::kClosed;
        break;
      }
      if (key == "name") {
        baseName = value;
        // Lookup takes its new reference before Replace gives up the old one, so a repeated "name"
        // neither leaks nor releases too early.
        Replace(base, Lookup(value));
        if (base == nullptr) {
          EngineLog(kLogError, kMaterialLogChannel, "Material '%s' for combiner do not exist", value.c_str());
          continue;
        }
        // Copying happens when "name" is read, so attribute order matters. With a base friction of
        // 1.5, friction=0.4 after the name gives 0.4, while before the name it is overwritten by
        // 1.5.
        combiner->type = base->type;
        combiner->restitution = base->restitution;
        combiner->friction = base->friction;
        combiner->lateralStiffness = base->lateralStiffness;
        combiner->longitudinalStiffness = base->longitudinalStiffness;
        contact.friction = base->Contact().friction;
        contact.restitution = base->Contact().restitution;
        if (base->Contact().hasStiffness) {
          contact.SetStiffness(base->Contact().stiffness[0], base->Contact().stiffness[1]);
        }
      } else if (key == "other") {
        Replace(other, Lookup(value));
        combiner->other = other;
        if (other == nullptr) {
          EngineLog(kLogError, kMaterialLogChannel, "Other material '%s' for combiner do not exist",
                   value.c_str());
        }
      } else if (key == "friction") {
        // A rejected number keeps what the combiner holds, which after "name" is the base
        // material's value.
        Number(value, combiner->friction, rejected);
        contact.friction = combiner->friction;
      } else if (key == "restitution") {
        Number(value, combiner->restitution, rejected);
        contact.restitution = combiner->restitution;
      } else if (key == "operation") {
        if (value == "replace") contact.combineMode = ContactMaterial::kReplace;
      } else if (key == "lateralstiffness") {
        Number(value, combiner->lateralStiffness, rejected);
        stiffnessSet = true;
      } else if (key == "longitudalstiffness") {
        Number(value, combiner->longitudinalStiffness, rejected);
        stiffnessSet = true;
      } else if (key == "type") {
        if (!value.empty()) ResolveType(*combiner, value);
      }
    }
    if (closed) {
      ReportRejected(rejected, baseName);
      // Applied after the loop so that both numbers are final. If only one was given, the other is
      // the value already held, usually the one copied from the base.
      if (stiffnessSet) contact.SetStiffness(combiner->longitudinalStiffness, combiner->lateralStiffness);
      if (base != nullptr && other != nullptr) {
        // Entered on both sides, so the pair is found whichever of the two materials is asked.
        base->Contact().AddCombination(&other->Contact(), &contact);
        other->Contact().AddCombination(&base->Contact(), &contact);
        combiner->SetName("aa");
        manager_.RegisterMaterial(*combiner);
      }
    }
    combiner->Release();
    Replace(base, nullptr);
    Replace(other, nullptr);
    return !failed;
  }

  // A Bullet material of that name with a reference, or null.
  BulletPhysicsMaterial* Lookup(const std::string& name) {
    PhysicsMaterial* const found = manager_.FindLocked(name);
    if (found == nullptr) return nullptr;
    if (!found->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) {
      found->Release();
      return nullptr;
    }
    return static_cast<BulletPhysicsMaterial*>(found);
  }

  // Takes over the reference that comes with next without adding one; passing null just lets go of
  // the held one.
  static void Replace(BulletPhysicsMaterial*& held, BulletPhysicsMaterial* next) {
    if (held != nullptr) held->Release();
    held = next;
  }

  BulletManager& manager_;
  CParser& parser_;
  const std::string fileName_;
};

bool BulletManager::LoadMaterials(const char* fileName) {
  CParser parser;
  parser.SetErrorReporting(false);
  // AddFile reports success as 0. A null name counts as unreadable and so leads to the built-in
  // materials.
  const bool readable = fileName != nullptr && parser.AddFile(fileName, true) == 0;
  return LoadMaterialsFrom(parser, readable, fileName);
}

bool BulletManager::LoadMaterialsFromText(const char* name, std::string_view text) {
  CParser parser;
  parser.SetErrorReporting(false);
  const bool readable = parser.AddSource(name, text.data(), static_cast<uint32_t>(text.size())) == 0;
  return LoadMaterialsFrom(parser, readable, name);
}

// Replaces all materials under the lock. An unreadable source loads the built-in set and still
// returns true; false means a parse error, in which case the elements applied before it stay and
// the types are not rebuilt.
bool BulletManager::LoadMaterialsFrom(CParser& parser, bool readable, const char* fileName) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  ClearMaterials();
  bool parsed = true;
  materialFileName_.clear();
  if (!readable) {
    LoadBuiltInMaterials();
  } else {
    materialFileName_ = fileName != nullptr ? fileName : "";
    MaterialFileReader reader(*this, parser, fileName);
    parsed = reader.Read();
    if (parsed) RebuildMaterialTypes();
  }
  // Looked up again after every load, failed ones included, because the old pointer refers to the
  // cleared set. The reference from FindLocked is kept in the member, which is null if no such
  // material exists.
  if (defaultMaterial_ != nullptr) defaultMaterial_->Release();
  defaultMaterial_ = FindLocked("material/default");
  return parsed;
}

}  // namespace zrn
