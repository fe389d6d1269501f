// The words and separators lists of a batch run, as the settings of its sources name them
// (see project_config.h), and the interactive program's configuration file kolvex.cfg that
// may name them. They are loaded once for each group of sources with the same settings;
// every file gets a fresh copy (see format_file.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/word_list.h"
#include "fmt/project_config.h"
#include "modern/modern_engine.h"
#include "util/counted_string.h"

namespace kolvex {

struct DataLists {
  WordList words;
  WordList separators;
  // The same entries for the modern engine, which does not use the classic engine's lists:
  // made ready for lookups once, and shared by every file and thread of the group.
  std::shared_ptr<const modern::PreparedLists> modern =
      std::make_shared<const modern::PreparedLists>(modern::ModernLists{});
};

// The two lines of kolvex.cfg, read as the interactive program reads them: through the DOS
// view (so KOLVEX.CFG is found too), each line up to 255 bytes, a missing line empty.
struct ConfigFile {
  bool found = false;  // opening, reading and closing all succeeded
  CountedString wordsPath;
  CountedString separatorsPath;
};
ConfigFile ReadConfigFile();

// A path from kolvex.cfg names a file of the DOS view when it starts with a drive letter
// and a colon or holds a backslash; any other path is a host path.
bool LooksLikeDosPath(std::string_view path);

// Loads both lists as the settings name them. On failure returns false with the message
// (whole lines) in problem; nothing may be formatted then, since every file would come out
// wrong.
// The entries of the loaded lists, front first, as the modern engine takes them.
modern::ModernLists ModernListsOf(const WordList& words, const WordList& separators);

bool LoadDataLists(const SourceSettings& settings, DataLists& lists, std::string& problem);

}  // namespace kolvex
