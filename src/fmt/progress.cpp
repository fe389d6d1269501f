// The progress bar: a pure line builder and the drawing on the terminal with "\r" and the
// erase-to-end-of-line sequence, so the bar never scrolls the terminal.
#include "fmt/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "fmt/messages.h"

namespace kolvex {

namespace {

constexpr int kBarCells = 20;

// "12,5": one decimal with the Czech decimal comma.
std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string result = text;
  for (char& c : result) {
    if (c == '.') c = ',';
  }
  return result;
}

// "0:07", "12:30", "1:02:03".
std::string Duration(double seconds) {
  const long total = std::lround(seconds);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

std::string Bar(const ProgressFigures& figures) {
  const int full = figures.filesTotal == 0 ? 0 : static_cast<int>(figures.filesDone * kBarCells / figures.filesTotal);
  std::string bar = "[";
  for (int i = 0; i < kBarCells; ++i) bar += i < full ? Utf8(kam("█")) : Utf8(kam("░"));
  return bar + "]";
}

// The first columns characters of a UTF-8 text (each character one column).
std::string FirstColumns(const std::string& utf8, size_t columns) {
  size_t seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    if (startsCharacter && seen++ == columns) return utf8.substr(0, i);
  }
  return utf8;
}

}  // namespace

std::string ProgressLine(const ProgressFigures& figures, int width) {
  const double rate = figures.seconds > 0 ? static_cast<double>(figures.bytesDone) / figures.seconds : 0;
  std::string line = Bar(figures) + "  " + std::to_string(figures.filesDone) + "/" +
                     std::to_string(figures.filesTotal) + " " + Utf8(kam("souborů"));
  line += "  " + OneDecimal(rate / 1e6) + " MB/s";
  const uint64_t bytesLeft = figures.bytesTotal > figures.bytesDone ? figures.bytesTotal - figures.bytesDone : 0;
  line += "  " + Utf8(kam("zbývá")) + " ";
  if (figures.filesDone >= figures.filesTotal) {
    line += Duration(0);
  } else if (rate > 0) {
    line += Duration(static_cast<double>(bytesLeft) / rate);
  } else {
    line += "?";
  }
  // The last column stays free, so that the line never wraps.
  line = FirstColumns(line, static_cast<size_t>(width > 1 ? width - 1 : 0));
  return line;
}

int TerminalWidth(int fd) {
  struct winsize size {};
  return ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

void ProgressBar::Update(ProgressFigures figures, bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && shown && now - lastDrawn < std::chrono::milliseconds(100)) return;
  figures.seconds = std::chrono::duration<double>(now - start).count();
  const std::string text = "\r" + ProgressLine(figures, TerminalWidth(fd)) + "\x1b[K";
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  shown = true;
  lastDrawn = now;
}

void ProgressBar::Clear() {
  if (!shown) return;
  static constexpr char kWipe[] = "\r\x1b[K";
  [[maybe_unused]] const ssize_t written = ::write(fd, kWipe, sizeof kWipe - 1);
  shown = false;
}

}  // namespace kolvex
