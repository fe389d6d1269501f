// The settings of a source, resolved once per configuration file. A configuration file is
// found by looking in the source's directory and each directory above it up to the root;
// what each directory holds is remembered, so the thousands of sources of a tree cost a
// lookup for each directory, not for each source. A file that is refused (bad TOML, an
// unknown key, a value out of range) names each fault as "FILE:LINE: text".
#include "fmt/project_config.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <sstream>

#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "fmt/data_lists.h"
#include "fmt/messages.h"

namespace kolvex {

namespace fs = std::filesystem;

namespace {

constexpr int kClassicMaxLine = 137;  // the interactive program's limit
constexpr int kModernMaxLine = 1000;

std::string CurrentDirectory() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  return error ? std::string("/") : current.native();
}

// The absolute form of a path, without "." and ".." (symbolic links are not resolved: the
// project is where the path says the source is).
std::string AbsolutePath(const std::string& path, const std::string& currentDirectory) {
  fs::path absolute = fs::path(path).is_absolute() ? fs::path(path) : fs::path(currentDirectory) / path;
  std::string normal = absolute.lexically_normal().native();
  while (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

std::string ParentOf(const std::string& absolutePath) {
  const size_t slash = absolutePath.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : absolutePath.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ---- Reading kolvexfmt.toml ---------------------------------------------------------------

// The settings that one configuration file gives, each with its line; the command line and
// the defaults are laid over and under them later.
struct FileSettings {
  std::optional<Setting<uint8_t>> tabSize;
  std::optional<Setting<uint16_t>> maxLineLength;
  std::optional<Setting<Dialect>> dialect;
  std::optional<Setting<bool>> hardSpaces;
  std::optional<Setting<LineEnds>> lineEnds;
  std::optional<Setting<std::optional<Encoding>>> encoding;
  std::optional<Setting<std::optional<DataFileChoice>>> words;
  std::optional<Setting<std::optional<DataFileChoice>>> separators;
  std::optional<Setting<std::vector<ExcludePattern>>> exclude;
};

// Collects the faults of one file, each a whole message line.
class TomlReader {
 public:
  TomlReader(std::string file, std::string& problem) : file_(std::move(file)), problem_(problem) {}

  FileSettings Read(const toml::table& table) {
    FileSettings settings;
    for (auto&& [key, node] : table) {
      const std::string name(key.str());
      line_ = key.source().begin.line;
      const Origin from{Origin::ConfigFile, file_, line_};
      if (name == "tab-size") {
        if (const auto value = Number(name, node, 0, 5)) {
          settings.tabSize = Setting<uint8_t>{static_cast<uint8_t>(*value), from};
        }
      } else if (name == "max-line") {
        if (const auto value = Number(name, node, 60, kModernMaxLine)) {
          settings.maxLineLength = Setting<uint16_t>{*value, from};
        }
      } else if (name == "hard-spaces") {
        if (const auto value = node.value_exact<bool>()) {
          settings.hardSpaces = Setting<bool>{*value, from};
        } else {
          Fault(name + ": " + Utf8(kam("hodnota není true ani false")));
        }
      } else if (name == "line-ends") {
        if (const auto value = Choice(name, node, {"keep", "crlf", "lf"}, kam("není keep, crlf ani lf"))) {
          settings.lineEnds = Setting<LineEnds>{LineEndsFromName(*value), from};
        }
      } else if (name == "encoding") {
        if (const auto value = Choice(name, node, {"utf-8", "kamenicky", "cp1250", "cp852", "latin1"},
                                      kam("není utf-8, kamenicky, cp1250, cp852 ani latin1"))) {
          settings.encoding = Setting<std::optional<Encoding>>{EncodingFromName(*value), from};
        }
      } else if (name == "dialect") {
        if (const auto value = Choice(name, node, {"classic", "modern"}, kam("není classic ani modern"))) {
          settings.dialect = Setting<Dialect>{*value == "modern" ? Dialect::Modern : Dialect::Classic, from};
        }
      } else if (name == "words" || name == "separators") {
        if (const auto value = DataPath(name, node)) {
          (name == "words" ? settings.words : settings.separators) =
              Setting<std::optional<DataFileChoice>>{*value, from};
        }
      } else if (name == "exclude") {
        if (auto patterns = Patterns(name, node)) {
          settings.exclude = Setting<std::vector<ExcludePattern>>{std::move(*patterns), from};
        }
      } else {
        Fault(name + ": " + Utf8(kam("neznámý klíč")));
      }
    }
    // The table holds its keys in their order, not the file's: the faults are named
    // from the top of the file down.
    std::stable_sort(faults_.begin(), faults_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, text] : faults_) problem_ += FileMessage(file_, line, text);
    return settings;
  }

 private:
  void Fault(const std::string& text) { faults_.emplace_back(line_, text); }

  std::optional<uint16_t> Number(const std::string& name, const toml::node& node, int low, int high) {
    const std::optional<int64_t> value = node.value_exact<int64_t>();
    if (value && *value >= low && *value <= high) return static_cast<uint16_t>(*value);
    const std::string shown = value ? " " + std::to_string(*value) : "";
    Fault(name + ": " + Utf8(kam("hodnota")) + shown + Utf8(kam(" není celé číslo z rozsahu ")) + std::to_string(low) +
          ".." + std::to_string(high));
    return std::nullopt;
  }

  template <size_t N>
  std::optional<std::string> Choice(const std::string& name, const toml::node& node,
                                    std::initializer_list<const char*> names, const KamenickyText<N>& refusal) {
    const std::optional<std::string> value = node.value_exact<std::string>();
    for (const char* allowed : names) {
      if (value && *value == allowed) return value;
    }
    const std::string shown = value ? " " + *value : "";
    Fault(name + ": " + Utf8(kam("hodnota")) + shown + " " + Utf8(refusal));
    return std::nullopt;
  }

  // A data file named relative to the configuration file's directory; "" names none.
  std::optional<std::optional<DataFileChoice>> DataPath(const std::string& name, const toml::node& node) {
    const std::optional<std::string> value = node.value_exact<std::string>();
    if (!value) {
      Fault(name + ": " + Utf8(kam("hodnota není cesta k souboru v uvozovkách")));
      return std::nullopt;
    }
    if (value->empty()) return std::optional<DataFileChoice>();
    const std::string path = fs::path(*value).is_absolute() ? *value : JoinPath(ParentOf(file_), *value);
    return std::optional<DataFileChoice>(DataFileChoice{path, false, file_ + ":" + std::to_string(line_) + ": "});
  }

  std::optional<std::vector<ExcludePattern>> Patterns(const std::string& name, const toml::node& node) {
    const toml::array* list = node.as_array();
    std::vector<ExcludePattern> patterns;
    bool all = list != nullptr;
    if (list != nullptr) {
      for (const toml::node& item : *list) {
        const std::optional<std::string> pattern = item.value_exact<std::string>();
        if (!pattern || pattern->empty()) {
          all = false;
          break;
        }
        patterns.push_back({*pattern, ParentOf(file_)});
      }
    }
    if (all) return patterns;
    Fault(name + ": " + Utf8(kam("hodnota není seznam vzorů v uvozovkách")));
    return std::nullopt;
  }

  static LineEnds LineEndsFromName(const std::string& name) {
    if (name == "crlf") return LineEnds::CrLf;
    if (name == "lf") return LineEnds::Lf;
    return LineEnds::Keep;
  }

  std::string file_;
  std::string& problem_;
  uint32_t line_ = 0;
  std::vector<std::pair<uint32_t, std::string>> faults_;
};

// The whole file; the errno of a failure, or 0.
int ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  char buffer[1 << 14];
  while (error == 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return error;
}

std::optional<FileSettings> ReadProjectConfig(const std::string& file, std::string& problem) {
  std::string text;
  if (const int error = ReadWholeFile(file, text); error != 0) {
    problem = FileMessage(file, Utf8(kCannotOpenText) + " " + HostErrorName(error));
    return std::nullopt;
  }
  toml::table table;
  try {
    table = toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    problem = FileMessage(file, error.source().begin.line,
                          Utf8(kam("chybný zápis TOML")) + " (" + std::string(error.description()) + ")");
    return std::nullopt;
  }
  TomlReader reader(file, problem);
  FileSettings settings = reader.Read(table);
  if (!problem.empty()) return std::nullopt;
  return settings;
}

// ---- Putting the layers together ----------------------------------------------------------

template <typename T>
void LayOver(Setting<T>& setting, const std::optional<Setting<T>>& over) {
  if (over) setting = *over;
}

// kolvex.cfg names the data files where no kolvexfmt.toml applies, as the interactive
// program reads it; an empty line names none.
void TakeKolvexCfg(SourceSettings& settings) {
  const ConfigFile config = ReadConfigFile();
  if (!config.found) return;
  const Origin from{Origin::KolvexCfg, "kolvex.cfg", 0};
  const auto choose = [&](const CountedString& line, Setting<std::optional<DataFileChoice>>& setting) {
    if (line.Empty()) return;
    const std::string path = line.Str();
    setting = {DataFileChoice{path, LooksLikeDosPath(path), "kolvex.cfg: "}, from};
  };
  choose(config.wordsPath, settings.words);
  choose(config.separatorsPath, settings.separators);
}

void TakeCommandLine(SourceSettings& settings, const FmtOptions& options) {
  const Origin from{Origin::CommandLine, "", 0};
  if (options.given.tabSize) settings.tabSize = {options.tabSize, from};
  if (options.given.maxLineLength) settings.maxLineLength = {options.maxLineLength, from};
  if (options.given.dialect) settings.dialect = {options.dialect, from};
  if (options.given.hardSpaces) settings.hardSpaces = {options.hardSpaces, from};
  if (options.given.lineEnds) settings.lineEnds = {options.lineEnds, from};
  if (options.encoding) settings.encoding = {options.encoding, from};
  const auto choose = [&](const std::optional<std::string>& path, Setting<std::optional<DataFileChoice>>& setting) {
    if (path) setting = {DataFileChoice{*path, false, ""}, from};
  };
  choose(options.wordsPath, settings.words);
  choose(options.separatorsPath, settings.separators);
}

// Lines longer than the interactive program's 137 only in modern mode; the two settings may
// come from different places, so this is checked once they are laid together.
std::string LineTooLongForDialect(const SourceSettings& settings) {
  const Setting<uint16_t>& maxLine = settings.maxLineLength;
  if (settings.dialect.value != Dialect::Classic || maxLine.value <= kClassicMaxLine) return {};
  const std::string value = std::to_string(maxLine.value);
  if (maxLine.from.kind == Origin::ConfigFile) {
    return FileMessage(maxLine.from.file, maxLine.from.line,
                       "max-line: " + Utf8(kam("hodnota ")) + value +
                           Utf8(kam(" je nad 137, což umí jen dialect = \"modern\"")));
  }
  return "kolvexfmt: --max-line: " + Utf8(kam("hodnota ")) + value +
         Utf8(kam(" je nad 137, což umí jen --dialect modern")) + "\n";
}

// ---- Exclude patterns ---------------------------------------------------------------------

std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  std::istringstream parts(path);
  while (std::getline(parts, name, '/')) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool MatchNames(const std::vector<std::string>& pattern, size_t p, const std::vector<std::string>& names, size_t n) {
  if (p == pattern.size()) return n == names.size();
  if (pattern[p] == "**") {
    for (size_t skip = n; skip <= names.size(); ++skip) {
      if (MatchNames(pattern, p + 1, names, skip)) return true;
    }
    return false;
  }
  return n < names.size() && ::fnmatch(pattern[p].c_str(), names[n].c_str(), 0) == 0 &&
         MatchNames(pattern, p + 1, names, n + 1);
}

std::string OriginText(const Origin& from) {
  switch (from.kind) {
    case Origin::CommandLine: return Utf8(kam("příkazový řádek"));
    case Origin::ConfigFile: return from.file + ":" + std::to_string(from.line);
    case Origin::KolvexCfg: return from.file;
    case Origin::Default: break;
  }
  return Utf8(kam("výchozí"));
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

const char* LineEndsName(LineEnds lineEnds) {
  switch (lineEnds) {
    case LineEnds::CrLf: return "crlf";
    case LineEnds::Lf: return "lf";
    case LineEnds::Keep: break;
  }
  return "keep";
}

}  // namespace

bool MatchesExclude(const std::string& pattern, const std::string& relativePath, bool directory) {
  if (pattern.ends_with('/') && !directory) return false;
  const std::vector<std::string> names = NamesOf(relativePath);
  const std::vector<std::string> patternNames = NamesOf(pattern);
  if (names.empty() || patternNames.empty()) return false;
  const bool anyDepth = pattern.find('/') == std::string::npos || pattern.find('/') == pattern.size() - 1;
  if (anyDepth) return ::fnmatch(patternNames.front().c_str(), names.back().c_str(), 0) == 0;
  return MatchNames(patternNames, 0, names, 0);
}

ProjectSettings::ProjectSettings(const FmtOptions& commandLine)
    : commandLine_(commandLine), currentDirectory_(CurrentDirectory()) {}

ProjectSettings::~ProjectSettings() = default;

std::string ProjectSettings::ConfigFileFor(const std::string& absoluteDirectory) {
  std::vector<std::string> visited;
  std::string directory = absoluteDirectory;
  std::string found;
  for (;;) {
    if (const auto known = configOfDirectory_.find(directory); known != configOfDirectory_.end()) {
      found = known->second;
      break;
    }
    visited.push_back(directory);
    const std::string candidate = JoinPath(directory, kProjectConfigName);
    if (IsRegularFile(candidate)) {
      found = candidate;
      break;
    }
    if (directory == "/") break;
    directory = ParentOf(directory);
  }
  for (const std::string& each : visited) configOfDirectory_.emplace(each, found);
  return found;
}

const SourceSettings* ProjectSettings::ForConfigFile(const std::string& configFile, std::string& problem) {
  if (const auto known = settingsOfFile_.find(configFile); known != settingsOfFile_.end()) return known->second.get();
  if (const auto refused = problemOfFile_.find(configFile); refused != problemOfFile_.end()) {
    problem = refused->second;
    return nullptr;
  }
  auto settings = std::make_unique<SourceSettings>();
  settings->configFile = configFile;
  if (configFile.empty()) {
    if (!commandLine_.noConfig) TakeKolvexCfg(*settings);
  } else {
    std::string refusal;
    const std::optional<FileSettings> file = ReadProjectConfig(configFile, refusal);
    if (!file) {
      problemOfFile_.emplace(configFile, refusal);
      problem = refusal;
      return nullptr;
    }
    LayOver(settings->tabSize, file->tabSize);
    LayOver(settings->maxLineLength, file->maxLineLength);
    LayOver(settings->dialect, file->dialect);
    LayOver(settings->hardSpaces, file->hardSpaces);
    LayOver(settings->lineEnds, file->lineEnds);
    LayOver(settings->encoding, file->encoding);
    LayOver(settings->words, file->words);
    LayOver(settings->separators, file->separators);
    LayOver(settings->exclude, file->exclude);
  }
  TakeCommandLine(*settings, commandLine_);
  if (std::string refusal = LineTooLongForDialect(*settings); !refusal.empty()) {
    problemOfFile_.emplace(configFile, refusal);
    problem = refusal;
    return nullptr;
  }
  return settingsOfFile_.emplace(configFile, std::move(settings)).first->second.get();
}

const SourceSettings* ProjectSettings::For(const std::string& sourcePath, std::string& problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (commandLine_.noConfig) return ForConfigFile("", problem);
  if (commandLine_.configPath) return ForConfigFile(AbsolutePath(*commandLine_.configPath, currentDirectory_), problem);
  std::string directory = currentDirectory_;
  if (sourcePath != "-") {
    directory = ParentOf(AbsolutePath(sourcePath, currentDirectory_));
  } else if (commandLine_.stdinFilepath) {
    directory = ParentOf(AbsolutePath(*commandLine_.stdinFilepath, currentDirectory_));
  }
  return ForConfigFile(ConfigFileFor(directory), problem);
}

bool ProjectSettings::Excluded(const std::string& path, bool directory) {
  std::string ignored;
  const SourceSettings* settings = For(path, ignored);
  if (settings == nullptr) return false;  // the run stops on that file's faults anyway
  const std::string absolute = AbsolutePath(path, currentDirectory_);
  for (const ExcludePattern& exclude : settings->exclude.value) {
    const std::string& base = exclude.base;
    if (!absolute.starts_with(base) || (absolute.size() > base.size() && base != "/" && absolute[base.size()] != '/')) {
      continue;  // outside the configuration file's directory
    }
    if (MatchesExclude(exclude.pattern, absolute.substr(base.size()), directory)) return true;
  }
  return false;
}

FmtOptions OptionsFor(const FmtOptions& commandLine, const SourceSettings& settings) {
  FmtOptions options = commandLine;
  options.tabSize = settings.tabSize.value;
  options.maxLineLength = settings.maxLineLength.value;
  options.dialect = settings.dialect.value;
  options.hardSpaces = settings.hardSpaces.value;
  options.lineEnds = settings.lineEnds.value;
  options.encoding = settings.encoding.value;
  return options;
}

std::string DescribeSettings(const SourceSettings& settings) {
  std::string text = "# " + Utf8(kam("konfigurace: ")) +
                     (settings.configFile.empty() ? Utf8(kam("žádný soubor kolvexfmt.toml")) : settings.configFile) +
                     "\n";
  const auto line = [&text](const std::string& key, const std::string& value, const Origin& from) {
    std::string entry = key + " = " + value;
    if (entry.size() < 32) entry.resize(32, ' ');
    text += entry + "  # " + OriginText(from) + "\n";
  };
  const auto dataFile = [&](const std::string& key, const Setting<std::optional<DataFileChoice>>& setting) {
    if (setting.value) {
      line(key, Quoted(setting.value->path), setting.from);
    } else {
      text += "# " + key + Utf8(kam(": žádný soubor")) + "  # " + OriginText(setting.from) + "\n";
    }
  };
  const bool modern = settings.dialect.value == Dialect::Modern;
  line("dialect", Quoted(modern ? "modern" : "classic"), settings.dialect.from);
  line("tab-size", std::to_string(settings.tabSize.value), settings.tabSize.from);
  line("max-line", std::to_string(settings.maxLineLength.value), settings.maxLineLength.from);
  line("hard-spaces", settings.hardSpaces.value ? "true" : "false", settings.hardSpaces.from);
  line("line-ends", Quoted(LineEndsName(settings.lineEnds.value)), settings.lineEnds.from);
  line("encoding", Quoted(EncodingName(settings.encoding.value.value_or(modern ? Encoding::Utf8 : Encoding::Kamenicky))),
       settings.encoding.from);
  dataFile("words", settings.words);
  dataFile("separators", settings.separators);
  std::string patterns = "[";
  for (const ExcludePattern& exclude : settings.exclude.value) {
    patterns += (patterns.size() > 1 ? ", " : "") + Quoted(exclude.pattern);
  }
  line("exclude", patterns + "]", settings.exclude.from);
  return text;
}

}  // namespace kolvex
