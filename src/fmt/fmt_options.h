// The command line of kolvexfmt: what a batch run formats, where the results go and the
// settings of the engine, parsed with CLI11.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fmt/text_encoding.h"

#include "fmt/line_ranges.h"

namespace kolvex {

enum class LineEnds {
  Keep,  // the line end that the input uses first; CR LF when it has none
  CrLf,  // as the interactive program writes
  Lf,
};

// Which engine formats: the classic one, byte for byte the interactive program's, or the
// modern one for today's Free Pascal and Delphi.
enum class Dialect {
  Classic,
  Modern,
};

// The settings that the command line gave; they win over a configuration file.
struct GivenSettings {
  bool tabSize = false;
  bool maxLineLength = false;
  bool hardSpaces = false;
  bool lineEnds = false;
  bool dialect = false;
};

struct FmtOptions {
  std::vector<std::string> paths;  // empty: standard input
  bool inPlace = false;
  bool backup = false;    // -i keeps the original under the interactive program's backup name
  bool noBackup = false;  // --no-backup, the default said explicitly
  bool check = false;
  bool diff = false;
  std::string outputPath;  // -o; empty: standard output
  LineEnds lineEnds = LineEnds::Keep;
  unsigned jobs = 0;  // 0: one worker per core
  uint8_t tabSize = 2;
  uint16_t maxLineLength = 78;  // up to 137 in classic mode, up to 1000 in modern mode
  Dialect dialect = Dialect::Modern;
  bool hardSpaces = false;
  std::optional<std::string> wordsPath;       // unset: from kolvex.cfg, else none
  std::optional<std::string> separatorsPath;  // unset: from kolvex.cfg, else none
  std::vector<LineRange> lines;               // --lines; empty: the whole text
  std::optional<Encoding> encoding;            // unset: the dialect's (a byte order mark: UTF-8)
  bool lsp = false;                            // --lsp: a language server on stdin and stdout
  GivenSettings given;
  std::optional<std::string> configPath;       // --config: the one configuration file of the run
  bool noConfig = false;                       // --no-config: neither kolvexfmt.toml nor kolvex.cfg
  std::optional<std::string> printConfigPath;  // --print-config: show the settings for it, format nothing
  std::optional<std::string> stdinFilepath;    // the name of standard input's text, for lookup and messages
};

// What the command line asks for: a run with the options, or an answer at once (the help,
// the version, or a refusal of the command line, exit code 2).
struct CommandLine {
  bool run = false;
  int exitCode = 0;
  std::string out;  // for standard output (help, version)
  std::string err;  // for standard error (the refusal)
  FmtOptions options;
};

// args are the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "kolvexfmt 1.3.0".
std::string VersionText();

}  // namespace kolvex
