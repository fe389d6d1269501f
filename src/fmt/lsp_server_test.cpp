// The language server: its frames, every method and error of the protocol it answers, and
// edits that give exactly what kolvexfmt writes for the document's file, settings of the
// document's kolvexfmt.toml included.
#include "fmt/lsp_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "fmt/fmt_test_support.h"

namespace kolvex {
namespace {

using nlohmann::json;
using fmt_test::ReadFile;
using fmt_test::TempDir;
using fmt_test::WriteFile;

// ---- Framing ------------------------------------------------------------------------------

// A reader over a pipe that holds bytes, written by a thread of their own (a long text does
// not fit the pipe's buffer), then closed.
struct PipeFeed {
  int fds[2] = {-1, -1};
  std::thread writer;
  explicit PipeFeed(std::string bytes) {
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    writer = std::thread([fd = fds[1], bytes = std::move(bytes)] {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(fd);
    });
  }
  ~PipeFeed() {
    if (writer.joinable()) writer.join();
    ::close(fds[0]);
  }
};

TEST(MessageReader, TakesFramedMessagesOneByOne) {
  const std::string large(200000, 'x');  // longer than one read
  PipeFeed feed(FramedMessage("{\"a\":1}") + "content-length:  2\r\nContent-Type: x\r\n\r\n[]" +
                FramedMessage("\"" + large + "\""));
  MessageReader reader(feed.fds[0]);
  std::string body, problem;
  ASSERT_EQ(reader.Next(body, problem), MessageReader::Result::Message);
  EXPECT_EQ(body, "{\"a\":1}");
  ASSERT_EQ(reader.Next(body, problem), MessageReader::Result::Message);
  EXPECT_EQ(body, "[]");
  ASSERT_EQ(reader.Next(body, problem), MessageReader::Result::Message);
  EXPECT_EQ(body.size(), large.size() + 2);
  EXPECT_EQ(reader.Next(body, problem), MessageReader::Result::End);
}

TEST(MessageReader, BrokenFramesAreTold) {
  for (const char* stream : {"Content-Type: x\r\n\r\n{}", "Content-Length: 1x\r\n\r\n{}", "Content-Length: 10\r\n\r\n{}",
                             "Content-Length: 2\r\n"}) {
    PipeFeed feed(stream);
    MessageReader reader(feed.fds[0]);
    std::string body, problem;
    EXPECT_EQ(reader.Next(body, problem), MessageReader::Result::Broken) << stream;
    EXPECT_FALSE(problem.empty());
  }
}

TEST(PathOfUri, FileUrisGiveHostPaths) {
  EXPECT_EQ(PathOfUri("file:///home/a/b.pas"), "/home/a/b.pas");
  EXPECT_EQ(PathOfUri("file:///home/a%20b/%C3%BA.pas"), "/home/a b/\xC3\xBA.pas");
  EXPECT_EQ(PathOfUri("file://localhost/x.pas"), "/x.pas");
  EXPECT_EQ(PathOfUri("file:///100%"), "/100%");
  EXPECT_EQ(PathOfUri("untitled:Untitled-1"), "untitled:Untitled-1");
}

// ---- Methods ------------------------------------------------------------------------------

json Request(int id, const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

int ErrorCode(const std::vector<json>& answers) {
  if (answers.empty() || !answers.back().contains("error")) return 0;
  return answers.back()["error"]["code"].get<int>();
}

// The text after the edits, applied as a client applies them: positions of lines and
// UTF-16 units in the text before any of them, taken from the last edit to the first.
std::string Applied(std::string text, const json& edits) {
  const auto offset = [&text](const json& position) {
    size_t at = 0;
    for (size_t line = position["line"].get<size_t>(); line > 0 && at < text.size(); --line) {
      const size_t lf = text.find('\n', at);
      at = lf == std::string::npos ? text.size() : lf + 1;
    }
    for (size_t units = position["character"].get<size_t>(); units > 0 && at < text.size() && text[at] != '\n';) {
      const auto byte = static_cast<unsigned char>(text[at]);
      units -= std::min<size_t>(units, byte >= 0xF0 ? 2 : 1);
      ++at;
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
  };
  std::vector<json> list(edits.begin(), edits.end());
  for (auto edit = list.rbegin(); edit != list.rend(); ++edit) {
    const size_t from = offset((*edit)["range"]["start"]);
    const size_t to = offset((*edit)["range"]["end"]);
    text.replace(from, to - from, (*edit)["newText"].get<std::string>());
  }
  return text;
}

class LanguageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "project/kolvexfmt.toml", "tab-size = 4\nwords = \"data/words.txt\"\n");
    WriteFile(dir / "project/data/words.txt", "WriteLn\n");
    ASSERT_EQ(ErrorCode(server.Handle(Request(1, "initialize", {{"processId", nullptr}}))), 0);
    server.Handle(Notification("initialized"));
  }
  std::string Uri(const std::string& name) { return "file://" + (dir / name); }
  void Open(const std::string& name, const std::string& text) {
    server.Handle(Notification("textDocument/didOpen",
                               {{"textDocument", {{"uri", Uri(name)}, {"languageId", "pascal"}, {"version", 1},
                                                  {"text", text}}}}));
  }
  std::vector<json> Format(const std::string& name) {
    return server.Handle(Request(7, "textDocument/formatting",
                                 {{"textDocument", {{"uri", Uri(name)}}}, {"options", {{"tabSize", 8}}}}));
  }
  std::vector<json> FormatRange(const std::string& name, int startLine, int endLine, int endCharacter) {
    const json range = {{"start", {{"line", startLine}, {"character", 0}}},
                        {"end", {{"line", endLine}, {"character", endCharacter}}}};
    return server.Handle(Request(8, "textDocument/rangeFormatting",
                                 {{"textDocument", {{"uri", Uri(name)}}}, {"range", range}, {"options", json::object()}}));
  }
  // What kolvexfmt writes for that file when the text comes on standard input.
  std::string Kolvexfmt(const std::string& name, const std::string& text, const std::string& more = "") {
    WriteFile(dir / "stdin.txt", text);
    const std::string command = std::string(KOLVEXFMT_BINARY) + " --stdin-filepath '" + (dir / name) + "' " + more +
                                " <'" + (dir / "stdin.txt") + "' >'" + (dir / "stdout.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(dir / "stdout.txt");
  }

  TempDir dir;
  LanguageServer server{FmtOptions{}};
};

TEST_F(LanguageServerTest, InitializeAnnouncesFullSyncAndBothFormattings) {
  LanguageServer fresh{FmtOptions{}};
  const std::vector<json> answers = fresh.Handle(Request(1, "initialize", {{"capabilities", json::object()}}));
  ASSERT_EQ(answers.size(), 1u);
  const json& capabilities = answers[0]["result"]["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  EXPECT_EQ(capabilities["documentFormattingProvider"], true);
  EXPECT_EQ(capabilities["documentRangeFormattingProvider"], true);
  EXPECT_EQ(answers[0]["id"], 1);
  EXPECT_EQ(ErrorCode(fresh.Handle(Request(2, "initialize"))), kInvalidRequest);
}

TEST_F(LanguageServerTest, ErrorsOfTheProtocol) {
  LanguageServer fresh{FmtOptions{}};
  EXPECT_EQ(ErrorCode(fresh.Handle(Request(1, "textDocument/formatting"))), kServerNotInitialized);
  EXPECT_TRUE(fresh.Handle(Notification("textDocument/didOpen")).empty());

  EXPECT_EQ(ErrorCode(server.Handle(Request(2, "textDocument/hover"))), kMethodNotFound);
  EXPECT_TRUE(server.Handle(Notification("textDocument/didSave")).empty());
  EXPECT_TRUE(server.Handle(Notification("$/cancelRequest", {{"id", 2}})).empty());
  EXPECT_EQ(ErrorCode(Format("never-opened.pas")), kInvalidParams);
  EXPECT_EQ(ErrorCode(server.Handle(Request(3, "textDocument/formatting", {{"textDocument", 5}}))), kInvalidParams);
  EXPECT_EQ(ErrorCode(server.Handle(json::array())), kInvalidRequest);
  EXPECT_EQ(ErrorCode(server.HandleUnreadable("not JSON")), kParseError);
  // A response from the client to nothing the server asked is left alone.
  EXPECT_TRUE(server.Handle({{"jsonrpc", "2.0"}, {"id", 9}, {"result", nullptr}}).empty());
}

TEST_F(LanguageServerTest, ShutdownThenExit) {
  const std::vector<json> answers = server.Handle(Request(4, "shutdown"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0]["result"].is_null());
  EXPECT_EQ(ErrorCode(server.Handle(Request(5, "textDocument/formatting"))), kInvalidRequest);
  EXPECT_FALSE(server.Exited());
  server.Handle(Notification("exit"));
  EXPECT_TRUE(server.Exited());
  EXPECT_EQ(server.ExitCode(), 0);

  LanguageServer abrupt{FmtOptions{}};
  abrupt.Handle(Notification("exit"));
  EXPECT_TRUE(abrupt.Exited());
  EXPECT_EQ(abrupt.ExitCode(), 1);
}

// The documents' texts, each formatted whole: the edits give kolvexfmt's output for the file
// (tab size 4 and the words of the project's kolvexfmt.toml, not the editor's tab size).
TEST_F(LanguageServerTest, EditsGiveWhatKolvexfmtWritesForTheFile) {
  const std::vector<std::string> texts = {
      "program p;\nbegin\nif a then\nbegin\nwriteln(x);x:=1;\nend;\ny:=2;\nend.\n",
      "program p;\r\nbegin\r\nwriteln('\xC3\xBA\xF0\x9F\x98\x80');writeln(2)\r\nend.",  // CR LF, no last line end
      "program p;\nbegin\n  WriteLn(1);\nend.\n",                                        // formatted already
      "",
  };
  for (const std::string& text : texts) {
    Open("project/src/a.pas", text);
    const std::vector<json> answers = Format("project/src/a.pas");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]["result"].is_array()) << answers[0].dump();
    const std::string expected = Kolvexfmt("project/src/a.pas", text);
    EXPECT_EQ(Applied(text, answers[0]["result"]), expected) << text;
    if (expected == text) {
      EXPECT_TRUE(answers[0]["result"].empty());
    }
  }
  // Outside the project: no kolvexfmt.toml, other settings.
  Open("elsewhere.pas", texts[0]);
  EXPECT_EQ(Applied(texts[0], Format("elsewhere.pas")[0]["result"]), Kolvexfmt("elsewhere.pas", texts[0]));
  EXPECT_NE(Kolvexfmt("elsewhere.pas", texts[0]), Kolvexfmt("project/a.pas", texts[0]));
}

// A file in an encoding of its own: the editor shows its characters, and the edits give the
// characters of what kolvexfmt writes in that encoding (here a string of Latin 1 letters
// that fits the longest line by its characters, not by its UTF-8 bytes).
TEST_F(LanguageServerTest, AFileOfAnotherEncodingIsFormattedByItsCharacters) {
  WriteFile(dir / "latin/kolvexfmt.toml", "dialect = \"classic\"\nencoding = \"latin1\"\nmax-line = 60\n");
  const std::string letters = "\xC3\xA9\xC3\xA1\xC3\xBC\xC3\xB6";  // "éáüö" in UTF-8
  std::string characters;
  for (int i = 0; i < 12; ++i) characters += letters;
  const std::string text = "begin\nwriteln('" + characters + "');\nend.\n";
  Open("latin/a.pas", text);
  const std::string edited = Applied(text, Format("latin/a.pas")[0]["result"]);
  // kolvexfmt on the file as it is on the disk, in Latin 1.
  std::string latin1;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    latin1 += byte == 0xC3 ? static_cast<char>(0x40 + static_cast<unsigned char>(text[++i])) : text[i];
  }
  std::string written = Kolvexfmt("latin/a.pas", latin1);
  std::string asUtf8;
  for (const char c : written) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0) asUtf8 += "\xC3", asUtf8 += static_cast<char>(byte - 0x40);
    else asUtf8 += c;
  }
  EXPECT_EQ(edited, asUtf8);
  // 60 characters, 108 bytes: the line fits as characters count.
  EXPECT_NE(edited.find("\n  writeln('" + characters + "'\n"), std::string::npos) << edited;
}

TEST_F(LanguageServerTest, ARangeGivesWhatKolvexfmtLinesWrites) {
  const std::string text = "program p;\nbegin\nif a then\nbegin\nwriteln(x);x:=1;\nend;\ny:=2;\nend.\n";
  Open("project/a.pas", text);
  // Lines 5 and 6 (from 1): a range to the start of line 7 does not take line 7.
  json edits = FormatRange("project/a.pas", 4, 6, 0)[0]["result"];
  EXPECT_EQ(Applied(text, edits), Kolvexfmt("project/a.pas", text, "--lines 5:6"));
  edits = FormatRange("project/a.pas", 6, 6, 3)[0]["result"];
  EXPECT_EQ(Applied(text, edits), Kolvexfmt("project/a.pas", text, "--lines 7:7"));
  EXPECT_EQ(edits.size(), 1u);
}

TEST_F(LanguageServerTest, ARefusedTextIsToldAndLeftAlone) {
  Open("project/bad.pas", "begin\nend;\nend;\n");
  const std::vector<json> answers = Format("project/bad.pas");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["method"], "window/showMessage");
  EXPECT_EQ(answers[0]["params"]["type"], 1);
  const std::string shown = answers[0]["params"]["message"].get<std::string>();
  EXPECT_NE(shown.find(dir / "project/bad.pas:3: "), std::string::npos) << shown;
  EXPECT_EQ(answers[1]["id"], 7);
  EXPECT_EQ(answers[1]["error"]["code"], kRequestFailed);
  EXPECT_FALSE(answers[1].contains("result"));

  // A kolvexfmt.toml that is refused refuses the documents below it.
  WriteFile(dir / "broken/kolvexfmt.toml", "tab-size = 9\n");
  Open("broken/a.pas", "begin\nend.\n");
  const std::vector<json> refused = Format("broken/a.pas");
  EXPECT_EQ(ErrorCode(refused), kRequestFailed);
  EXPECT_NE(refused[1]["error"]["message"].get<std::string>().find("kolvexfmt.toml:1:"), std::string::npos)
      << refused[1].dump();
}

TEST_F(LanguageServerTest, ChangesWholeOrInPartsThenClose) {
  Open("project/a.pas", "begin\nx:=1\nend.\n");
  const json uri = {{"uri", Uri("project/a.pas")}, {"version", 2}};
  server.Handle(Notification("textDocument/didChange",
                             {{"textDocument", uri}, {"contentChanges", {{{"text", "begin\n\xC3\xBA:=1\nend.\n"}}}}}));
  // "ú" is one UTF-16 unit: the part after it starts at character 1.
  const json range = {{"start", {{"line", 1}, {"character", 1}}}, {"end", {{"line", 1}, {"character", 4}}}};
  server.Handle(Notification("textDocument/didChange",
                             {{"textDocument", uri}, {"contentChanges", {{{"range", range}, {"text", ":= 2;y:=3"}}}}}));
  const std::string now = "begin\n\xC3\xBA:= 2;y:=3\nend.\n";
  EXPECT_EQ(Applied(now, Format("project/a.pas")[0]["result"]), Kolvexfmt("project/a.pas", now));
  server.Handle(Notification("textDocument/didClose", {{"textDocument", {{"uri", Uri("project/a.pas")}}}}));
  EXPECT_EQ(ErrorCode(Format("project/a.pas")), kInvalidParams);
}

// The VS Code snippet of editors/ names a command that starts this server: started as the
// client would start it, it answers initialize, shutdown and exit over its pipes.
TEST(EditorSettings, TheVsCodeSnippetStartsTheServer) {
  const char* source = std::getenv("KOLVEX_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "KOLVEX_SOURCE_DIR is not set: the snippet is not found";
  const json settings = json::parse(ReadFile(std::string(source) + "/editors/vscode/settings.json"), nullptr, true,
                                    /*ignore_comments=*/true);
  ASSERT_EQ(settings["glspc.server.command"], "kolvexfmt");
  std::vector<std::string> args = {KOLVEXFMT_BINARY};
  for (const json& arg : settings["glspc.server.commandArguments"]) args.push_back(arg.get<std::string>());
  EXPECT_NE(settings["glspc.server.languageId"].dump().find("\"pascal\""), std::string::npos);
  EXPECT_EQ(settings["[pascal]"]["editor.defaultFormatter"], "zsol.vscode-glspc");

  TempDir dir;
  const std::string messages = FramedMessage(Request(1, "initialize").dump()) +
                               FramedMessage(Request(2, "shutdown").dump()) +
                               FramedMessage(Notification("exit").dump());
  WriteFile(dir / "in", messages);
  std::string command;
  for (const std::string& arg : args) command += "'" + arg + "' ";
  command += "<'" + (dir / "in") + "' >'" + (dir / "out") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  PipeFeed feed(ReadFile(dir / "out"));
  MessageReader reader(feed.fds[0]);
  std::string body, problem;
  ASSERT_EQ(reader.Next(body, problem), MessageReader::Result::Message);
  EXPECT_EQ(json::parse(body)["result"]["capabilities"]["documentFormattingProvider"], true);
  ASSERT_EQ(reader.Next(body, problem), MessageReader::Result::Message);
  EXPECT_EQ(json::parse(body)["id"], 2);
  EXPECT_EQ(reader.Next(body, problem), MessageReader::Result::End);
}

}  // namespace
}  // namespace kolvex
