// A real terminal for end-to-end tests: a program started in a detached tmux server of its
// own, 80 x 25 unless told otherwise, with keys sent to it and its screen read back.
//
//   TmuxSession session({KOLVEX_GLYPHS});
//   ASSERT_TRUE(session.WaitForText("KOLVEX")) << session.ScreenText();
//   session.SendKeys({"Escape"});
//   EXPECT_EQ(session.WaitForExit(), 0);
//
// The destructor kills the server, also when a test fails half-way. Every wait is bounded.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace kolvex::e2e {

// Whether tmux can be run here; the tests skip with this message otherwise.
bool TmuxAvailable();

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::string workingDirectory;  // empty: the test's own
  std::vector<std::string> environment;  // "NAME=value", on top of LANG=C.UTF-8
};

// One cell of the screen as tmux shows it: its character and its colours as SGR numbers
// (30..37, 90..97 text; 40..47, 100..107 background; 256-colour values as 38;5;n / 48;5;n),
// empty for the terminal's default.
struct ScreenCell {
  char32_t character = U' ';
  std::string foreground;
  std::string background;
  bool bold = false;
  bool blink = false;
};

class TmuxSession {
 public:
  explicit TmuxSession(const std::vector<std::string>& command, const TmuxOptions& options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names ("Enter", "Escape", "Up", "F1", "C-c", "BSpace") or single
  // characters.
  void SendKeys(std::initializer_list<std::string> keys);
  // Text typed as it stands (UTF-8).
  void SendText(const std::string& utf8);
  void Resize(int columns, int rows);
  // Sends a signal to the program.
  void Signal(int signal);
  // The name of the session's own tmux server (tmux -L).
  const std::string& Socket() const { return socket_; }

  // The screen as lines of UTF-8, trailing blanks kept.
  std::vector<std::string> ScreenLines() const;
  // All lines joined with line ends, for a failing test's message.
  std::string ScreenText() const;
  // Where the terminal's cursor stands: column and row, from 1.
  std::pair<int, int> CursorPosition() const;
  // The screen cell by cell, with colours.
  std::vector<std::vector<ScreenCell>> ScreenCells() const;

  // Polls the screen until the text appears on it; false after the timeout.
  bool WaitForText(const std::string& utf8, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Polls until the condition holds (it reads the screen itself); false after the timeout.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Polls until the program has ended; its exit code (128 + n when killed by signal n), or
  // nothing after the timeout. The pane stays open afterwards, showing what the program
  // left on the terminal.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::string Tmux(const std::vector<std::string>& arguments, int* status = nullptr) const;

  std::string socket_;
  std::string configPath_;
  std::string statusPath_;  // where the pane's shell leaves the program's exit code
  std::string pidPath_;     // where the program's process number is noted
};

// Decodes one line of capture-pane -e output into cells. capture-pane does not repeat a
// style at the start of each line, so the style in force at the end of one line goes in
// as the start of the next.
std::vector<ScreenCell> ParseStyledLine(const std::string& line, ScreenCell& style);
inline std::vector<ScreenCell> ParseStyledLine(const std::string& line) {
  ScreenCell style;
  return ParseStyledLine(line, style);
}

}  // namespace kolvex::e2e
