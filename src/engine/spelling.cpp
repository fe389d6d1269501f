// SpellWord: every word gets the one spelling that the words list gives it. A word the
// list lacks is spelled once, as first written or as the user types it, and that spelling
// joins the list, so every later occurrence in the run is written the same way.
#include "engine/formatter.h"

namespace kolvex {

CountedString Formatter::SpellWord(const CountedString& word) {
  return CountedString(SpellWord(word.View(), LowerCaseString(word)));
}

// A word found is written as the entry found (FindWord, then RespellWord, in one lookup).
std::string_view Formatter::SpellWord(std::string_view word, const CountedString& key) {
  if (const std::optional<std::string_view> spelling = FindSpelling(wordList_, key)) return *spelling;
  const CountedString answer = settings_.unknownWordPolicy == AskUser ? AskSpelling(word, key) : CountedString(word);
  return AddWord(wordList_, answer);
}

// Asks until the answer is the same word. The field takes only the word's own characters
// in either case; an empty answer asks whether to quit and, when the run goes on, offers
// the word as written again, while a different word comes back for correction.
CountedString Formatter::AskSpelling(std::string_view word, const CountedString& key) {
  const CountedString allowedChars = key + UpperCaseString(key);
  const uint8_t fieldWidth = static_cast<uint8_t>(word.size() + 2);
  CountedString answer;
  for (;;) {
    if (answer.Empty()) answer = CountedString(word);
    answer = callbacks_.askSpelling(answer, allowedChars, fieldWidth);
    if (answer.Empty()) {
      callbacks_.confirmQuit();
      continue;
    }
    if (LowerCaseString(answer) == key) return answer;
  }
}

}  // namespace kolvex
