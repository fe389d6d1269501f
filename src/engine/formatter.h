// The formatting engine as its callers see it: the formatter of one run, holding the
// settings, the two lists, the state carried from line to line and the callbacks through
// which it asks the user.
//
// The engine knows no screen, dialog or terminal: whatever must be asked goes through
// EngineCallbacks, which the caller fills.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/settings.h"
#include "engine/word_list.h"
#include "engine/formatter_state.h"
#include "util/counted_string.h"

namespace kolvex {

struct EngineCallbacks {
  // The spelling prompt of the ask-the-user policy: a field that starts with answer and
  // accepts only allowedChars, fieldWidth columns wide. Returns the edited answer, or the
  // empty text after Esc.
  std::function<CountedString(const CountedString& answer, const CountedString& allowedChars,
                              uint8_t fieldWidth)> askSpelling;
  // The quit question; returns only when the user wants to go on.
  std::function<void()> confirmQuit;
  // The manual split: text is the first maxLineLength + 1 characters of the line; the
  // result is the number of characters to keep in the piece (0..length - 1).
  std::function<uint8_t(const CountedString& text)> editLongLine;
  // An end or until without an open block, in the given input line. The run ends after
  // the call (or the callback ends it itself).
  std::function<void(uint32_t inputLine)> reportUnbalancedEnd;
};

class Formatter {
 public:
  Formatter(const Settings& settings, WordList words, WordList separators, EngineCallbacks callbacks);

  // The starting values of the state, before the first line.
  void ResetState();
  // One line in, the formatted line out; may leave text in state().pendingLine. Throws
  // UnbalancedEndStop after reporting an unbalanced end.
  CountedString FormatLine(const CountedString& line);
  // Cuts the piece to be written now off the front of a line longer than maxLineLength;
  // line keeps the rest, which is always shorter than the line was.
  void SplitLongLine(CountedString& line, CountedString& piece);

  const Settings& settings() const { return settings_; }
  FormatterState& state() { return state_; }
  const FormatterState& state() const { return state_; }
  WordList& wordList() { return wordList_; }
  WordList& separatorList() { return separatorList_; }
  EngineCallbacks& callbacks() { return callbacks_; }

  // The input line being formatted, for the unbalanced-end report.
  uint32_t currentInputLine = 0;

 private:
  Settings settings_;
  WordList wordList_;
  WordList separatorList_;
  FormatterState state_;
  EngineCallbacks callbacks_;
};

// Thrown by the engine after an unbalanced end was reported; the line loop catches it.
struct UnbalancedEndStop {
  uint32_t inputLine = 0;
};

}  // namespace kolvex
