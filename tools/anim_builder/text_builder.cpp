/*
 * Turns a JSON description into animation text files and lets the engine's loaders check the
 * result. For the single-file kinds, BuildTextKind picks a writer function by format, tries the
 * text with ReadsBack and returns it. For "agr", BuildAuthoredGraphFiles lets WriteGraph build a
 * graph in memory and save it to disk, then loads it, saves it again into a scratch folder and
 * compares the bytes. Bad input anywhere below throws Refused, which these two functions catch and
 * turn into the error text. The graph path swaps the global file system while it runs and puts the
 * previous one back.
 */
#include "tools/anim_builder/text_builder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "animation/anim_core.h"
#include "animation/anim_text_writer.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "resources/resource_manager.h"
#include "src/system/byte_buffer.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"

namespace anim_builder {

namespace text_builder {

using rapidjson::Value;

// The exception that carries a message from any depth of the writers to the catch in BuildTextKind
// or BuildAuthoredGraphFiles. Its text becomes the caller's error as it stands.
struct Refused {
  std::string text;
};

// Being noreturn, it lets a check stand on one line with the code after it relying on the checked
// value.
[[noreturn]] void Refuse(const std::string& text) {
  throw Refused{text};
}

// Gives a required member, which must be a list when array is true and a string otherwise.
// IsObject comes first because rapidjson's HasMember may be asked of objects only; callers also
// rely on this check before their own HasMember calls. The reference points into the description,
// so it lasts as long as the document does.
const Value& Field(const Value& object, const char* name, bool array) {
  if (!object.IsObject() || !object.HasMember(name)) Refuse(std::string(name) + ": missing");
  const Value& value = object[name];
  if (array ? !value.IsArray() : !value.IsString()) Refuse(std::string(name) + (array ? ": a list is expected" : ": a text is expected"));
  return value;
}

// The where argument is the dotted field path that opens the error message, such as
// "groups.columns".
std::string Text(const Value& value, const char* where) {
  if (!value.IsString()) Refuse(std::string(where) + ": a text is expected");
  return value.GetString();
}

// A description without a usable format gives an empty string instead of a refusal, so the kind
// tests can be asked about any JSON value.
std::string Format(const Value& description) {
  if (!description.IsObject() || !description.HasMember("format") || !description["format"].IsString()) return {};
  return description["format"].GetString();
}

// Writes one block with a quoted name on each line. The list's size is not written here, so the
// caller has to write the count before it.
void Names(zrn::AnimTextWriter& writer, const char* hunk, const Value& names, const char* where) {
  writer.OpenBlock(hunk);
  for (const Value& name : names.GetArray()) {
    writer.NewLine();
    writer.WriteQuoted(Text(name, where));
  }
  writer.CloseBlock();
}

std::string Template(const Value& description) {
  std::string out;
  zrn::AnimTextWriter writer(out);
  const Value& groups = Field(description, "groups", true);
  writer.OpenBlock("animsettemplate");
  writer.KeyLine("ngrouptypes");
  writer.WriteInt(static_cast<int32_t>(groups.Size()));
  // The first group is written without a name, and a "name" given for it is ignored. From the
  // second group on the name is required.
  bool first = true;
  for (const Value& group : groups.GetArray()) {
    if (!group.IsObject()) Refuse("groups: objects are expected");
    writer.OpenBlock("groupType");
    if (!first) writer.WriteQuoted(Text(Field(group, "name", false), "groups.name"));
    first = false;
    // Stands in for a missing list, so the counts below become 0 without a separate case. It is a
    // named local because columns and anims may refer to it until the end of the loop body.
    const Value empty(rapidjson::kArrayType);
    const Value& columns = group.HasMember("columns") ? Field(group, "columns", true) : empty;
    const Value& anims = group.HasMember("anims") ? Field(group, "anims", true) : empty;
    writer.KeyLine("ngroupnames");
    writer.WriteInt(static_cast<int32_t>(columns.Size()));
    writer.KeyLine("nanims");
    writer.WriteInt(static_cast<int32_t>(anims.Size()));
    // An empty list gets no block at all; its count of 0 has already been written.
    if (columns.Size() > 0) Names(writer, "groupnames", columns, "groups.columns");
    if (anims.Size() > 0) Names(writer, "anims", anims, "groups.anims");
    writer.CloseBlock();
  }
  writer.CloseBlock();
  return out;
}

std::string Instance(const Value& description) {
  std::string out;
  zrn::AnimTextWriter writer(out);
  writer.OpenBlock("animsetinstance");
  writer.KeyLine("template");
  writer.WriteQuoted(Text(Field(description, "template", false), "template"));
  const Value empty(rapidjson::kArrayType);
  const Value& parents = description.HasMember("parents") ? Field(description, "parents", true) : empty;
  writer.KeyLine("nparents");
  writer.WriteInt(static_cast<int32_t>(parents.Size()));
  for (const Value& parent : parents.GetArray()) {
    writer.KeyLine("parent");
    writer.WriteQuoted(Text(parent, "parents"));
  }
  const Value& animations = Field(description, "animations", true);
  // Counts the pairs as listed: a source given twice counts as two and is written twice.
  writer.KeyLine("nsources");
  writer.WriteInt(static_cast<int32_t>(animations.Size()));
  writer.OpenBlock("animations");
  for (const Value& pair : animations.GetArray()) {
    if (!pair.IsArray() || pair.Size() != 2) Refuse("animations: [source, path] pairs are expected");
    writer.NewLine();
    writer.WriteQuoted(Text(pair[0], "animations"));
    writer.WriteQuoted(Text(pair[1], "animations"));
  }
  writer.CloseBlock();
  writer.CloseBlock();
  return out;
}

// Tells whether a text can be written without quotes. It has to start with a letter or underscore
// and hold no blank, tab or line break; other characters pass, so "foot-left" is a word while
// "2step" and "foot left" are not.
bool IsWord(const std::string& text) {
  // The cast is needed because isalpha is undefined for negative char values, which bytes outside
  // ASCII can have.
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  for (const char c : text)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
  return true;
}

std::string EventTable(const Value& description) {
  std::string out;
  zrn::AnimTextWriter writer(out);
  writer.OpenBlock("eventtable");
  for (const Value& event : Field(description, "events", true).GetArray()) {
    const std::string name = Text(event, "events");
    // Event names are written bare, so a blank inside one would turn it into two words in the
    // file.
    if (!IsWord(name)) Refuse("events: \"" + name + "\" is not a word");
    writer.NewLine();
    writer.WriteWord(name);
  }
  writer.CloseBlock();
  return out;
}

std::string SyncTable(const Value& description) {
  std::string out;
  zrn::AnimTextWriter writer(out);
  writer.OpenBlock("synctable");
  for (const Value& line : Field(description, "lines", true).GetArray()) {
    writer.OpenBlock("syncline");
    writer.WriteQuoted(Text(Field(line, "name", false), "lines.name"));
    for (const Value& entry : Field(line, "entries", true).GetArray()) {
      // The type of the phase is checked here because GetFloat requires a number; the event's type
      // is left to Text on the next line.
      if (!entry.IsArray() || entry.Size() != 2 || !entry[1].IsNumber()) Refuse("lines.entries: [event, phase] pairs are expected");
      const std::string event = Text(entry[0], "lines.entries");
      if (!IsWord(event)) Refuse("lines.entries: \"" + event + "\" is not a word");
      writer.NewLine();
      writer.WriteWord(event);
      writer.WriteFloat(entry[1].GetFloat(), 7);
    }
    writer.CloseBlock();
  }
  writer.CloseBlock();
  return out;
}

// The workspace's resources by name. "declaredInstances" (the instance
// count by default) and "otherKeys" ([key, value] lines the loader skips)
// make files for tests of the loader.
std::string Workspace(const Value& description) {
  std::string out;
  zrn::AnimTextWriter writer(out);
  writer.OpenBlock("animWorkspace");
  const auto line = [&writer](const char* key, const std::string& value) {
    writer.KeyLine(key);
    writer.WriteQuoted(value);
  };
  // Writes a line only when the field is present. A field that is present but not a string is
  // still refused, not skipped.
  const auto optional = [&](const char* field, const char* key) {
    if (description.HasMember(field)) line(key, Text(Field(description, field, false), field));
  };
  optional("template", "animSetTemplate");
  const Value empty(rapidjson::kArrayType);
  const Value& instances = description.HasMember("instances") ? Field(description, "instances", true) : empty;
  // With two instances and "declaredInstances" of 5, the file says 5 and then lists two. Without
  // the field the count matches the list.
  int32_t declared = static_cast<int32_t>(instances.Size());
  if (description.HasMember("declaredInstances")) {
    if (!description["declaredInstances"].IsInt()) Refuse("declaredInstances: a whole number is expected");
    declared = description["declaredInstances"].GetInt();
  }
  writer.KeyLine("NanimSetInstances");
  writer.WriteInt(declared);
  for (const Value& instance : instances.GetArray()) line("animSetInstance", Text(instance, "instances"));
  optional("graph", "animGraph");
  const Value& models = description.HasMember("previewModels") ? Field(description, "previewModels", true) : empty;
  for (const Value& model : models.GetArray()) line("previewModel", Text(model, "previewModels"));
  optional("eventTable", "eventtable");
  optional("syncTable", "synctable");
  const Value& others = description.HasMember("otherKeys") ? Field(description, "otherKeys", true) : empty;
  for (const Value& other : others.GetArray()) {
    if (!other.IsArray() || other.Size() != 2) Refuse("otherKeys: [key, value] pairs are expected");
    const std::string key = Text(other[0], "otherKeys");
    // The key is written bare and so must be a word; the value is quoted and may be any text.
    if (!IsWord(key)) Refuse("otherKeys: \"" + key + "\" is not a word");
    line(key.c_str(), Text(other[1], "otherKeys"));
  }
  writer.CloseBlock();
  return out;
}

// Whether the loader of the kind reads the text back as written.
bool ReadsBack(const std::string& kind, const std::string& text) {
  // For the three kinds tried here, the answer is the loader's own return value. The loaded object
  // is a local and is dropped afterwards.
  zrn::AnimAllocator& allocator = zrn::IAnimAllocatorGlobal::Instance();
  if (kind == "ast") {
    zrn::IAnimSetTemplate animSet(allocator);
    return animSet.Load(text);
  }
  if (kind == "ae") {
    zrn::IAnimEventTable table(allocator);
    return table.Load(text);
  }
  if (kind == "asy") {
    zrn::IAnimSyncTable table(allocator);
    return table.Load(text);
  }
  // An instance or a workspace needs the resources it names; its grammar
  // is the writer's own.
  return true;
}

// Gives the four control blocks as text in a fixed order, with $DebugControls left empty. Without
// "controls" the other three are empty as well, so the graph gets a complete text to read either
// way. A command ["jump", 3] becomes the line: jump 3.
std::string Controls(const Value& description) {
  std::string out = "$Commands {\n";
  const Value empty(rapidjson::kObjectType);
  const Value& controls = description.HasMember("controls") ? description["controls"] : empty;
  const Value emptyList(rapidjson::kArrayType);
  // The return type is spelled out so that the lambda hands back a reference; a plain one would
  // need a copy, and rapidjson values have no copy constructor.
  const auto list = [&](const char* name) -> const Value& {
    return controls.IsObject() && controls.HasMember(name) ? Field(controls, name, true) : emptyList;
  };
  for (const Value& command : list("commands").GetArray()) {
    if (!command.IsArray() || command.Size() != 2 || !command[1].IsInt()) Refuse("controls.commands: [name, id] pairs are expected");
    out += Text(command[0], "controls.commands") + " " + std::to_string(command[1].GetInt()) + "\n";
  }
  out += "}\n$Vars {\n";
  for (const Value& variable : list("vars").GetArray()) out += "#Var " + Text(variable, "controls.vars") + "\n";
  out += "}\n$Expressions {\n";
  for (const Value& expression : list("expressions").GetArray()) {
    if (!expression.IsArray() || expression.Size() != 2) Refuse("controls.expressions: [name, text] pairs are expected");
    std::string text;
    for (const char c : Text(expression[1], "controls.expressions")) {
      // The expression is itself put in quotes, so a quote inside it gets a backslash: name ==
      // "run" is written as name == \"run\".
      if (c == '"') text += '\\';
      text += c;
    }
    out += "#Expr " + Text(expression[0], "controls.expressions") + " \"" + text + "\"\n";
  }
  return out + "}\n$DebugControls {\n}\n";
}

// Binary mode keeps the bytes as they are on disk, which the comparison after a save depends on. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The graph of the description, its files written below the folder.
void WriteGraph(const Value& description, const std::filesystem::path& mainPath) {
  zrn::AnimAllocator& allocator = zrn::IAnimAllocatorGlobal::Instance();
  zrn::IAnimGraph graph(allocator);
  // The template is not loaded here: the object is made just to carry the resource name. Release
  // gives up the reference held since new, so it comes after the graph has been handed the object.
  // The sync table below follows the same steps.
  auto* const animSet = new zrn::IAnimSetTemplate(allocator);
  animSet->SetResourceName(zrn::ResourceName::FromName(Text(Field(description, "template", false), "template").c_str()));
  graph.SetAnimSetTemplate(animSet);
  animSet->Release();
  if (description.HasMember("syncTable")) {
    auto* const table = new zrn::IAnimSyncTable(allocator);
    table->SetResourceName(zrn::ResourceName::FromName(Text(description["syncTable"], "syncTable").c_str()));
    graph.SetSyncTable(table);
    table->Release();
  }
  // The load info takes a string_view, which owns nothing, so this string has to stay alive until
  // ReadControls is done. The same holds for the lines of each node below.
  const std::string controls = Controls(description);
  zrn::SAnimLoadInfo controlsInfo(std::string_view(controls), allocator, zrn::IAnimGraph::kWriteVersion);
  if (!graph.GetControls().ReadControls(controlsInfo)) Refuse("controls: the block does not read");
  controlsInfo.Errors().clear();
  for (const Value& file : Field(description, "files", true).GetArray()) {
    // The index returned here ties the sheets to their file, and together with the sheet's index
    // it places each node.
    const int32_t fileIndex = graph.AddFile(Text(Field(file, "path", false), "files.path"));
    const Value empty(rapidjson::kArrayType);
    for (const Value& sheet : (file.HasMember("sheets") ? Field(file, "sheets", true) : empty).GetArray()) {
      const int32_t sheetIndex = graph.AddSheet(Text(Field(sheet, "name", false), "sheets.name"), fileIndex);
      if (sheetIndex == -1) Refuse("sheets.name: taken");
      for (const Value& node : (sheet.HasMember("nodes") ? Field(sheet, "nodes", true) : empty).GetArray()) {
        const std::string type = Text(Field(node, "type", false), "nodes.type");
        zrn::AnimNode* const made = graph.CreateNodeByType(type.c_str());
        if (made == nullptr) Refuse("nodes.type: no node type " + type);
        graph.AddNode(made);
        made->SetPlace(sheetIndex, fileIndex);
        // Puts together the text that the node's Load reads: the quoted name, the quoted tag and
        // then the field lines. A node named Walk without a tag starts with "Walk" on one line and
        // an empty pair of quotes on the next.
        const std::string lines = "\"" + Text(Field(node, "name", false), "nodes.name") + "\"\n\"" +
                                  (node.HasMember("tag") ? Text(node["tag"], "nodes.tag") : std::string()) + "\"\n" +
                                  (node.HasMember("fields") ? Text(node["fields"], "nodes.fields") : std::string());
        zrn::SAnimLoadInfo info(std::string_view(lines), allocator, zrn::IAnimGraph::kWriteVersion);
        // Load alone could stop early and still succeed. Asking for the end of the text as well
        // refuses field lines that the node type did not take.
        if (!made->Load(info) || !info.reader.AtEnd()) Refuse("nodes.fields: the fields of " + type + " do not read");
        info.Errors().clear();
        if (node.HasMember("editorPos")) {
          const Value& position = node["editorPos"];
          if (!position.IsArray() || position.Size() != 2 || !position[0].IsNumber() || !position[1].IsNumber())
            Refuse("nodes.editorPos: [x, y] is expected");
          // Set after Load, so the position from the description is the one that stays.
          made->GetEditorAcc()->x = position[0].GetFloat();
          made->GetEditorAcc()->y = position[1].GetFloat();
        }
      }
    }
  }
  zrn::ByteBuffer bytes;
  zrn::CMemoryOutputStream out(&bytes);
  // Save writes the sub-files below the given folder itself, while the main file's text goes to
  // the memory stream and is written to disk here.
  if (!graph.Save(out, mainPath.parent_path().string())) Refuse("the graph cannot be saved");
  std::ofstream main(mainPath, std::ios::binary | std::ios::trunc);
  main.write(reinterpret_cast<const char*>(bytes.Data()), static_cast<std::streamsize>(bytes.Length()));
  // One test covers a failed open too, since writing to a stream that did not open leaves it in
  // the failed state.
  if (!main) Refuse("cannot write " + mainPath.string());
}

}  // namespace text_builder

// Covers the kinds that give a single file as a string. "agr" is left out because it writes
// several files and goes through BuildAuthoredGraphFiles.
bool IsTextKind(const rapidjson::Value& description) {
  const std::string format = text_builder::Format(description);
  return format == "ast" || format == "asi" || format == "ae" || format == "asy" || format == "aw";
}

std::string BuildTextKind(const rapidjson::Value& description, std::string& error) {
  const std::string format = text_builder::Format(description);
  // Names are interned while the files are checked.
  zrn::AnimCore core(nullptr, 0);
  try {
    // The last branch takes whatever format is left, not just "asy", so callers should ask
    // IsTextKind first.
    const std::string text = format == "ast"   ? text_builder::Template(description)
                             : format == "asi" ? text_builder::Instance(description)
                             : format == "ae"  ? text_builder::EventTable(description)
                             : format == "aw"  ? text_builder::Workspace(description)
                                               : text_builder::SyncTable(description);
    // Thrown inside the try, so a failed check reaches the caller the same way as a bad field: an
    // empty string and the error.
    if (!text_builder::ReadsBack(format, text)) text_builder::Refuse("the file would not read back");
    return text;
  } catch (const text_builder::Refused& refused) {
    error = refused.text;
    return {};
  }
}

bool IsAuthoredGraphKind(const rapidjson::Value& description) {
  return text_builder::Format(description) == "agr";
}

// Returns true only when the saved files load and save again to the same bytes. On a refusal after
// WriteGraph is done, the files it wrote stay in the output folder.
bool BuildAuthoredGraphFiles(const rapidjson::Value& description, const std::string& mainPath, std::string& error) {
  namespace fs = std::filesystem;
  try {
    // A bare file name has no parent path. Made absolute, "walk.agr" in /work becomes
    // /work/walk.agr, and /work serves as the output folder.
    const fs::path main = fs::absolute(mainPath);
    // The files are written and read back through the engine file system
    // over the output folder: the same main file and sub-files saved again
    // beside it, or the description is refused.
    zrn::IFileSystemPosix files(false);
    files.AddPath(main.parent_path().c_str(), 0, "out", 10, 0);
    // The new file system is a local of this function, so the global pointer must be set back
    // before the function is left.
    zrn::FileOpener* const previous = zrn::GetFileSystem();
    zrn::SetFileSystem(&files);
    // This inner try restores the file system when WriteGraph refuses, then passes the refusal on
    // to the outer catch that fills in the error. The core lives just for the writing; the check
    // below makes its own.
    try {
      zrn::AnimCore core(nullptr, 0);
      text_builder::WriteGraph(description, main);
    } catch (const text_builder::Refused&) {
      zrn::SetFileSystem(previous);
      throw;
    }
    const fs::path scratch = main.parent_path() / ".readback";
    // Cleared before use, so that files left by an interrupted run cannot be taken for the second
    // save.
    fs::remove_all(scratch);
    bool same = false;
    std::string why;
    {
      auto manager = std::make_unique<zrn::IResourceManager>();
      manager->MakeCurrent();
      auto core = std::make_unique<zrn::AnimCore>(nullptr, 0);
      {
        // The braces around the graph end its life before the manager and the core are taken down.
        zrn::IAnimGraph graph(zrn::IAnimAllocatorGlobal::Instance());
        // Read from disk and not kept from WriteGraph, so the check covers what was really
        // written.
        const std::string written = text_builder::ReadFile(main);
        zrn::CBufferInputStream in(written.data(), written.size());
        // The template need not exist yet: the graph then holds one by name.
        if (!graph.Load(in)) {
          why = "the main file does not read back (its template must be built first)";
        } else {
          zrn::ByteBuffer again;
          zrn::CMemoryOutputStream out(&again);
          graph.Save(out, scratch.string());
          const bool mainSame = std::string(reinterpret_cast<const char*>(again.Data()), again.Length()) == written;
          // Equal main files are not enough: LastLoadSucceeded must hold too, and its failure is
          // reported as a node that does not link.
          same = mainSame && graph.LastLoadSucceeded();
          std::string differing;
          for (const std::string& file : graph.Files()) {
            // The graph's file paths are relative, so the same path is looked up below the output
            // folder and below the scratch folder. The loop goes on after a difference so that the
            // error can name all the files concerned.
            if (text_builder::ReadFile(main.parent_path() / file) == text_builder::ReadFile(scratch / file)) continue;
            same = false;
            differing += " " + file;
          }
          if (!same)
            why = "the files would read back differently (" +
                  std::string(!mainSame ? "the main file" : !graph.LastLoadSucceeded() ? "a node does not link" : "") +
                  differing + ")";
        }
      }
      // The manager goes first: it joins its loader thread, whose loads
      // intern their names in the current core.
      manager.reset();
      core.reset();
    }
    // Comes after the manager is gone, because its loader thread may use the file system until it
    // is joined.
    zrn::SetFileSystem(previous);
    fs::remove_all(scratch);
    // The result is kept in same and why until here, so that the file system is restored and the
    // scratch folder removed before the refusal is thrown.
    if (!same) text_builder::Refuse(why);
    return true;
  } catch (const text_builder::Refused& refused) {
    error = refused.text;
    return false;
  }
}

}  // namespace anim_builder
