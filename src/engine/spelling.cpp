// SpellWord: every word gets the one spelling that the words list gives it. A word the
// list lacks is spelled once, as first written or as the user gives it, and that spelling
// joins the list, so every later occurrence in the run is written the same way.
#include "engine/formatter.h"

namespace kolvex {

std::optional<CountedString> Formatter::SpellWord(const CountedString& word) {
  try {
    return CountedString(SpellWord(word.View(), LowerCaseString(word)));
  } catch (const UserQuitStop&) {
    return std::nullopt;
  }
}

// A word found is written as the entry found (FindWord, then RespellWord, in one lookup).
// The user is asked once; asking again until the answer is the same word is the caller's.
std::string_view Formatter::SpellWord(std::string_view word, const CountedString& key) {
  if (const std::optional<std::string_view> spelling = FindSpelling(wordList_, key)) return *spelling;
  if (settings_.unknownWordPolicy != AskUser) return AddWord(wordList_, CountedString(word));
  const std::optional<CountedString> answer = callbacks_.askSpelling(CountedString(word));
  if (!answer) throw UserQuitStop{};
  return AddWord(wordList_, *answer);
}

}  // namespace kolvex
