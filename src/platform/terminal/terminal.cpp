// The terminal presenter on ncursesw: drawing the cell buffer, the size notice, resizes,
// the key source with its escape timer, and leaving curses mode on every way out.
//
// Screen coordinates here are curses ones (rows and columns from 0); the console's cell at
// column c, row r is drawn at curses column c - 1, row r - 1.
#include "platform/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/terminal/colors.h"
#include "platform/terminal/key_decoding.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminal_type.h"
#include "util/kamenicky.h"

namespace kolvex {

namespace {

using Clock = std::chrono::steady_clock;

// The line loop asks the time twice per line, for the key poll and the lazy refresh. Their
// intervals need no finer time than the few milliseconds of the coarse monotonic clock,
// which costs a third of a precise reading (the same clock as Clock, a tick behind).
Clock::time_point CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return Clock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

// The line loop shows the screen at most this often.
constexpr auto kLazyInterval = std::chrono::milliseconds(33);
// KeyPressed looks at the terminal at most this often: the line loop asks once per line,
// and a key needs no faster answer than this.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// How long a blocking key read waits before it looks for a signal again.
constexpr int kSignalPollMs = 100;
// curses itself waits the escape delay after an ESC and hands over an unknown sequence with
// its bytes already read, so the rest of one is looked for only briefly: Esc alone answers
// after about the escape delay.
constexpr int kSequenceRestMs = 5;

struct Presenter {
  bool started = false;
  SCREEN* screen = nullptr;
  ColorDepth depth = ColorDepth::kMonochrome;
  // What the terminal shows now, so that only changed rows are drawn.
  std::array<Cell, Console::kColumns * Console::kRows> shown{};
  bool shownValid = false;
  int shownCursorColumn = 0, shownCursorRow = 0;
  uint32_t shownBells = 0;
  Clock::time_point lastShown{}, lastPoll{};
  KeyDecoder decoder;
  std::deque<uint8_t> keys;
  KeySource previousKeys;
};

Presenter presenter;

std::string Utf8Message(const CountedString& kamenicky) { return KamenickyToUtf8(kamenicky.View()); }

// ----- Drawing -----

void DrawRow(int row, const Cell* cells) {
  std::array<cchar_t, Console::kColumns> line{};
  for (int column = 0; column < Console::kColumns; ++column) {
    const CursesStyle style = StyleForAttribute(cells[column].attribute, presenter.depth);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    const wchar_t glyph[2] = {static_cast<wchar_t>(kKamenickyToUnicode[cells[column].character]), L'\0'};
    setcchar(&line[column], glyph, attributes, style.pair, nullptr);
  }
  // Written without moving the cursor, so the bottom-right cell is drawn like any other.
  mvwadd_wchnstr(stdscr, row, 0, line.data(), Console::kColumns);
}

// The notice of a terminal smaller than the screen, wrapped at blanks and centred.
void ShowSizeNotice(int rows, int columns) {
  werase(stdscr);
  const CursesStyle style = StyleForAttribute(0x07, presenter.depth);  // light grey on black
  for (const NoticeLine& line : LayOutSizeNotice(kSizeNotice.View(), columns, rows)) {
    int column = line.column;
    for (char c : line.text) {
      const wchar_t glyph[2] = {static_cast<wchar_t>(kKamenickyToUnicode[static_cast<unsigned char>(c)]), L'\0'};
      cchar_t cell;
      setcchar(&cell, glyph, A_NORMAL, style.pair, nullptr);
      mvwadd_wchnstr(stdscr, line.row, column++, &cell, 1);
    }
  }
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
  presenter.shownValid = false;  // everything is drawn anew once the terminal is large enough
}

// A resize: curses has taken the new size; everything is drawn anew.
void Resized() {
  werase(stdscr);
  presenter.shownValid = false;
  TerminalRefresh();
}

// ----- Keys -----

// Reads one input within timeoutMs (0: only what has arrived); false when none came.
bool ReadOneInput(int timeoutMs) {
  wtimeout(stdscr, timeoutMs);
  wint_t input = 0;
  const int kind = wget_wch(stdscr, &input);
  if (kind == ERR) return false;
  if (kind == KEY_CODE_YES && input == KEY_RESIZE) {
    Resized();
    return true;
  }
  presenter.decoder.Feed(TerminalInput{kind == KEY_CODE_YES, static_cast<uint32_t>(input)}, presenter.keys);
  return true;
}

// After an ESC the rest of a sequence follows at once; when nothing comes it was Esc.
void FinishEscape() {
  while (presenter.decoder.InEscape()) {
    if (!ReadOneInput(kSequenceRestMs)) presenter.decoder.Timeout(presenter.keys);
  }
}

bool TerminalKeyPressed() {
  ThrowOnPendingSignal();
  if (!presenter.keys.empty()) return true;
  const Clock::time_point now = CoarseNow();
  if (now - presenter.lastPoll < kPollInterval) return false;
  presenter.lastPoll = now;
  while (ReadOneInput(0)) {
  }
  FinishEscape();
  return !presenter.keys.empty();
}

// A terminal that went away without a hang-up signal (its input at end of file or closed)
// answers every read at once with nothing; waiting on it would spin for ever.
bool TerminalGone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  // Readable with no byte waiting: the end of the input.
  int waiting = 0;
  return (input.revents & POLLIN) && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
}

uint8_t TerminalReadKey() {
  ThrowOnPendingSignal();
  while (presenter.keys.empty()) {
    TerminalRefresh();
    if (ReadOneInput(kSignalPollMs)) {
      FinishEscape();
    } else if (TerminalGone()) {
      throw ProgramExit{128 + SIGHUP};
    }
    ThrowOnPendingSignal();
  }
  const uint8_t key = presenter.keys.front();
  presenter.keys.pop_front();
  return key;
}

// ----- Start and stop -----

// Kamenický glyphs need a UTF-8 locale; where the user's is not one, C.UTF-8 is taken.
void ChooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

ColorDepth DepthOfTerminal() {
  if (!has_colors() || start_color() == ERR) return ColorDepth::kMonochrome;
  if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColorDepth::kSixteen)) return ColorDepth::kSixteen;
  if (COLORS >= 8 && COLOR_PAIRS >= PairsNeeded(ColorDepth::kEight)) return ColorDepth::kEight;
  return ColorDepth::kMonochrome;
}

void InitPairs(ColorDepth depth) {
  if (depth == ColorDepth::kMonochrome) return;
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0
  const int texts = depth == ColorDepth::kSixteen ? 16 : 8;
  for (int text = 0; text < texts; ++text) {
    for (int background = 0; background < 8; ++background) {
      const CursesStyle style = StyleForAttribute(static_cast<uint8_t>(background << 4 | text), depth);
      if (style.pair != 0) init_pair(style.pair, style.foreground, style.background);
    }
  }
}

std::terminate_handler previousTerminate = nullptr;

// An exception that nobody catches still leaves the user's terminal usable.
void TerminateLeavingCurses() {
  StopTerminal();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void InstallSafetyNets() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  previousTerminate = std::set_terminate(TerminateLeavingCurses);
  std::atexit(StopTerminal);
}

}  // namespace

std::string TerminalProblem() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return {};
  return Utf8Message(kam("kolvex: standardní vstup i výstup musí být terminál."));
}

std::string StartTerminal() {
  if (presenter.started) return {};
  // Refused before curses mode, which would draw on any terminal it knows, so that the
  // user's terminal is left as it was.
  if (std::string problem = TerminalTypeProblem(std::getenv("TERM")); !problem.empty()) return problem;
  ChooseUtf8Locale();
  presenter.screen = newterm(nullptr, stdout, stdin);
  if (!presenter.screen) return Utf8Message(kam("kolvex: tento typ terminálu (proměnná TERM) nelze použít."));
  set_term(presenter.screen);
  raw();  // Ctrl-C arrives as a key (read as Esc), not as a signal
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  curs_set(1);
  presenter.depth = DepthOfTerminal();
  InitPairs(presenter.depth);
  werase(stdscr);

  presenter.started = true;
  presenter.shownValid = false;
  presenter.shownBells = TheConsole().BellCount();
  presenter.keys.clear();
  presenter.decoder = KeyDecoder{};
  presenter.lastShown = presenter.lastPoll = CoarseNow();
  presenter.previousKeys = CurrentKeySource();
  SetKeySource(KeySource{TerminalKeyPressed, TerminalReadKey});
  SetScreenFlush(TerminalRefresh);
  InstallSignalHandlers();
  InstallSafetyNets();
  return {};
}

void StopTerminal() {
  if (!presenter.started) return;
  TerminalRefresh();
  presenter.started = false;
  endwin();
  delscreen(presenter.screen);
  presenter.screen = nullptr;
  SetKeySource(presenter.previousKeys);
  SetScreenFlush(nullptr);
}

bool TerminalStarted() { return presenter.started; }

void TerminalRefresh() {
  if (!presenter.started) return;
  presenter.lastShown = CoarseNow();
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (rows < Console::kRows || columns < Console::kColumns) {
    ShowSizeNotice(rows, columns);
    return;
  }
  const Console& console = TheConsole();
  bool changed = !presenter.shownValid;
  for (int row = 0; row < Console::kRows; ++row) {
    const Cell* cells = &console.screenCells[row * Console::kColumns];
    Cell* shown = &presenter.shown[row * Console::kColumns];
    if (presenter.shownValid && std::equal(cells, cells + Console::kColumns, shown)) continue;
    DrawRow(row, cells);
    std::copy(cells, cells + Console::kColumns, shown);
    changed = true;
  }
  presenter.shownValid = true;
  if (console.BellCount() != presenter.shownBells) {
    presenter.shownBells = console.BellCount();
    beep();
  }
  const int cursorColumn = console.CursorColumn() - 1, cursorRow = console.CursorRow() - 1;
  if (!changed && cursorColumn == presenter.shownCursorColumn && cursorRow == presenter.shownCursorRow) return;
  presenter.shownCursorColumn = cursorColumn;
  presenter.shownCursorRow = cursorRow;
  wmove(stdscr, cursorRow, cursorColumn);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalRefreshLazily() {
  if (presenter.started && CoarseNow() - presenter.lastShown >= kLazyInterval) TerminalRefresh();
}

}  // namespace kolvex
