// The settings that apply to one source: the command line over the project's configuration
// file kolvexfmt.toml (the nearest one from the source's directory upwards), over the
// interactive program's kolvex.cfg (only where no kolvexfmt.toml applies), over the
// defaults, each setting with where it came from. The batch run, --print-config and an
// editor's server all ask here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fmt/fmt_options.h"

namespace kolvex {

inline constexpr char kProjectConfigName[] = "kolvexfmt.toml";

// Where the value of a setting came from.
struct Origin {
  enum Kind { Default, CommandLine, ConfigFile, KolvexCfg };
  Kind kind = Default;
  std::string file;   // the configuration file, for ConfigFile and KolvexCfg
  uint32_t line = 0;  // its line, for ConfigFile
};

template <typename T>
struct Setting {
  T value{};
  Origin from;
};

// A words or separators file as the loaders take it.
struct DataFileChoice {
  std::string path;      // a host path, or a DOS path from kolvex.cfg
  bool dosPath = false;  // found through the DOS view, as the interactive program finds it
  std::string where;     // "kolvex.cfg: " or "FILE:LINE: " before a message about it; "" for the command line
};

// A glob pattern of `exclude`, matched against paths below base (the configuration file's
// directory).
struct ExcludePattern {
  std::string pattern;
  std::string base;
};

struct SourceSettings {
  std::string configFile;  // the kolvexfmt.toml that applies, absolute; empty: none
  Setting<uint8_t> tabSize{2, {}};
  Setting<Dialect> dialect{Dialect::Modern, {}};
  Setting<uint16_t> maxLineLength{78, {}};  // up to 137 in classic mode, up to 1000 in modern mode
  Setting<bool> hardSpaces{false, {}};
  Setting<LineEnds> lineEnds{LineEnds::Keep, {}};
  Setting<std::optional<Encoding>> encoding;  // unset: the dialect's own (Kamenický, UTF-8)
  Setting<std::optional<DataFileChoice>> words;       // unset: no words file
  Setting<std::optional<DataFileChoice>> separators;  // unset: no separators file
  Setting<std::vector<ExcludePattern>> exclude;
};

// The configuration of one run. For() may be called from several threads at once; the
// settings it gives stay valid as long as this object.
class ProjectSettings {
 public:
  explicit ProjectSettings(const FmtOptions& commandLine);
  ~ProjectSettings();

  // The settings for a source path (need not exist; "-" is standard input, looked up from
  // --stdin-filepath or the current directory). nullptr when a configuration file that
  // applies is refused; problem then holds the message lines ("FILE:LINE: text").
  const SourceSettings* For(const std::string& sourcePath, std::string& problem);

  // Whether a directory walk leaves out the entry at path (a file or, with directory, a
  // directory and all below it), by the `exclude` of the settings of its directory.
  bool Excluded(const std::string& path, bool directory);

 private:
  const SourceSettings* ForConfigFile(const std::string& configFile, std::string& problem);
  std::string ConfigFileFor(const std::string& absoluteDirectory);

  FmtOptions commandLine_;
  std::string currentDirectory_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> configOfDirectory_;  // absolute directory -> its file, or ""
  std::map<std::string, std::unique_ptr<SourceSettings>> settingsOfFile_;  // "" for none
  std::map<std::string, std::string> problemOfFile_;
};

// The options of the engine's run for a source with these settings.
FmtOptions OptionsFor(const FmtOptions& commandLine, const SourceSettings& settings);

// --print-config: the settings as kolvexfmt.toml lines, each with where it came from.
std::string DescribeSettings(const SourceSettings& settings);

// Whether an `exclude` pattern matches a path relative to its base ('/' between the names):
// "*", "?" and "[...]" within one name, "**" for any number of names. A pattern without a
// '/' is matched against the last name only, at any depth; one ending in '/' only against
// directories.
bool MatchesExclude(const std::string& pattern, const std::string& relativePath, bool directory);

}  // namespace kolvex
