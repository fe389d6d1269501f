// The second stage of the modern engine: the block structure of the tokens. It walks the
// tokens once with a stack of the constructs open at each point (blocks, types, routines,
// declaration sections, statements waiting for their body), each closed only by what can
// close it, and gives every token its place:
//   - level: the indentation level of a line that starts with this token. It depends only
//     on the tokens before it (and, for a comment, on the next code token), never on the
//     whitespace of the input, so a token gets the same level wherever a line is broken.
//     A statement or declaration continued on another line gets one continuation level.
//   - startsLine: the conventions put a line break before the token (begin, end, the next
//     statement after a semicolon, a declaration section, ...).
//   - verbatim: the token and the whitespace before it pass through as they stand (an asm
//     body, a region between "kolvexfmt off" and "kolvexfmt on", the text after "end.").
//   - keepSpelling: a name where it is declared keeps its spelling, which Free Pascal keeps
//     in what it compiles (type information, class and unit names, external symbols; see
//     declarations.h), and so do the names of an exports list, the exported symbols.
//
// Conditional compilation: each branch of {$IF...} {$ELSE} {$ENDIF} starts from the
// structure as it stood at the {$IF...}; after {$ENDIF} the walk goes on from the end of
// the first branch. A mismatch inside a later branch is passed over.
//
// When the structure cannot be matched (an end that closes nothing, an until without its
// repeat, a unit part inside an open block) or is nested deeper than kDeepestLevel, in any
// branch of a conditional, the result holds the problem, at the line where
// the structure broke and naming the line of the construct left open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "modern/lexer.h"
#include "modern/token_window.h"

namespace kolvex::modern {

enum class ProblemKind : uint8_t {
  NoOpener,         // word without the construct it closes ("UNTIL" without "REPEAT")
  OpenerNotClosed,  // word met while the opener of openerLine is still open
  TokensChanged,    // the formatted text would not read as the same tokens
  TooDeep,          // constructs nested deeper than kDeepestLevel: the indentation alone
                    // would grow the text by the square of its depth
};

// The deepest indentation level formatted. Real code stays far below it; a text that goes
// deeper is refused, at the first line past it, rather than written many times its size.
inline constexpr int kDeepestLevel = 1000;

struct Problem {
  ProblemKind kind = ProblemKind::NoOpener;
  uint32_t line = 0;        // where the structure broke
  std::string word;         // the word met there, in capitals: END, UNTIL, EXCEPT, IMPLEMENTATION
                            // (TooDeep: empty)
  std::string opener;       // NoOpener: what it needs (REPEAT, TRY; empty: any block);
                            // OpenerNotClosed: the construct open (BEGIN, REPEAT, CLASS, ...)
  uint32_t openerLine = 0;  // OpenerNotClosed: where that construct opened
};

class Walker;

// What a pipeline asks of the walk after every visit: kept beside the walk rather than in
// it, so that these cost no call.
struct WalkProgress {
  size_t settled = 0;  // StructureWalk::Settled()
  std::optional<Problem> problem;
};

// The walk one token at a time, for a pipeline that hands the tokens on as their places
// are settled. Each token of the window is visited once, in order; the window must hold
// the tokens from Oldest() on.
class StructureWalk {
 public:
  // fragment: an include file, which may start or end inside a block.
  StructureWalk(TokenWindow& tokens, bool fragment);
  ~StructureWalk();
  StructureWalk(const StructureWalk&) = delete;
  StructureWalk& operator=(const StructureWalk&) = delete;

  // Token i, the first not yet visited; it may mark tokens after it too. Returns the next
  // token to visit: most tokens only continue a statement, and the run of them that i
  // begins is placed and visited with it, so that a pipeline steps over the run at once.
  size_t Visit(size_t i);
  // After the last token.
  void Finish();
  // The tokens before this one have their places for good: the comments since the last
  // code token wait for the code that follows them.
  size_t Settled() const { return progress_.settled; }
  // The first token that the walk may still read.
  size_t Oldest() const;
  // Set: the walk stopped; nothing more is visited.
  const std::optional<Problem>& problem() const { return progress_.problem; }
  // After Finish: no block, type or routine left open at the end.
  bool balanced() const;

 private:
  WalkProgress progress_;
  std::unique_ptr<Walker> walker_;
};

// The whole walk over a text at once.
struct Structure {
  std::vector<Place> places;  // one per token
  std::optional<Problem> problem;
  bool balanced = true;  // no block, type or routine left open at the end
};

// fragment: an include file, which may start or end inside a block.
Structure AnalyzeStructure(std::string_view text, bool fragment);

}  // namespace kolvex::modern
