// The last stage of the modern engine: the text, from the tokens, their gaps and the words
// list. A word gets the spelling of the words list; a word that the list does not hold
// keeps the spelling of its first occurrence in the text, and a reserved word that it does
// not hold is written in lowercase. Comments and directives are written as they stand,
// without blanks at the ends of their lines; strings and verbatim text exactly as they
// stand. Every line ends with the line end given, and no line ends in blanks.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modern/layout.h"
#include "modern/lexer.h"
#include "modern/structure.h"

namespace kolvex::modern {

// The spellings of one run: the words list's, then the first occurrences. It keeps views,
// not copies: the entries and the text whose words it spells must outlive it.
class Spelling {
 public:
  // entries: the words list, the entry that wins for a word first.
  explicit Spelling(const std::vector<std::string>& entries);
  // word: a view of the text, which stays its spelling when it is the first occurrence.
  std::string_view Spell(std::string_view word);

 private:
  // Words are told apart without regard to ASCII case, without making a lowercase copy.
  struct NoCaseHash {
    size_t operator()(std::string_view s) const;
  };
  struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string_view, std::string_view, NoCaseHash, NoCaseEqual> spellings_;
  std::deque<std::string> lowercase_;  // the spellings of the reserved words met, which the text lacks
};

// The lowercase form, of the ASCII letters only.
std::string AsciiLower(std::string_view text);

// A comment's text as written: line ends as lineEnd, and no blanks before them (nor at the
// end of a // comment).
void AppendComment(std::string& out, std::string_view comment, std::string_view lineEnd);

std::string WriteText(std::string_view text, const std::vector<Token>& tokens, const std::vector<Place>& places,
                      const std::vector<Gap>& gaps, Spelling& spelling, std::string_view lineEnd);

}  // namespace kolvex::modern
