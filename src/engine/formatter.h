// The formatting engine as its callers see it: the formatter of one run, holding the
// settings, the two lists, the state carried from line to line and the callbacks through
// which it asks the user.
//
// The engine knows no screen, dialog or terminal: whatever must be asked goes through
// EngineCallbacks, which the caller fills.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/settings.h"
#include "engine/word_list.h"
#include "engine/formatter_state.h"
#include "util/counted_string.h"

namespace kolvex {

// One question per event and one answer. How the user is asked, asked again after an
// answer that will not do, or offered to end the run is the caller's; an answer of nothing
// means that the user chose to end the run there, and FormatLine or SplitLongLine then
// says so to the loop.
struct EngineCallbacks {
  // The ask-the-user policy: the spelling of a word that the words list lacks, given as
  // written; the answer is the same word, its letters in any case.
  std::function<std::optional<CountedString>(const CountedString& word)> askSpelling;
  // The manual split: text is the first maxLineLength + 1 characters of the line; the
  // answer is the number of characters to keep in the piece, a choice that
  // SplitChoiceAccepted (line_splitting.h) takes.
  std::function<std::optional<uint8_t>(const CountedString& text)> editLongLine;
  // An end or until without an open block. The line is not written and the run ends
  // after the call: FormatLine's result says so.
  std::function<void()> reportUnbalancedEnd;
};

// Why a line that FormatLine gave must not be written: the run ends at it.
enum class LineStop : uint8_t {
  None,
  Overflowed,     // the line, or the text pushed back from it, needed more than 255 bytes
  UnbalancedEnd,  // an end or until without an open block, reported through the callbacks
  Quit,           // the user chose to end the run at the spelling prompt
};

// What FormatLine made of one line.
struct FormattedLine {
  CountedString text;
  // The text that must be handled as the next line, before any more input; empty: none.
  CountedString pushedBack;
  LineStop stop = LineStop::None;
};

// FindSeparator's answers for the single characters, asked once when a formatter is made:
// the formatter never changes its separators list, and most symbols are looked up alone.
class SingleSeparators {
 public:
  explicit SingleSeparators(const WordList& separators);
  std::optional<std::string_view> Find(uint8_t c) const {
    if (!listed_[c]) return std::nullopt;
    return std::string_view(texts_).substr(offsets_[c], lengths_[c]);
  }

 private:
  std::string texts_;
  std::array<uint16_t, 256> offsets_{};
  std::array<uint8_t, 256> lengths_{};
  std::bitset<256> listed_;
};

// How FormatLine takes each character, fixed by the separators list when a formatter is
// made: a word starts; a run of blanks, each written as one space; a run of symbols written
// as they stand (no rule is theirs and no separator entry begins with them); or one symbol
// for HandleSymbol.
enum class CharKind : uint8_t { Symbol, WordStart, Blank, Plain };

class Formatter {
 public:
  Formatter(const Settings& settings, WordList words, WordList separators, EngineCallbacks callbacks);

  // The starting values of the state, before the first line.
  void ResetState();
  // One line in, the formatted line and the text pushed back from it out. A result with
  // a stop must not be written (its text may have lost bytes) and ends the run.
  FormattedLine FormatLine(const CountedString& line);
  // Cuts the piece to be written now off the front of a line longer than maxLineLength;
  // line keeps the rest, which is always shorter than the line was. False, and both left
  // as they were, when the user chose to end the run at the manual split.
  bool SplitLongLine(CountedString& line, CountedString& piece);

  // The spelling of a word: the words list's, else the first occurrence's or the user's
  // (unknownWordPolicy), which is added to the list. Nothing, and nothing added, when the
  // user chose to end the run at the prompt.
  std::optional<CountedString> SpellWord(const CountedString& word);
  // The comment at the front of text (or the part of an open one up to its end, or all of
  // text while it goes on), as a view into text's bytes; text moves past it, and
  // pendingLine gets what follows. Empty, and nothing changed, when no comment is open or
  // begins here.
  std::string_view TakeComment(std::string_view& text);
  // The rest of an open string up to and including its closing apostrophe (all of text
  // while it goes on); text moves past it.
  std::string_view TakeString(std::string_view& text);

  const Settings& settings() const { return settings_; }
  FormatterState& state() { return state_; }
  const FormatterState& state() const { return state_; }
  WordList& wordList() { return wordList_; }
  const WordList& separatorList() const { return separatorList_; }
  EngineCallbacks& callbacks() { return callbacks_; }

 private:
  Settings settings_;
  WordList wordList_;
  WordList separatorList_;
  SingleSeparators singleSeparators_;
  std::array<CharKind, 256> charKinds_;
  FormatterState state_;
  EngineCallbacks callbacks_;

  // FormatLine's walk over the line, its text into out and what must start a new line
  // into pendingLine.
  void FormatText(const CountedString& line, CountedString& out);
  // The steps of FormatLine (block_keywords.cpp, symbols.cpp). rest is the part of the
  // line not yet formatted, a view into the line's bytes.
  void HandleWord(std::string_view& rest, CountedString& out);
  void HandleBlockKeyword(uint8_t group, const CountedString& key, std::string_view& rest, CountedString& out);
  void OpenBlock(uint8_t group, const CountedString& key, std::string_view& rest, CountedString& out);
  void CloseBlock(uint8_t group, const CountedString& key, std::string_view rest, CountedString& out);
  void CloseUnit(const CountedString& key, CountedString& out);
  void ContinueStatement(const CountedString& key, std::string_view& rest, CountedString& out);
  void OpenSection(const CountedString& key, std::string_view rest, CountedString& out);
  void HandleSymbol(uint8_t c, std::string_view& rest, CountedString& out);
  void SpaceSymbol(bool found, CountedString& sym, std::string_view& rest, CountedString& out);
  // Closes the open declaration section; its level comes off the front of out.
  void CloseSection(CountedString& out);
  BlockEntry PopBlock();
  // SpellWord of a word whose lowercase form the caller has made already; the spelling as
  // the words list holds it, valid until the list next changes.
  std::string_view SpellWord(std::string_view word, const CountedString& key);

  // Every text that goes into out or pendingLine is appended here, so that a line which
  // cannot hold it is noted in lineOverflowed.
  void Append(CountedString& target, std::string_view text);
  void Append(CountedString& target, const CountedString& text) { Append(target, text.View()); }
  void AppendSpaces(CountedString& target, int count);
  // Cuts one level of indentation (tabSize characters) off the end or the front of out.
  void CutLastLevel(CountedString& out) const;
  void CutFirstLevel(CountedString& out) const;
};

// Thrown by SpellWord when the user chose to end the run at the prompt; FormatLine and the
// public SpellWord catch it, so that it never leaves the engine.
struct UserQuitStop {};

// UnbalancedEndStop, thrown by the engine's steps after an unbalanced end was reported
// (FormatLine catches it), is declared with the block stack in formatter_state.h.

}  // namespace kolvex
