// The editor files of editors/ in the real editors: Neovim's built-in language-server client
// with editors/nvim/kolvexfmt.lua talking to kolvexfmt --lsp, and the Vim plugin in Vim and
// in Neovim. Each formats a whole buffer, a range of another and a text that kolvexfmt
// refuses; the files written must be exactly what kolvexfmt writes for them. An editor that
// is not installed is skipped with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kolvex {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

constexpr char kSource[] = "program p;\nbegin\nif a then\nbegin\nwriteln(x);x:=1;\nend;\ny:=2;\nend.\n";
constexpr char kRefused[] = "begin\nend;\nend;\n";
// "é" and "ü" in Latin 1, which the editors read as such and write back so.
constexpr char kLatin1Source[] = "begin\nwriteln('\xE9t\xFC');x:=1\nend.\n";

class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kolvex-editors-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    // The project's settings must reach the editor's result: four spaces and a words file.
    WriteFile(dir / "kolvexfmt.toml", "tab-size = 4\nwords = \"words.txt\"\n");
    WriteFile(dir / "words.txt", "WriteLn\n");
    WriteFile(dir / "whole.pas", kSource);
    WriteFile(dir / "range.pas", kSource);
    WriteFile(dir / "bad.pas", kRefused);
    fs::create_directory(dir / "latin");
    WriteFile(dir / "latin/kolvexfmt.toml", "encoding = \"latin1\"\n");
    WriteFile(dir / "latin/a.pas", kLatin1Source);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the editor's command line with the files in the environment; its exit code.
  int RunEditor(const std::string& editor) {
    const std::string command =
        "cd '" + dir.string() + "' && KOLVEXFMT='" KOLVEXFMT_PROGRAM "' EDITORS_DIR='" KOLVEX_EDITORS_DIR
        "' WHOLE_FILE='" + (dir / "whole.pas").string() + "' RANGE_FILE='" + (dir / "range.pas").string() +
        "' BAD_FILE='" + (dir / "bad.pas").string() + "' ENCODED_FILE='" + (dir / "latin/a.pas").string() + "' RESULT='" + (dir / "result").string() +
        "' timeout 120 " + editor + " </dev/null >'" + (dir / "editor.log").string() + "' 2>&1";
    return std::system(command.c_str());
  }

  // What kolvexfmt writes for a file of the directory given this text.
  std::string Kolvexfmt(const std::string& name, const std::string& text, const std::string& more = "") {
    WriteFile(dir / "in.txt", text);
    const std::string command = "cd '" + dir.string() + "' && '" KOLVEXFMT_PROGRAM "' --stdin-filepath '" +
                                (dir / name).string() + "' " + more + " <in.txt >out.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFile(dir / "out.txt");
  }

  void ExpectFormattedAsKolvexfmt() {
    const std::string whole = Kolvexfmt("whole.pas", kSource);
    EXPECT_NE(whole, kSource);
    EXPECT_NE(whole.find("    if a then\n"), std::string::npos) << whole;  // tab-size 4 of kolvexfmt.toml
    EXPECT_NE(whole.find("WriteLn"), std::string::npos) << whole;          // its words file
    EXPECT_EQ(ReadFile(dir / "whole.pas"), whole) << ReadFile(dir / "editor.log");
    const std::string range = Kolvexfmt("range.pas", kSource, "--lines 5:6");
    EXPECT_NE(range, whole);
    EXPECT_EQ(ReadFile(dir / "range.pas"), range) << ReadFile(dir / "editor.log");
    EXPECT_EQ(ReadFile(dir / "bad.pas"), kRefused);
    const std::string latin1 = Kolvexfmt("latin/a.pas", kLatin1Source);
    EXPECT_NE(latin1.find("\n  writeln('\xE9t\xFC');\n"), std::string::npos) << latin1;
    EXPECT_EQ(ReadFile(dir / "latin/a.pas"), latin1) << ReadFile(dir / "editor.log");
  }

  fs::path dir;
};

TEST_F(EditorsTest, NeovimsLanguageServerClientFormatsABufferAndARange) {
  if (!Installed("nvim")) GTEST_SKIP() << "Neovim is not installed (Debian package neovim): not tried";
  ASSERT_EQ(RunEditor("nvim --headless -u NONE -i NONE -n -c 'luafile " KOLVEX_EDITOR_SCRIPTS "/nvim_lsp.lua'"), 0)
      << ReadFile(dir / "editor.log");
  const std::string result = ReadFile(dir / "result");
  EXPECT_EQ(result.find("\"problem\""), std::string::npos) << result;
  EXPECT_NE(result.find("\"range_changed\": true"), std::string::npos) << result;
  // The refusal reaches the user, and the buffer stays as it was.
  EXPECT_NE(result.find("bad.pas:3: "), std::string::npos) << result;
  EXPECT_NE(result.find("\"bad_unchanged\": true"), std::string::npos) << result;
  EXPECT_NE(result.find("\"bad_modified\": false"), std::string::npos) << result;
  ExpectFormattedAsKolvexfmt();
}

void ExpectRefusalShown(const std::string& result) {
  EXPECT_NE(result.find("unchanged=1\nmodified=0\n"), std::string::npos) << result;
  EXPECT_NE(result.find("bad.pas:3: "), std::string::npos) << result;
}

TEST_F(EditorsTest, TheVimPluginReplacesTheBufferOnlyOnSuccessInVim) {
  if (!Installed("vim")) GTEST_SKIP() << "Vim is not installed (Debian package vim): not tried";
  ASSERT_EQ(RunEditor("vim -N -u NONE -i NONE -n -es -S '" KOLVEX_EDITOR_SCRIPTS "/vim_plugin.vim'"), 0)
      << ReadFile(dir / "editor.log");
  ExpectRefusalShown(ReadFile(dir / "result"));
  ExpectFormattedAsKolvexfmt();
}

TEST_F(EditorsTest, TheVimPluginReplacesTheBufferOnlyOnSuccessInNeovim) {
  if (!Installed("nvim")) GTEST_SKIP() << "Neovim is not installed (Debian package neovim): not tried";
  ASSERT_EQ(RunEditor("nvim --headless -u NONE -i NONE -n -S '" KOLVEX_EDITOR_SCRIPTS "/vim_plugin.vim'"), 0)
      << ReadFile(dir / "editor.log");
  ExpectRefusalShown(ReadFile(dir / "result"));
  ExpectFormattedAsKolvexfmt();
}

}  // namespace
}  // namespace kolvex
