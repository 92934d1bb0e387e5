#pragma once
// The binarized form of a configuration file as the class database reads and
// writes it. The binarized reader and writer install themselves here; until
// one is installed, binarized loads and saves fail with a report line.

class GameDataNamespace;
class GameVarSpace;
class ParamFile;
class QIStream;
class QOStream;

class ParamBinarizedFormat {
 public:
  virtual ~ParamBinarizedFormat() = default;
  // Clears the file and reads it from the stream; true on success.
  virtual bool Load(ParamFile& file, QIStream& in, GameVarSpace* parent,
                    GameDataNamespace* space) const = 0;
  // Writes the whole file; true when neither writing nor the stream failed.
  virtual bool Save(ParamFile& file, QOStream& out) const = 0;
};

// The installed form, or null.
const ParamBinarizedFormat* GetParamBinarizedFormat();
// Installs a form (null removes it) and returns the one installed before.
const ParamBinarizedFormat* InstallParamBinarizedFormat(const ParamBinarizedFormat* format);
