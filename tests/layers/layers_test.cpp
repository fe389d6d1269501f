// The layers' boundaries: each engine stands on util alone, and util on nothing of the
// project. The program itself is linked with the whole engine library and without the
// platform library, and formats through a line source and sink of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/formatter.h"
#include "engine/line_loop.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

// The folders of src/ that a project include names first.
const std::set<std::string> kLayers = {"util", "platform", "engine", "dialogs", "run", "fmt", "modern"};

struct Include {
  std::string file;   // relative to src/
  std::string layer;  // the first folder of the included path
};

bool IsTestFile(const fs::path& path) { return path.filename().string().find("_test") != std::string::npos; }

// The project includes of the sources of one folder of src/, tests left out.
std::vector<Include> IncludesOf(const std::string& folder) {
  const char* root = std::getenv("KOLVEX_SOURCE_DIR");
  if (root == nullptr) {
    ADD_FAILURE() << "KOLVEX_SOURCE_DIR is not set";
    return {};
  }
  const fs::path src = fs::path(root) / "src";
  std::vector<Include> includes;
  if (!fs::exists(src / folder)) return includes;
  const std::regex include(R"(^\s*#\s*include\s*["<]([A-Za-z_]+)/)");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src / folder)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || IsTestFile(path)) continue;
    if (path.extension() != ".h" && path.extension() != ".cpp") continue;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
      std::smatch match;
      if (std::regex_search(line, match, include) && kLayers.count(match[1]) > 0) {
        includes.push_back({fs::relative(path, src).string(), match[1]});
      }
    }
  }
  return includes;
}

void ExpectOnly(const std::string& folder, const std::set<std::string>& allowed) {
  const std::vector<Include> includes = IncludesOf(folder);
  for (const Include& include : includes) {
    EXPECT_TRUE(allowed.count(include.layer) > 0) << include.file << " includes from " << include.layer << "/";
  }
}

TEST(Layers, EachEngineStandsOnUtilAlone) {
  EXPECT_FALSE(IncludesOf("engine").empty()) << "the scan found no engine includes at all";
  ExpectOnly("engine", {"engine", "util"});
  ExpectOnly("modern", {"modern", "util"});
}

TEST(Layers, UtilStandsOnNothingOfTheProject) {
  EXPECT_FALSE(IncludesOf("util").empty()) << "the scan found no util includes at all";
  ExpectOnly("util", {"util"});
}

// The whole engine library is linked here without the platform library; formatting
// through a source and a sink in memory is what a program of the engine alone does.
TEST(Layers, TheEngineFormatsWithoutThePlatform) {
  const std::vector<std::string> lines = {"begin", "x:=1; y:=2", "end."};
  std::size_t next = 0;
  const LineSource source{[&] { return next == lines.size(); }, [&] { return SourceLine{lines[next++]}; }};
  std::vector<std::string> written;
  const LineSink sink{[&](std::string_view line) { written.emplace_back(line); }};
  Formatter formatter(Settings{}, {}, {}, {});
  uint32_t lineNumber = 0;
  const LoopResult result = RunLineLoop(formatter, source, sink, {}, lineNumber);
  EXPECT_EQ(result.end, LoopEnd::Finished);
  EXPECT_EQ(written, (std::vector<std::string>{"begin", "  x:=1;", "  y:=2", "end."}));
}

}  // namespace
}  // namespace kolvex
