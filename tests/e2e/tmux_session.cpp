// The tmux driver: every tmux command goes to the test's own server (-L), whose
// configuration turns the status line off (so the pane is the whole terminal) and keeps a
// pane whose program has ended, so that its exit code can be read.
#include "tmux_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "util/kamenicky.h"

namespace kolvex::e2e {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command line; its standard output and exit status.
std::string Run(const std::string& commandLine, int* status) {
  std::string output;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + commandLine);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int raw = pclose(pipe);
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::u32string Decode(const std::string& utf8) {
  std::u32string codes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const long code = DecodeUtf8(utf8.data(), utf8.size(), i);
    if (code < 0) {
      codes += U'\uFFFD';
      ++i;
    } else {
      codes += static_cast<char32_t>(code);
    }
  }
  return codes;
}

}  // namespace

bool TmuxAvailable() {
  int status = -1;
  Run("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command, const TmuxOptions& options) {
  static std::atomic<int> counter{0};
  socket_ = "kolvex-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  configPath_ = "/tmp/" + socket_ + ".conf";
  statusPath_ = "/tmp/" + socket_ + ".status";
  pidPath_ = "/tmp/" + socket_ + ".pid";
  std::remove(statusPath_.c_str());
  std::remove(pidPath_.c_str());
  {
    std::ofstream config(configPath_);
    config << "set -g status off\n"
           << "set -g default-terminal " << options.term << "\n"
           << "set -g history-limit 0\n";
  }
  std::vector<std::string> arguments = {"new-session", "-d", "-s", "main", "-x", std::to_string(options.columns),
                                        "-y", std::to_string(options.rows)};
  if (!options.workingDirectory.empty()) {
    arguments.push_back("-c");
    arguments.push_back(options.workingDirectory);
  }
  // The shell of the pane outlives the program: tmux drops what a program wrote just before
  // it ended when its pane closes with it, and the shell leaves the exit code in a file.
  // An inner shell notes its process number and becomes the program, so that a signal can
  // be sent to the program itself.
  // In a sanitizer build the leak check at the program's end is left out: it runs a tracer
  // beside the program, and when the session's end catches the two in it, the program was
  // seen spinning for ever after its test was over. The in-process tests keep the check.
  std::string programLine = "sh -c " + Quote("echo $$ > " + pidPath_ + "; exec \"$0\" \"$@\"") +
                            " env LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0";
  for (const std::string& variable : options.environment) programLine += " " + Quote(variable);
  for (const std::string& part : command) programLine += " " + Quote(part);
  programLine += "; echo $? > " + Quote(statusPath_) + "; exec sleep 86400";
  arguments.push_back(programLine);
  int status = -1;
  Tmux(arguments, &status);
  if (status != 0) throw std::runtime_error("tmux did not start " + command.front());
}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  std::remove(configPath_.c_str());
  std::remove(statusPath_.c_str());
  std::remove(pidPath_.c_str());
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments, int* status) const {
  std::string line = "env -u TMUX LANG=C.UTF-8 tmux -u -L " + Quote(socket_) + " -f " + Quote(configPath_);
  for (const std::string& a : arguments) line += " " + Quote(a);
  return Run(line + " 2>/dev/null", status);
}

void TmuxSession::SendKeys(std::initializer_list<std::string> keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "main"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

void TmuxSession::SendText(const std::string& utf8) { Tmux({"send-keys", "-t", "main", "-l", utf8}); }

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::Signal(int signal) {
  std::string pid;
  WaitUntil([&] {
    std::ifstream file(pidPath_);
    return std::getline(file, pid) && !pid.empty();
  });
  if (!pid.empty()) kill(static_cast<pid_t>(std::stol(pid)), signal);
}

std::vector<std::string> TmuxSession::ScreenLines() const {
  return Lines(Tmux({"capture-pane", "-p", "-N", "-t", "main"}));
}

std::string TmuxSession::ScreenText() const {
  std::string text;
  for (const std::string& line : ScreenLines()) text += line + "\n";
  return text;
}

std::pair<int, int> TmuxSession::CursorPosition() const {
  std::istringstream in(Tmux({"display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}"}));
  int x = -1, y = -1;
  in >> x >> y;
  return {x + 1, y + 1};
}

std::vector<std::vector<ScreenCell>> TmuxSession::ScreenCells() const {
  std::vector<std::vector<ScreenCell>> cells;
  ScreenCell style;
  for (const std::string& line : Lines(Tmux({"capture-pane", "-p", "-N", "-e", "-t", "main"}))) {
    cells.push_back(ParseStyledLine(line, style));
  }
  return cells;
}

bool TmuxSession::WaitForText(const std::string& utf8, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return ScreenText().find(utf8) != std::string::npos; }, timeout);
}

bool TmuxSession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Complete once the shell has written the number and its line end.
    std::ifstream file(statusPath_);
    const std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!status.empty() && status.back() == '\n') return std::stoi(status);
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::vector<ScreenCell> ParseStyledLine(const std::string& line, ScreenCell& style) {
  std::vector<ScreenCell> cells;
  const std::u32string codes = Decode(line);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0x1B) {
      ScreenCell cell = style;
      cell.character = codes[i];
      cells.push_back(cell);
      continue;
    }
    // ESC [ parameters m: one SGR sequence; other sequences are skipped to their end.
    std::size_t j = i + 1;
    if (j < codes.size() && codes[j] == '[') ++j;
    std::string parameters;
    while (j < codes.size() && (codes[j] < 0x40 || codes[j] > 0x7E)) parameters += static_cast<char>(codes[j++]);
    const bool sgr = j < codes.size() && codes[j] == 'm';
    i = j;
    if (!sgr) continue;
    std::vector<std::string> numbers;
    std::istringstream in(parameters);
    std::string number;
    while (std::getline(in, number, ';')) numbers.push_back(number.empty() ? "0" : number);
    if (numbers.empty()) numbers.push_back("0");
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const int n = std::stoi(numbers[k]);
      if (n == 0) {
        style = ScreenCell{};
      } else if (n == 1) {
        style.bold = true;
      } else if (n == 5) {
        style.blink = true;
      } else if (n == 22) {
        style.bold = false;
      } else if (n == 25) {
        style.blink = false;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        style.foreground = numbers[k];
      } else if (n == 39) {
        style.foreground.clear();
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
        style.background = numbers[k];
      } else if (n == 49) {
        style.background.clear();
      } else if ((n == 38 || n == 48) && k + 2 < numbers.size() && numbers[k + 1] == "5") {
        (n == 38 ? style.foreground : style.background) = numbers[k] + ";5;" + numbers[k + 2];
        k += 2;
      }
    }
  }
  return cells;
}

}  // namespace kolvex::e2e
