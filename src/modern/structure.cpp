// The structure walk. Each code token is looked at once, with the stack of open constructs
// (frames) as its context; comments and directives take the level of the code token that
// follows them. Every level is computed from the frames alone: a frame knows the level of
// its opener's line (base) and the level of what stands inside it (inner).
#include "modern/structure.h"

#include <algorithm>
#include <array>

#include "modern/declarations.h"
#include "modern/keywords.h"

namespace kolvex::modern {

namespace {

enum class FrameKind : uint8_t {
  File,      // the text's top: declarations (a program's, a fragment's)
  UnitPart,  // interface or implementation: declarations at level 0
  InitPart,  // initialization or finalization: statements
  Section,   // type, var, const, uses, ...: declarations one level in
  Routine,   // a routine whose local declarations and body are being read
  Begin,
  Try,
  Case,
  Repeat,
  Asm,
  TypeBody,  // record, object, class, interface, helper ... end
  Stmt,      // if, while, for, with, on, a case label: a statement waiting for its body
};

enum class StmtKind : uint8_t { If, Loop, Label };

struct Frame {
  FrameKind kind = FrameKind::File;
  StmtKind stmt = StmtKind::If;
  Kw opener = Kw::None;
  uint32_t openedAt = 0;  // where the token that opened it begins, whose line a message names
  int16_t base = 0;
  int16_t inner = 0;
  bool body = false;         // Stmt: its then/do/else/: has come
  bool elseSeen = false;     // Stmt If
  bool endsRoutine = false;  // Begin, Asm: the body of the Routine frame below
  bool isRecord = false;     // TypeBody
  bool header = false;       // TypeBody: ancestors, "helper for" still being read
  bool oneClause = false;    // Section: uses, label, exports end at their semicolon
  bool seenOf = false;       // Case
  bool caseLabel = false;    // Case: a label is being read, up to its colon
  bool tryExcept = false;    // Try: in its except part
  bool interfacePart = false;
  bool anonymous = false;  // Routine: an anonymous method inside an expression
  int16_t savedStmtLevel = 0;
  int16_t savedParen = 0;
};

enum class FileMode : uint8_t { Unknown, Program, Unit, Package };

// The tokens that may follow one read in full without being read in full themselves.
enum class RunKind : uint8_t {
  None,
  Statement,  // those that only continue a statement or declaration
  Asm,        // those of an asm body, up to its end
};

// What the walk knows at a point; copied at {$IF...} for the other branches.
struct WalkState {
  std::vector<Frame> stack;
  bool atStart = true;  // the next code token begins a statement or declaration
  int16_t stmtLevel = 0;
  int16_t paren = 0;    // ( and [ open in the innermost frame
  bool inHeading = false;
  bool headingNoBody = false;
  int16_t headingLevel = 0;
  bool prefixActive = false;  // class, generic, strict: the next word belongs to the same line start
  int16_t prefixLevel = 0;
  bool finalEnd = false;  // the unit's end has come; its full stop ends the text
  bool variantCase = false;  // a record's case, up to its of
  bool attribute = false;    // [GUID] or [attribute] before a member or declaration
  bool stop = false;      // everything from here on is outside the program
  FileMode mode = FileMode::Unknown;
};

struct Branch {
  WalkState atIf;
  std::optional<WalkState> firstEnd;
  bool inOther = false;
};

std::string Upper(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

const char* OpenerName(Kw kw) {
  switch (kw) {
    case Kw::Begin: return "BEGIN";
    case Kw::Try: return "TRY";
    case Kw::Case: return "CASE";
    case Kw::Repeat: return "REPEAT";
    case Kw::Asm: return "ASM";
    case Kw::Record: return "RECORD";
    case Kw::Object: return "OBJECT";
    case Kw::Class: return "CLASS";
    case Kw::Interface: return "INTERFACE";
    case Kw::Dispinterface: return "DISPINTERFACE";
    case Kw::Objcclass: return "OBJCCLASS";
    case Kw::Objcprotocol: return "OBJCPROTOCOL";
    case Kw::Objccategory: return "OBJCCATEGORY";
    case Kw::Type: return "TYPE HELPER";
    case Kw::Procedure: return "PROCEDURE";
    case Kw::Function: return "FUNCTION";
    default: return "BEGIN";
  }
}

bool IsRoutineWord(Kw kw) {
  return kw == Kw::Procedure || kw == Kw::Function || kw == Kw::Constructor || kw == Kw::Destructor ||
         kw == Kw::Operator;
}

bool IsSectionWord(Kw kw) {
  return kw == Kw::Type || kw == Kw::Var || kw == Kw::Const || kw == Kw::Resourcestring || kw == Kw::Threadvar ||
         kw == Kw::Label || kw == Kw::Uses || kw == Kw::Exports;
}

// The words that the walk reads as it reads a name (Kw::None): operators, the words of
// types and expressions, directives. They open, close and declare nothing, so inside a
// statement or declaration they only continue it.
constexpr Kw kReadLikeName[] = {
    Kw::None, Kw::And, Kw::Or, Kw::Xor, Kw::Not, Kw::Div, Kw::Mod, Kw::Shl, Kw::Shr, Kw::In, Kw::Is, Kw::As,
    Kw::To, Kw::Downto, Kw::Nil, Kw::Inherited, Kw::String, Kw::Array, Kw::Set, Kw::File, Kw::Packed,
    Kw::Bitpacked, Kw::Specialize, Kw::Goto, Kw::Raise, Kw::Inline, Kw::Abstract, Kw::Sealed, Kw::Helper,
    Kw::Name, Kw::Default, Kw::Directive,
};

// One load for a question asked of nearly every word.
constexpr std::array<bool, 256> kIsReadLikeName = [] {
  std::array<bool, 256> table{};
  for (Kw kw : kReadLikeName) table[static_cast<uint8_t>(kw)] = true;
  return table;
}();

bool ReadLikeName(Kw kw) { return kIsReadLikeName[static_cast<uint8_t>(kw)]; }

// The words that are operators between the parts of an expression, never inside a generic's <>.
bool IsOperatorWord(Kw kw) {
  return kw == Kw::And || kw == Kw::Or || kw == Kw::Xor || kw == Kw::Not || kw == Kw::Div || kw == Kw::Mod ||
         kw == Kw::Shl || kw == Kw::Shr || kw == Kw::In || kw == Kw::Is || kw == Kw::As || kw == Kw::Then ||
         kw == Kw::Do || kw == Kw::Of || kw == Kw::To || kw == Kw::Downto || kw == Kw::Else;
}

}  // namespace

class Walker {
 public:
  // progress: what the walk tells after each visit: its settled point and its problem.
  Walker(TokenWindow& tokens, bool fragment, WalkProgress& progress)
      : text_(tokens.text()), tokens_(tokens), fragment_(fragment), progress_(progress), names_(tokens) {
    Frame file;
    file.kind = FrameKind::File;
    s_.stack.push_back(file);
  }

  // Token i, read in full or the first of a run; returns the token after it and the run
  // that follows it, placed in the same visit.
  size_t Visit(size_t i) {
    if (runNext_ && run_ != RunKind::None) {
      runNext_ = false;
      if (const size_t end = PlaceRun(i); end != 0) return RanUpTo(end);
    }
    read_ = i + 1;
    ReadInFull(i);
    if (run_ != RunKind::None && !progress_.problem) {
      if (read_ == tokens_.Cut()) {
        runNext_ = true;  // the token after is not cut yet
      } else if (const size_t end = PlaceRun(read_); end != 0) {
        return RanUpTo(end);
      }
    }
    progress_.settled = Settled(read_);
    return read_;
  }

  void Finish() {
    // Comments at the end take the level a statement would take there.
    AssignPendingComments(s_.stop ? 0 : Top().inner);
    for (const Frame& f : s_.stack) {
      const bool explicitFrame = f.kind == FrameKind::Begin || f.kind == FrameKind::Try || f.kind == FrameKind::Case ||
                                 f.kind == FrameKind::Repeat || f.kind == FrameKind::Asm ||
                                 f.kind == FrameKind::TypeBody || (f.kind == FrameKind::Routine && f.anonymous);
      if (explicitFrame) balanced_ = false;
    }
    if (!fragment_ && !s_.stop) balanced_ = false;
    // The comments at the end have their places now: every token visited is settled.
    progress_.settled = std::max(progress_.settled, read_);
  }

  // The code token before the next one, and the comments after it, are read again.
  size_t Oldest() const {
    const size_t settled = progress_.settled;
    const size_t oldest = prevCode_ != TokenWindow::kNone && prevCode_ < settled ? prevCode_ : settled;
    return oldest == 0 ? 0 : oldest - 1;  // and the token before it, for the gap between
  }
  bool balanced() const { return balanced_; }

 private:
  // ---- Tokens ---------------------------------------------------------------------------

  std::string_view Text(size_t i) const { return tokens_.Text(i); }
  uint32_t LineOf(size_t i) const { return LineAt(text_, tokens_[i].begin); }
  bool IsCode(size_t i) const { return modern::IsCode(tokens_[i]); }
  Kw KwAt(size_t i) const { return tokens_.KeywordAt(i); }
  // The symbol of token i (see SymbolCode), or 0 for a token that is no symbol.
  uint16_t SymbolAt(size_t i) const { return tokens_[i].kind == TokenKind::Symbol ? SymbolCode(Text(i)) : 0; }
  bool SymbolIs(size_t i, std::string_view s) const { return SymbolAt(i) == SymbolCode(s); }
  size_t NextCode(size_t i) const { return tokens_.NextCode(i); }
  bool NextIsSymbol(size_t i, std::string_view s) const {
    const size_t j = NextCode(i);
    return tokens_.Has(j) && SymbolIs(j, s);
  }
  Kw NextKw(size_t i) const {
    const size_t j = NextCode(i);
    return tokens_.Has(j) ? KwAt(j) : Kw::None;
  }
  bool GapHasLineBreak(size_t i) const {
    const uint32_t from = i == 0 ? 0 : tokens_[i - 1].end;
    for (uint32_t k = from; k < tokens_[i].begin; ++k) {
      if (text_[k] == '\n' || text_[k] == '\r') return true;
    }
    return false;
  }

  // ---- Frames ---------------------------------------------------------------------------

  Frame& Top() { return s_.stack.back(); }
  const Frame& Top() const { return s_.stack.back(); }

  void Push(Frame f, size_t i) {
    f.openedAt = tokens_[i].begin;
    f.savedStmtLevel = s_.stmtLevel;
    f.savedParen = s_.paren;
    s_.paren = 0;
    s_.stack.push_back(f);
  }

  // Frames that carry the state of the text around them give it back when they close.
  void Pop() {
    const Frame f = Top();
    s_.stack.pop_back();
    if (f.kind != FrameKind::Stmt && f.kind != FrameKind::Section) {
      s_.stmtLevel = f.savedStmtLevel;
      s_.paren = f.savedParen;
    }
    if (s_.stack.empty()) {
      Frame file;
      s_.stack.push_back(file);
    }
  }

  bool IsImplicit(const Frame& f) const {
    return f.kind == FrameKind::Stmt || f.kind == FrameKind::Section ||
           (f.kind == FrameKind::Routine && !f.anonymous);
  }
  // Closes what ends without a word of its own: statements, sections, routines before their body.
  void PopImplicit() {
    while (s_.stack.size() > 1 && IsImplicit(Top())) Pop();
    s_.inHeading = false;
  }
  void PopSections() {
    while (s_.stack.size() > 1 && Top().kind == FrameKind::Section) Pop();
  }
  void PopStatements() {
    while (s_.stack.size() > 1 && Top().kind == FrameKind::Stmt) Pop();
  }

  // The innermost frame that is not a statement waiting for its body (nor, with sections, a
  // section).
  const Frame& Context(bool skipSections = false) const {
    for (size_t k = s_.stack.size(); k-- > 0;) {
      const Frame& f = s_.stack[k];
      if (f.kind == FrameKind::Stmt) continue;
      if (skipSections && f.kind == FrameKind::Section) continue;
      return f;
    }
    return s_.stack.front();
  }
  bool DeclContext() const {
    const FrameKind k = Context().kind;
    return k == FrameKind::File || k == FrameKind::UnitPart || k == FrameKind::Section || k == FrameKind::Routine ||
           k == FrameKind::TypeBody;
  }
  bool InTypeBody() const { return Context(true).kind == FrameKind::TypeBody; }
  bool InRecord() const {
    const Frame& f = Context(true);
    return f.kind == FrameKind::TypeBody && f.isRecord;
  }

  // ---- Places ---------------------------------------------------------------------------

  // The level of a statement or declaration that begins here.
  int16_t StartLevel() const { return Top().inner; }
  int16_t ContinuationLevel() const { return static_cast<int16_t>(s_.stmtLevel + 1); }
  // The level of an ordinary token: a new statement's, or a continuation's.
  int16_t NaturalLevel() const { return s_.atStart ? StartLevel() : ContinuationLevel(); }

  void BeginStatement(int16_t level) {
    s_.stmtLevel = level;
    s_.atStart = false;
  }

  // Gives token i its place; the comments since the last code token take commentLevel.
  void Put(size_t i, int16_t level, bool forceStart, int16_t commentLevel) {
    if (s_.prefixActive) {
      level = s_.prefixLevel;
      forceStart = false;
      s_.prefixActive = false;
    }
    Place& p = tokens_.PlaceAt(i);
    p.level = level;
    p.startsLine = forceStart || breakPending_;
    breakPending_ = false;
    AssignPendingComments(commentLevel);
  }
  void Put(size_t i, int16_t level, bool forceStart = false) { Put(i, level, forceStart, level); }

  void AssignPendingComments(int16_t level) {
    for (size_t c : pendingComments_) tokens_.PlaceAt(c).level = level;
    pendingComments_.clear();
  }

  void Ordinary(size_t i) {
    const int16_t level = NaturalLevel();
    if (s_.atStart) {
      if (AtCaseLabel()) Top().caseLabel = true;
      BeginStatement(level);
      // The names of a uses clause continue at the level of its first.
      if (Top().kind == FrameKind::Section && Top().oneClause) s_.stmtLevel = static_cast<int16_t>(level - 1);
    }
    Put(i, level);
  }

  // The lines are counted only here, for the message: the walk ends at its problem.
  void Fail(ProblemKind kind, size_t i, std::string opener, const Frame* open = nullptr) {
    if (InOtherBranch()) return;  // a later branch of a conditional: passed over
    Problem p;
    p.kind = kind;
    p.line = LineOf(i);
    p.word = Upper(Text(i));
    p.opener = std::move(opener);
    if (open != nullptr) p.openerLine = LineAt(text_, open->openedAt);
    progress_.problem = std::move(p);
  }
  // Also in a later branch of a conditional: its text would be written at that depth too.
  void TooDeep(size_t i) {
    Problem p;
    p.kind = ProblemKind::TooDeep;
    p.line = LineOf(i);
    progress_.problem = std::move(p);
  }
  bool InOtherBranch() const {
    return std::any_of(branches_.begin(), branches_.end(), [](const Branch& b) { return b.inOther; });
  }

  // ---- Comments and directives ----------------------------------------------------------

  void Note(size_t i) {
    const Token& t = tokens_[i];
    Place& p = tokens_.PlaceAt(i);
    pendingComments_.push_back(i);
    p.level = NaturalLevel();
    p.noBreakBefore = true;  // a comment stays with the code it follows
    // A comment on the line of the code before it stays there; one that starts a line
    // makes the line break that was due.
    if (GapHasLineBreak(i)) breakPending_ = false;
    if (t.kind == TokenKind::Directive) {
      Conditional(i);
    } else {
      Toggle(i);
    }
  }

  // "kolvexfmt off" and "kolvexfmt on", alone in a comment.
  void Toggle(size_t i) {
    const std::string_view body = CommentBody(Text(i));
    // The off comment itself is laid out; the on comment is part of the region.
    if (!ignoring_ && IsLowercaseOf(body, "kolvexfmt off")) {
      ignoring_ = true;
    } else if (ignoring_ && IsLowercaseOf(body, "kolvexfmt on")) {
      ignoring_ = false;
    }
  }

  // What a comment says, without its marks and the blanks around it.
  static std::string_view CommentBody(std::string_view body) {
    if (body.starts_with("//")) {
      body.remove_prefix(2);
    } else if (body.starts_with("{")) {
      body.remove_prefix(1);
      if (body.ends_with("}")) body.remove_suffix(1);
    } else if (body.starts_with("(*")) {
      body.remove_prefix(2);
      if (body.ends_with("*)")) body.remove_suffix(2);
    }
    while (!body.empty() && IsBlank(static_cast<unsigned char>(body.front()))) body.remove_prefix(1);
    while (!body.empty() && IsBlank(static_cast<unsigned char>(body.back()))) body.remove_suffix(1);
    return body;
  }

  // The name of a directive: IFDEF of {$ifdef X}.
  std::string DirectiveName(size_t i) const {
    std::string_view body = Text(i);
    body.remove_prefix(body.starts_with("{$") ? 2 : 3);
    std::string name;
    for (char c : body) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) break;
      name += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    }
    return name;
  }

  void Conditional(size_t i) {
    const std::string name = DirectiveName(i);
    if (name == "IF" || name == "IFDEF" || name == "IFNDEF" || name == "IFOPT") {
      branches_.push_back(Branch{s_, std::nullopt, false});
    } else if ((name == "ELSE" || name == "ELSEIF") && !branches_.empty()) {
      Branch& b = branches_.back();
      if (!b.firstEnd) b.firstEnd = s_;
      s_ = b.atIf;
      b.inOther = true;
    } else if ((name == "ENDIF" || name == "IFEND") && !branches_.empty()) {
      Branch& b = branches_.back();
      if (b.firstEnd) s_ = *b.firstEnd;
      branches_.pop_back();
    }
  }

  // ---- Tokens that only continue --------------------------------------------------------

  // Most tokens of a text only continue the statement or declaration before them: a number,
  // a name, an operator, a comma. Inside a statement or declaration they change nothing of
  // the structure and take the continuation level, so the walk places them without reading
  // them in full; the state that allows it is known after each token read in full (see
  // RunAfter), since these tokens leave it as it is. For the same reason a run of them is
  // placed at once, with the token read in full before it. So are the tokens of an asm
  // body up to its end, which pass through as they stand.

  // Whether the walk stands where a token that only continues changes nothing else: no
  // statement or declaration starts next, no prefix waits for its word, the text has not
  // ended, no region passes through as it stands, and the innermost frame reads its tokens
  // in no other way (a type's heading, a list whose names keep their spelling); or inside
  // an asm body.
  RunKind RunAfter() const {
    const Frame& top = Top();
    // A statement or declaration about to begin, the most of the tokens read in full, is
    // told first.
    if ((s_.atStart || s_.prefixActive) && top.kind != FrameKind::Asm) return RunKind::None;
    if (s_.stop || s_.finalEnd || ignoring_) return RunKind::None;
    if (top.kind == FrameKind::Asm) return RunKind::Asm;
    if (s_.mode == FileMode::Unknown) return RunKind::None;
    const bool continues = !(top.kind == FrameKind::TypeBody && top.header) && !InNameClause();
    return continues ? RunKind::Statement : RunKind::None;
  }

  // The run placed ends before end. It takes the comments before it: every token up to end
  // is settled. One that ends with the tokens cut may go on with the next token.
  size_t RanUpTo(size_t end) {
    read_ = end;
    progress_.settled = Settled(end);
    runNext_ = end == tokens_.Cut();
    return end;
  }

  // Places the run of tokens from i that RunAfter allows, up to the first token (or comment)
  // that must be read in full, among the tokens cut. Returns the token after the run, or 0
  // when token i itself must be read in full.
  size_t PlaceRun(size_t i) { return run_ == RunKind::Asm ? PlaceAsmRun(i) : PlaceStatementRun(i); }

  // The tokens of an asm body before its end take the level inside it, as InsideAsm gives.
  size_t PlaceAsmRun(size_t i) {
    const int16_t level = Top().inner;
    if (level > kDeepestLevel) return 0;
    const Token* tokens = &tokens_[i];
    const Kw* keywords = tokens_.KeywordsFrom(i);
    Place* places = &tokens_.PlaceAt(i);
    size_t n = 0;
    for (const size_t count = tokens_.Cut() - i; n < count && modern::IsCode(tokens[n]) && keywords[n] != Kw::End; ++n) {
      places[n].level = level;
      places[n].verbatim = true;
    }
    if (n == 0) return 0;
    AssignPendingComments(level);
    prevCode_ = i + n - 1;
    wasFinalEnd_ = false;
    return i + n;
  }

  // The tokens that only continue a statement or declaration take its continuation level.
  size_t PlaceStatementRun(size_t i) {
    const int16_t first = ContinuationLevel();
    // Past the deepest level the token is read in full, which refuses the text there.
    if (first > kDeepestLevel) return 0;
    // The lists of the tokens cut, read from i on; the brackets open as the run goes.
    RunReader run{&tokens_[i], tokens_.KeywordsFrom(i), &tokens_.PlaceAt(i), text_.data(), tokens_.Cut() - i,
                  s_.paren};
    bool caseLabel = Top().kind == FrameKind::Case && Top().caseLabel;
    const bool breakDue = breakPending_;
    int16_t level = first;
    size_t n = 0;
    for (;;) {
      n = PlaceContinuing(run, n, level, caseLabel);
      if (n == run.count) break;
      // A comment inside a statement, after the token that began the run, takes its place.
      if (n > 0 && PlaceComment(run, n)) {
        ++n;
        continue;
      }
      // The semicolon that ends a plain statement or declaration goes on with the run, and
      // so do the comments after it and a name that begins the next, with the tokens that
      // continue it.
      if (!PlaceStatementEnd(run, n, i + n)) break;
      ++n;
      run.lineDue = true;
      while (n < run.count && PlaceComment(run, n)) ++n;
      if (!PlaceNextStart(run, n)) break;
      ++n;
      level = ContinuationLevel();
      caseLabel = false;
    }
    if (n == 0) return 0;
    // The first takes the line break due and the level of the comments before it, as Put
    // gives; a run that ends with a statement's semicolon leaves the next a line break,
    // unless a comment after it made it.
    run.places[0].startsLine = breakDue;
    breakPending_ = run.lineDue;
    if (s_.atStart) run_ = RunKind::None;
    AssignPendingComments(first);
    // The comments after the last code token wait for the code that follows them.
    size_t code = n - 1;
    while (!modern::IsCode(run.tokens[code])) --code;  // the first is code
    for (size_t k = code + 1; k < n; ++k) pendingComments_.push_back(i + k);
    s_.paren = run.paren;
    prevCode_ = i + code;
    wasFinalEnd_ = false;
    return i + n;
  }

  // A run's tokens, keywords and places from its first token on, count of them cut.
  struct RunReader {
    const Token* tokens;
    const Kw* keywords;
    Place* places;
    const char* text;
    size_t count;
    int16_t paren;          // s_.paren at the token read
    bool lineDue = false;  // the line break that a statement's semicolon leaves, not yet made
  };

  // What a token of a run does, as a full reading of it would (see Code and CodeSymbol).
  enum class Step : uint8_t {
    Stop,       // it must be read in full: a generic's "<", a word that steers the structure
    Go,         // it takes the level
    NoBreak,    // and keeps to the token before: , .. and the ; and : below
    Join,       // .: keeps to the tokens on both sides
    JoinNext,   // @ ^: the token after keeps to it
    Open,       // ( [: one bracket deeper; the token after keeps to it
    Close,      // ) ]: one less; keeps to the token before
    Semicolon,  // ends the statement, unless inside brackets
    Colon,      // ends a case label, unless inside brackets
    Of,         // of: begins a case's labels or a record's variants, else only continues
  };

  // The steps of the symbols of one character.
  static constexpr std::array<Step, 256> kSymbolSteps = [] {
    std::array<Step, 256> steps{};
    steps.fill(Step::Go);
    steps[','] = Step::NoBreak;
    steps['.'] = Step::Join;
    steps['@'] = steps['^'] = Step::JoinNext;
    steps['('] = steps['['] = Step::Open;
    steps[')'] = steps[']'] = Step::Close;
    steps[';'] = Step::Semicolon;
    steps[':'] = Step::Colon;
    steps['<'] = Step::Stop;
    return steps;
  }();

  // The step of a token by its keyword and kind, told by one load for all but a symbol,
  // which its text tells (Step::Stop here); a token that is no word has no keyword.
  static constexpr size_t kKinds = 16;
  static_assert(static_cast<size_t>(TokenKind::Other) < kKinds);
  static constexpr std::array<Step, 256 * kKinds> kWordSteps = [] {
    std::array<Step, 256 * kKinds> steps{};
    steps.fill(Step::Stop);
    for (size_t kind = 0; kind < kKinds; ++kind) steps[kind] = Step::Go;  // Kw::None
    for (size_t kw = 0; kw < 256; ++kw) {
      if (kIsReadLikeName[kw]) steps[kw * kKinds + static_cast<size_t>(TokenKind::Word)] = Step::Go;
    }
    steps[static_cast<size_t>(Kw::Of) * kKinds + static_cast<size_t>(TokenKind::Word)] = Step::Of;
    for (TokenKind kind : {TokenKind::Symbol, TokenKind::Comment, TokenKind::Directive}) {
      steps[static_cast<size_t>(kind)] = Step::Stop;
    }
    return steps;
  }();

  static Step StepOf(const Token& t, Kw kw, const char* text) {
    const Step step = kWordSteps[static_cast<size_t>(kw) * kKinds + static_cast<size_t>(t.kind)];
    if (step == Step::Go || t.kind != TokenKind::Symbol) return step;
    const unsigned char first = static_cast<unsigned char>(text[t.begin]);
    if (t.end - t.begin == 1) return kSymbolSteps[first];
    return first == '.' ? Step::NoBreak : Step::Go;  // ".." keeps to the token before; := <= ... do not
  }

  // Places the tokens of the run from n on at level while they only continue; returns the
  // first that does not, which must be read in full or be looked at apart. caseLabel: a
  // case label is being read, which its colon ends. What the loop reads is held in locals,
  // apart from the run's other work.
  size_t PlaceContinuing(RunReader& run, size_t n, int16_t level, bool caseLabel) const {
    const Token* const tokens = run.tokens;
    const Kw* const keywords = run.keywords;
    Place* const places = run.places;
    const char* const text = run.text;
    const size_t count = run.count;
    int16_t paren = run.paren;
    for (bool stop = false; n < count; ++n) {
      Place& p = places[n];
      const Step step = StepOf(tokens[n], keywords[n], text);
      switch (step) {
        case Step::Stop: stop = true; break;
        case Step::Of: stop = OfSteers(); break;
        case Step::Go: break;
        case Step::Semicolon:
          stop = paren == 0;
          p.noBreakBefore = !stop;
          break;
        case Step::Colon:
          stop = paren == 0 && caseLabel;
          p.noBreakBefore = !stop;
          break;
        case Step::NoBreak: p.noBreakBefore = true; break;
        case Step::Join:
        case Step::JoinNext:
          stop = n + 1 == count;  // the token after is not cut yet
          if (stop) break;
          if (step == Step::Join) p.noBreakBefore = true;
          places[n + 1].noBreakBefore = true;
          break;
        case Step::Open:
          stop = n + 1 == count || !PlainBracket(run, n);
          if (stop) break;
          ++paren;
          places[n + 1].noBreakBefore = true;
          break;
        case Step::Close:
          // The "]" that closes an attribute begins what it stands before.
          stop = s_.attribute && text[tokens[n].begin] == ']';
          if (stop) break;
          if (paren > 0) --paren;
          p.noBreakBefore = true;
          break;
      }
      if (stop) break;
      p.level = level;
    }
    run.paren = paren;
    return n;
  }

  // Whether an "of" is read in full, as CodeWord reads it: after a record's case, or the
  // first of a case statement. Any other (array of, set of, of object) only continues.
  bool OfSteers() const { return s_.variantCase || (Top().kind == FrameKind::Case && !Top().seenOf); }

  // Whether the bracket n of the run declares nothing (see DeclaredInBrackets): a "[", or a
  // "(" after a code token of the run that neither a type's "=" nor ":" nor "of" is.
  static bool PlainBracket(const RunReader& run, size_t n) {
    if (run.text[run.tokens[n].begin] == '[') return true;
    size_t k = n;
    do {
      if (k == 0) return false;
    } while (!modern::IsCode(run.tokens[--k]));
    if (run.keywords[k] == Kw::Of) return false;  // set of (a, b)
    const Token& before = run.tokens[k];
    if (before.kind != TokenKind::Symbol || before.end - before.begin != 1) return true;
    const char c = run.text[before.begin];
    return c != '=' && c != ':';
  }

  // Places the semicolon n of the run, token i, where PlaceContinuing stopped, when it ends
  // a statement, a declaration or a heading as Semicolon would: it closes the statements
  // waiting for their body and the heading, and the next token begins a statement or
  // declaration. False, placing nothing, for one that must be read in full: the token is no
  // semicolon, it stands inside brackets or a generic's parameters, in a clause that ends
  // at it or in a heading left open in a block, a directive may follow it ("; virtual;"),
  // or the code token after it is not cut.
  bool PlaceStatementEnd(RunReader& run, size_t n, size_t i) {
    const Token& t = run.tokens[n];
    if (t.kind != TokenKind::Symbol || t.end - t.begin != 1 || run.text[t.begin] != ';') return false;
    if (run.paren != 0 || i < genericEnd_ || n + 1 >= run.count) return false;
    const Frame& context = Context();
    switch (context.kind) {
      case FrameKind::Begin:
      case FrameKind::Try:
      case FrameKind::Repeat:
      case FrameKind::InitPart:
      case FrameKind::Case:
        if (s_.inHeading) return false;
        break;
      case FrameKind::Section:
        if (context.oneClause) return false;
        [[fallthrough]];
      case FrameKind::File:
      case FrameKind::UnitPart:
      case FrameKind::Routine:
      case FrameKind::TypeBody:
        if (!NoDirectiveAfter(run, n + 1)) return false;
        break;
      default: return false;
    }
    Place& p = run.places[n];
    p.level = ContinuationLevel();
    p.noBreakBefore = true;
    PopStatements();
    if (Top().kind == FrameKind::Case) Top().caseLabel = false;  // a label begins next
    // The heading's end reads only tokens cut, up to the code token after it, and the
    // routine it opens keeps the brackets open before it: none, which the run closed.
    if (s_.inHeading) {
      s_.paren = run.paren;
      EndHeading(i);
    }
    s_.atStart = true;
    return true;
  }

  // Whether the first code token from token n of the run is cut and no directive, so that a
  // declaration's semicolon before it ends the declaration (see DirectiveFollows): the
  // comments and directives between are passed over, as DirectiveFollows passes them.
  bool NoDirectiveAfter(const RunReader& run, size_t n) const {
    while (n < run.count && !modern::IsCode(run.tokens[n])) ++n;
    if (n == run.count || MayBeDirective(run.keywords[n])) return false;
    // After a heading, an attribute: "procedure p; [attribute]".
    const Token& t = run.tokens[n];
    return !(s_.inHeading && t.kind == TokenKind::Symbol && run.text[t.begin] == '[');
  }

  // Places token n of the run when it is a comment, as Note would: at the level of the code
  // that follows it in the run. False for one that must be read in full: a directive, which
  // may begin a branch of a conditional, and "kolvexfmt off".
  bool PlaceComment(RunReader& run, size_t n) {
    const Token& t = run.tokens[n];
    if (t.kind != TokenKind::Comment) return false;
    const int16_t level = NaturalLevel();
    if (level > kDeepestLevel) return false;  // refused where it is read in full
    if (IsLowercaseOf(CommentBody({run.text + t.begin, t.end - t.begin}), "kolvexfmt off")) return false;
    Place& p = run.places[n];
    p.level = level;
    p.noBreakBefore = true;
    // One that starts a line makes the line break that was due.
    const char* const gap = run.text + run.tokens[n - 1].end;
    if (std::find_if(gap, run.text + t.begin, [](char c) { return c == '\n' || c == '\r'; }) != run.text + t.begin) {
      run.lineDue = false;
    }
    return true;
  }

  // Places token n of the run, after a semicolon that PlaceStatementEnd placed, when it is a
  // name that begins the next declaration of a section, a type's next field or the next
  // statement of a block, as Ordinary would; a declaration's name is marked as
  // DeclaredAtStart would mark it, by the symbol after it. False, placing nothing, for one
  // that must be read in full: any other token, a case's label, a statement's label, a list
  // of names or a generic's parameters (read ahead), or a name whose next token is no code
  // or is not cut yet.
  bool PlaceNextStart(RunReader& run, size_t n) {
    if (n + 1 >= run.count || run.tokens[n].kind != TokenKind::Word || run.keywords[n] != Kw::None) return false;
    const Token& after = run.tokens[n + 1];
    if (!modern::IsCode(after)) return false;
    const uint16_t symbol =
        after.kind == TokenKind::Symbol ? SymbolCode({run.text + after.begin, after.end - after.begin}) : 0;
    if (symbol == SymbolCode(",") || symbol == SymbolCode("<")) return false;
    const Frame& top = Top();
    // Its continuation past the deepest level is refused where it is read in full.
    if (top.inner >= kDeepestLevel) return false;
    bool declared = false;
    if (top.kind == FrameKind::Section) {
      switch (top.opener) {
        case Kw::Var:
        case Kw::Threadvar: declared = symbol == SymbolCode(":"); break;
        case Kw::Const:
        case Kw::Resourcestring: declared = symbol == SymbolCode("=") || symbol == SymbolCode(":"); break;
        case Kw::Type: declared = symbol == SymbolCode("="); break;
        default: return false;
      }
    } else if (top.kind == FrameKind::TypeBody && !top.header) {
      declared = symbol == SymbolCode(":");  // a field
    } else if (top.kind == FrameKind::Begin || top.kind == FrameKind::Try || top.kind == FrameKind::Repeat ||
               top.kind == FrameKind::InitPart) {
      if (symbol == SymbolCode(":")) return false;  // a label
    } else {
      return false;
    }
    Place& p = run.places[n];
    p.level = top.inner;
    p.startsLine = run.lineDue;  // the line break that the semicolon left
    run.lineDue = false;
    if (declared) p.keepSpelling = true;
    BeginStatement(top.inner);
    return true;
  }

  // The words that DirectiveFollows may read as a directive after a declaration's semicolon.
  static bool MayBeDirective(Kw kw) {
    return kw == Kw::Directive || kw == Kw::Forward || kw == Kw::External || kw == Kw::Inline ||
           kw == Kw::Abstract || kw == Kw::Default || kw == Kw::Library || kw == Kw::Public;
  }

  // A uses, contains, requires or exports clause: the names in it keep their spelling.
  bool InNameClause() const {
    const Frame& top = Top();
    return top.kind == FrameKind::Section && (top.opener == Kw::Uses || top.opener == Kw::Contains ||
                                              top.opener == Kw::Requires || top.opener == Kw::Exports);
  }

  // ---- Tokens read in full -------------------------------------------------------------

  // The tokens before visited have their places for good, but for the comments since the
  // last code token.
  size_t Settled(size_t visited) const { return pendingComments_.empty() ? visited : pendingComments_.front(); }

  void ReadInFull(size_t i) {
    const TokenKind kind = tokens_[i].kind;
    const bool verbatim = ignoring_ || s_.stop;
    if (kind == TokenKind::Comment || kind == TokenKind::Directive) {
      Note(i);
    } else {
      Code(i, kind);
    }
    // After a comment or directive, or a code token that does more than continue, the walk
    // knows again whether it stands inside a statement or declaration.
    run_ = RunAfter();
    Place& p = tokens_.PlaceAt(i);
    if (verbatim) p.verbatim = p.exact = true;
    if (p.level > kDeepestLevel) TooDeep(i);
  }

  // The symbol's code and the word's keyword are read once here and handed on.
  void Code(size_t i, TokenKind kind) {
    wasFinalEnd_ = s_.finalEnd;
    s_.finalEnd = false;
    if (s_.stop) {
      Put(i, 0);
      prevCode_ = i;
      return;
    }
    const Frame& top = Top();
    if (top.kind == FrameKind::Asm) {
      InsideAsm(i);
      return;
    }
    if (top.kind == FrameKind::TypeBody && top.header && TypeHeader(i)) return;
    if (s_.mode == FileMode::Unknown) SetMode(i);
    if (kind == TokenKind::Symbol) {
      const uint16_t symbol = SymbolCode(Text(i));
      if (symbol == SymbolCode("(")) DeclaredInBrackets(i);
      CodeSymbol(i, symbol);
    } else if (kind == TokenKind::Word) {
      const Kw kw = KwAt(i);
      Declared(i, kw);
      // A name, or a word read as one, only begins or continues what it stands in.
      if (ReadLikeName(kw)) {
        Ordinary(i);
      } else {
        CodeWord(i, kw);
      }
      if (Top().kind == FrameKind::Section && Top().opener == Kw::Exports && kw != Kw::Exports) {
        tokens_.PlaceAt(i).keepSpelling = true;
      }
    } else {
      Ordinary(i);
    }
    prevCode_ = i;
  }

  void SetMode(size_t i) {
    switch (KwAt(i)) {
      case Kw::Unit: s_.mode = FileMode::Unit; break;
      case Kw::Package: s_.mode = FileMode::Package; break;
      default: s_.mode = FileMode::Program; break;
    }
  }

  Kw PrevKw() const { return tokens_.Has(prevCode_) ? KwAt(prevCode_) : Kw::None; }
  // "=" before a type, also as the end of "TList<T>=class", which reads as ">=".
  bool PrevIsEquals() const {
    const uint16_t prev = PrevSymbol();
    return prev == SymbolCode("=") || prev == SymbolCode(">=");
  }
  // The symbol of the code token before (see SymbolAt).
  uint16_t PrevSymbol() const { return tokens_.Has(prevCode_) ? SymbolAt(prevCode_) : 0; }

  void CodeSymbol(size_t i, uint16_t s) {
    if (s == SymbolCode(";")) {
      Semicolon(i);
    } else if (s == SymbolCode("(") || s == SymbolCode("[")) {
      if (s == SymbolCode("[") && s_.atStart && s_.paren == 0 && DeclContext()) s_.attribute = true;
      Ordinary(i);
      ++s_.paren;
      MarkNoBreakAfter(i);
    } else if (s == SymbolCode(")") || s == SymbolCode("]")) {
      Ordinary(i);
      tokens_.PlaceAt(i).noBreakBefore = true;
      if (s_.paren > 0) --s_.paren;
      if (s == SymbolCode("]") && s_.paren == 0 && s_.attribute) {
        s_.attribute = false;
        s_.atStart = true;  // what the attribute stands before begins as a declaration does
      }
    } else if (s == SymbolCode(":") && s_.paren == 0 && Top().kind == FrameKind::Case && Top().caseLabel) {
      Ordinary(i);
      CaseLabelEnd(i);
    } else if (s == SymbolCode(".") && wasFinalEnd_) {
      Ordinary(i);
      tokens_.PlaceAt(i).noBreakBefore = true;
      s_.stop = true;
    } else {
      if (s == SymbolCode("<")) Generic(i);
      Ordinary(i);
      if (s == SymbolCode(",") || s == SymbolCode(".") || s == SymbolCode(":") || s == SymbolCode("..")) tokens_.PlaceAt(i).noBreakBefore = true;
      if (s == SymbolCode(".") || s == SymbolCode("@") || s == SymbolCode("^")) MarkNoBreakAfter(i);
    }
  }

  void MarkNoBreakAfter(size_t i) {
    if (tokens_.Has(i + 1)) tokens_.PlaceAt(i + 1).noBreakBefore = true;
  }

  // < after a name opens a generic's parameters when a matching > follows with only names,
  // commas, dots, colons, semicolons and nested brackets between.
  void Generic(size_t i) {
    if (!tokens_.Has(prevCode_) || tokens_[prevCode_].kind != TokenKind::Word) return;
    if (IsOperatorWord(KwAt(prevCode_))) return;
    std::vector<size_t> brackets{i};
    int depth = 1;
    for (size_t j = i + 1, seen = 0; tokens_.Has(j) && seen < 64; ++j, ++seen) {
      if (!IsCode(j)) continue;
      const TokenKind kind = tokens_[j].kind;
      if (kind == TokenKind::Word) {
        if (IsOperatorWord(KwAt(j))) return;
        continue;
      }
      if (kind != TokenKind::Symbol) return;
      const uint16_t s = SymbolAt(j);
      if (s == SymbolCode("<")) {
        ++depth;
      } else if (s == SymbolCode(">") || s == SymbolCode(">>")) {
        depth -= s == SymbolCode(">") ? 1 : 2;
      } else if (s != SymbolCode(",") && s != SymbolCode(".") && s != SymbolCode(":") && s != SymbolCode(";")) {
        return;
      }
      if (s == SymbolCode("<") || s == SymbolCode(">") || s == SymbolCode(">>")) brackets.push_back(j);
      if (depth <= 0) break;
    }
    if (depth > 0) return;
    for (size_t b : brackets) tokens_.PlaceAt(b).unlisted = true;
    genericEnd_ = brackets.back();
  }

  void Semicolon(size_t i) {
    const int16_t level = NaturalLevel();
    if (s_.paren > 0 || i < genericEnd_) {  // also between a generic's parameters: <K; V: class>
      Put(i, level);
      tokens_.PlaceAt(i).noBreakBefore = true;
      return;
    }
    Put(i, level);
    tokens_.PlaceAt(i).noBreakBefore = true;
    PopStatements();
    if (Top().kind == FrameKind::Case) Top().caseLabel = false;
    if (DeclContext() && DirectiveFollows(i)) {
      s_.atStart = false;  // "; virtual;" and the like stay with their heading
      return;
    }
    if (s_.inHeading) EndHeading(i);
    if (Top().kind == FrameKind::Section && Top().oneClause) Pop();
    s_.atStart = true;
    breakPending_ = true;
  }

  // A directive after the semicolon of a heading or declaration: a directive word that is
  // not itself the name of a declaration.
  bool DirectiveFollows(size_t i) const {
    const size_t j = NextCode(i);
    if (!tokens_.Has(j)) return false;
    const Kw kw = KwAt(j);
    if (SymbolIs(j, "[")) return s_.inHeading && !InTypeBody();
    const bool directive = kw == Kw::Directive || kw == Kw::Forward || kw == Kw::External || kw == Kw::Inline || kw == Kw::Abstract ||
                           kw == Kw::Default || kw == Kw::Library || (kw == Kw::Public && !InTypeBody());
    if (!directive) return false;
    const size_t k = NextCode(j);
    if (!tokens_.Has(k)) return true;
    const uint16_t after = SymbolAt(k);
    return after != SymbolCode(":") && after != SymbolCode("=") && after != SymbolCode(",") &&
           after != SymbolCode(")");
  }

  // The heading is complete: a body follows unless the heading stands in a type or an
  // interface part, is forward or external, or is not followed by what a body begins with.
  void EndHeading(size_t i) {
    s_.inHeading = false;
    if (s_.headingNoBody) return;
    const Kw next = NextKw(i);
    const bool localPart = next == Kw::Begin || next == Kw::Asm || next == Kw::Var || next == Kw::Const ||
                           next == Kw::Type || next == Kw::Label || next == Kw::Resourcestring ||
                           next == Kw::Threadvar;
    // A fragment's heading may stand among declarations: only a body proves it a routine's.
    const bool proven = fragment_ ? next == Kw::Begin || next == Kw::Asm : localPart;
    const bool nested = !fragment_ && (IsRoutineWord(next) || next == Kw::Class) && next != Kw::Operator;
    if (!proven && !nested) return;
    Frame r;
    r.kind = FrameKind::Routine;
    r.opener = Kw::Procedure;
    r.base = s_.headingLevel;
    r.inner = s_.headingLevel;
    Push(r, i);
  }

  // The words that steer the structure; Code reads the others as names are (ReadLikeName).
  void CodeWord(size_t i, Kw kw) {
    switch (kw) {
      case Kw::End: End(i); return;
      case Kw::Until: Until(i); return;
      case Kw::Except:
      case Kw::Finally: TryPart(i, kw); return;
      case Kw::Begin: BeginBlock(i, kw); return;
      case Kw::Asm: BeginBlock(i, kw); return;
      case Kw::Try:
      case Kw::Repeat: Block(i, kw); return;
      case Kw::Case: Case(i); return;
      case Kw::Of:
        Ordinary(i);
        if (s_.variantCase && s_.paren == 0) {
          s_.variantCase = false;
          s_.atStart = true;  // each variant begins like a field
        }
        if (Top().kind == FrameKind::Case && !Top().seenOf) {
          Top().seenOf = true;
          s_.atStart = true;
          breakPending_ = true;
        }
        return;
      case Kw::If:
      case Kw::While:
      case Kw::For:
      case Kw::With: Statement(i, kw); return;
      case Kw::On:
        if (s_.atStart && Top().kind == FrameKind::Try && Top().tryExcept) {
          Statement(i, kw);
        } else {
          Ordinary(i);
        }
        return;
      case Kw::Then:
      case Kw::Do: Body(i, kw); return;
      case Kw::Else:
      case Kw::Otherwise: Else(i, kw); return;
      case Kw::Interface:
        if (PrevIsEquals()) {
          TypeOpener(i, kw);
        } else {
          UnitPart(i, kw);
        }
        return;
      case Kw::Implementation:
      case Kw::Initialization:
      case Kw::Finalization: UnitPart(i, kw); return;
      case Kw::Record:
        if (i < genericEnd_) {
          Ordinary(i);  // a generic parameter's constraint: <T: record>
        } else {
          TypeOpener(i, kw);
        }
        return;
      case Kw::Object:
        if (PrevKw() == Kw::Of) {
          Ordinary(i);
        } else {
          TypeOpener(i, kw);
        }
        return;
      case Kw::Dispinterface:
      case Kw::Objcclass:
      case Kw::Objcprotocol:
      case Kw::Objccategory:
        if (PrevIsEquals()) {
          TypeOpener(i, kw);
        } else {
          Ordinary(i);
        }
        return;
      case Kw::Class:
        if (PrevIsEquals() && NextKw(i) != Kw::Of) {
          TypeOpener(i, kw);
        } else if (s_.atStart && DeclContext()) {
          Prefix(i);
        } else {
          Ordinary(i);
        }
        return;
      case Kw::Generic:
        if (s_.atStart && DeclContext()) {
          Prefix(i);
        } else {
          Ordinary(i);
        }
        return;
      case Kw::Type:
        if (NextKw(i) == Kw::Helper) {
          TypeOpener(i, kw);
          return;
        }
        [[fallthrough]];
      case Kw::Var:
      case Kw::Const:
      case Kw::Resourcestring:
      case Kw::Threadvar:
      case Kw::Label:
      case Kw::Uses:
      case Kw::Exports:
        Section(i, kw);
        return;
      case Kw::Requires:
      case Kw::Contains:
        if (s_.mode == FileMode::Package) {
          Section(i, kw);
        } else {
          Ordinary(i);
        }
        return;
      case Kw::Private:
      case Kw::Protected:
      case Kw::Public:
      case Kw::Published:
      case Kw::Automated:
      case Kw::Strict: Visibility(i, kw); return;
      case Kw::Procedure:
      case Kw::Function:
      case Kw::Constructor:
      case Kw::Destructor:
      case Kw::Operator: Routine(i, kw); return;
      case Kw::Forward:
      case Kw::External:
        if (s_.inHeading) s_.headingNoBody = true;
        Ordinary(i);
        return;
      default: Ordinary(i); return;
    }
  }

  // ---- Blocks ---------------------------------------------------------------------------

  Frame BlockFrame(FrameKind kind, Kw opener, int16_t base) const {
    Frame f;
    f.kind = kind;
    f.opener = opener;
    f.base = base;
    f.inner = static_cast<int16_t>(base + 1);
    return f;
  }

  // begin and asm stand on their own line at the level of the statement or routine that owns them.
  void BeginBlock(size_t i, Kw kw) {
    PopSections();
    const Frame& top = Top();
    int16_t level;
    bool endsRoutine = false;
    if (top.kind == FrameKind::Routine) {
      level = top.base;
      endsRoutine = true;
    } else if (s_.atStart && top.kind == FrameKind::Stmt && top.body) {
      level = top.base;
    } else {
      level = NaturalLevel();
    }
    Put(i, level, true);
    Frame f = BlockFrame(kw == Kw::Asm ? FrameKind::Asm : FrameKind::Begin, kw, level);
    f.endsRoutine = endsRoutine;
    Push(f, i);
    s_.stmtLevel = level;
    s_.atStart = true;
    if (kw == Kw::Begin) breakPending_ = true;
  }

  void Block(size_t i, Kw kw) {
    const int16_t level = NaturalLevel();
    Put(i, level);
    Push(BlockFrame(kw == Kw::Try ? FrameKind::Try : FrameKind::Repeat, kw, level), i);
    s_.stmtLevel = level;
    s_.atStart = true;
    breakPending_ = true;
  }

  // The body of an asm block passes through untouched, up to its end.
  void InsideAsm(size_t i) {
    // "@End:" and "@@end" are labels of the assembler.
    const bool label = tokens_.Has(prevCode_) && (SymbolIs(prevCode_, "@") || Text(prevCode_) == "@@") &&
                       tokens_[prevCode_].end == tokens_[i].begin;
    prevCode_ = i;
    if (KwAt(i) != Kw::End || label) {
      tokens_.PlaceAt(i).verbatim = true;
      tokens_.PlaceAt(i).level = Top().inner;
      AssignPendingComments(Top().inner);
      return;
    }
    const Frame f = Top();
    Put(i, f.base, false, f.inner);
    tokens_.PlaceAt(i).startsLine = GapHasLineBreak(i);
    tokens_.PlaceAt(i).verbatim = false;
    CloseFrame();
    prevCode_ = i;
  }

  // Pops the frame that an end closes, with the routine whose body it was.
  void CloseFrame() {
    const bool endsRoutine = Top().endsRoutine;
    Pop();
    if (endsRoutine && Top().kind == FrameKind::Routine) Pop();
    s_.atStart = false;
  }

  void End(size_t i) {
    PopImplicit();
    const Frame& f = Top();
    switch (f.kind) {
      case FrameKind::Begin:
      case FrameKind::Try:
      case FrameKind::Case:
      case FrameKind::TypeBody:
      case FrameKind::Routine: {
        const int16_t base = f.base;
        const int16_t inner = f.kind == FrameKind::Case ? static_cast<int16_t>(f.base + 1) : f.inner;
        Put(i, base, true, std::max(inner, static_cast<int16_t>(base + 1)));
        CloseFrame();
        s_.finalEnd = OnlyUnitFramesOpen();
        return;
      }
      case FrameKind::Repeat:
        Fail(ProblemKind::OpenerNotClosed, i, "REPEAT", &f);
        Ordinary(i);
        return;
      case FrameKind::UnitPart:
      case FrameKind::InitPart: {
        const int16_t inner = f.inner;
        Put(i, 0, true, inner);
        while (s_.stack.size() > 1) Pop();
        s_.atStart = false;
        s_.finalEnd = true;
        return;
      }
      default:
        // A package's end, a unit's whose parts come from an include file, a library's
        // without a main block.
        if (s_.mode == FileMode::Package || s_.mode == FileMode::Unit || NextIsSymbol(i, ".")) {
          Put(i, 0, true, 1);
          s_.atStart = false;
          s_.finalEnd = true;
          return;
        }
        if (!fragment_) Fail(ProblemKind::NoOpener, i, "");
        // A fragment may close a block that the including file opened.
        Put(i, 0, true, 1);
        s_.atStart = false;
        return;
    }
  }

  bool OnlyUnitFramesOpen() const {
    return std::all_of(s_.stack.begin(), s_.stack.end(), [](const Frame& f) {
      return f.kind == FrameKind::File || f.kind == FrameKind::UnitPart;
    });
  }

  void Until(size_t i) {
    PopImplicit();
    const Frame& f = Top();
    if (f.kind == FrameKind::Repeat) {
      const int16_t base = f.base;
      Put(i, base, true, f.inner);
      Pop();
      s_.stmtLevel = base;
      s_.atStart = false;
      return;
    }
    if (f.kind == FrameKind::File || f.kind == FrameKind::UnitPart || f.kind == FrameKind::InitPart) {
      if (!fragment_) Fail(ProblemKind::NoOpener, i, "REPEAT");
      Put(i, 0, true, 1);
      s_.atStart = false;
      return;
    }
    Fail(ProblemKind::OpenerNotClosed, i, OpenerName(f.opener), &f);
    Ordinary(i);
  }

  void TryPart(size_t i, Kw kw) {
    PopImplicit();
    Frame& f = Top();
    if (f.kind == FrameKind::Try) {
      Put(i, f.base, true, f.inner);
      f.tryExcept = kw == Kw::Except;
      s_.stmtLevel = f.base;
      s_.atStart = true;
      breakPending_ = true;
      return;
    }
    if (f.kind == FrameKind::File || f.kind == FrameKind::UnitPart || f.kind == FrameKind::InitPart) {
      if (!fragment_) Fail(ProblemKind::NoOpener, i, "TRY");
      Put(i, 0, true, 1);
      s_.atStart = true;
      breakPending_ = true;
      return;
    }
    Fail(ProblemKind::OpenerNotClosed, i, OpenerName(f.opener), &f);
    Ordinary(i);
  }

  // ---- Statements -----------------------------------------------------------------------

  void Case(size_t i) {
    if (InRecord()) {
      Ordinary(i);  // a record's variant part opens no block
      s_.variantCase = true;
      return;
    }
    const int16_t level = NaturalLevel();
    Put(i, level);
    Frame f = BlockFrame(FrameKind::Case, Kw::Case, level);
    Push(f, i);
    s_.stmtLevel = level;
    s_.atStart = false;
  }

  // In a case statement, a statement start after "of" or a semicolon is a label.
  bool AtCaseLabel() const {
    const Frame& f = Top();
    return f.kind == FrameKind::Case && f.seenOf && s_.atStart && !f.caseLabel && f.inner == f.base + 1;
  }

  void CaseLabelEnd(size_t i) {
    Frame& c = Top();
    c.caseLabel = false;
    Frame label;
    label.kind = FrameKind::Stmt;
    label.stmt = StmtKind::Label;
    label.base = static_cast<int16_t>(c.base + 1);
    label.inner = static_cast<int16_t>(c.base + 2);
    label.body = true;
    Push(label, i);
    s_.atStart = true;
  }

  void Statement(size_t i, Kw kw) {
    if (!s_.atStart) {
      Ordinary(i);
      return;
    }
    if (AtCaseLabel()) {
      Ordinary(i);
      Top().caseLabel = true;
      return;
    }
    int16_t level = StartLevel();
    // else if: the chain stays at the level of its first if.
    if (kw == Kw::If && PrevKw() == Kw::Else && Top().kind == FrameKind::Stmt && Top().stmt == StmtKind::If &&
        Top().elseSeen) {
      level = Top().base;
      Pop();
    }
    Put(i, level);
    Frame f;
    f.kind = FrameKind::Stmt;
    f.stmt = kw == Kw::If ? StmtKind::If : StmtKind::Loop;
    f.base = level;
    f.inner = static_cast<int16_t>(level + 1);
    Push(f, i);
    BeginStatement(level);
  }

  void Body(size_t i, Kw kw) {
    Ordinary(i);
    Frame& f = Top();
    const StmtKind wanted = kw == Kw::Then ? StmtKind::If : StmtKind::Loop;
    if (f.kind == FrameKind::Stmt && f.stmt == wanted && !f.body && s_.paren == 0) {
      f.body = true;
      s_.atStart = true;
    }
  }

  void Else(size_t i, Kw kw) {
    // The else of the innermost if of this statement that has had its then and no else.
    if (kw == Kw::Else) {
      for (size_t k = s_.stack.size(); k-- > 0 && s_.stack[k].kind == FrameKind::Stmt;) {
        Frame& f = s_.stack[k];
        if (f.stmt == StmtKind::If && f.body && !f.elseSeen) {
          while (s_.stack.size() > k + 1) Pop();
          Frame& g = Top();
          Put(i, g.base, false, g.base);
          g.elseSeen = true;
          s_.stmtLevel = g.base;
          s_.atStart = true;
          return;
        }
      }
    }
    PopStatements();
    Frame& f = Top();
    if (f.kind == FrameKind::Case && f.seenOf) {
      Put(i, static_cast<int16_t>(f.base + 1), true);
      f.inner = static_cast<int16_t>(f.base + 2);
      f.caseLabel = false;
      s_.stmtLevel = static_cast<int16_t>(f.base + 1);
      s_.atStart = true;
      breakPending_ = true;  // the statements of the else part stand one level deeper
      return;
    }
    if (f.kind == FrameKind::Try && f.tryExcept) {
      Put(i, f.inner, true);
      s_.stmtLevel = f.inner;
      s_.atStart = true;
      return;
    }
    Ordinary(i);
  }

  // ---- Declarations ---------------------------------------------------------------------

  // class, generic and strict before the word they qualify: the line starts with them, and
  // the word after them is placed as if it began the line.
  void Prefix(size_t i) {
    const Kw next = NextKw(i);
    int16_t level;
    if (IsRoutineWord(next) || next == Kw::Property || next == Kw::Function || next == Kw::Procedure) {
      PopSections();
      level = HeadingLevel();
    } else if (IsSectionWord(next)) {
      PopSections();
      level = SectionLevel();
    } else if (next == Kw::Private || next == Kw::Protected) {
      PopSections();
      level = static_cast<int16_t>(Context(true).base + 1);
    } else {
      level = StartLevel();
    }
    Put(i, level, true);
    s_.prefixActive = true;
    s_.prefixLevel = level;
    s_.atStart = true;
  }

  int16_t HeadingLevel() const {
    const Frame& f = Top();
    if (f.kind == FrameKind::Routine && !f.anonymous) return static_cast<int16_t>(f.base + 1);
    return f.inner;
  }
  int16_t SectionLevel() const {
    const Frame& f = Top();
    if (f.kind == FrameKind::Routine) return f.base;
    return f.inner;
  }

  void Section(size_t i, Kw kw) {
    if (!s_.atStart || s_.paren > 0 || !DeclContext()) {
      Ordinary(i);
      return;
    }
    const bool prefixed = s_.prefixActive;
    PopSections();
    const int16_t level = SectionLevel();
    Put(i, level, true);
    Frame f = BlockFrame(FrameKind::Section, kw, level);
    f.oneClause = kw == Kw::Uses || kw == Kw::Label || kw == Kw::Exports || kw == Kw::Requires || kw == Kw::Contains;
    Push(f, i);
    s_.stmtLevel = level;
    s_.atStart = true;
    if (!f.oneClause && !prefixed) breakPending_ = true;
  }

  void Visibility(size_t i, Kw kw) {
    if (!s_.atStart || s_.paren > 0 || !InTypeBody()) {
      Ordinary(i);
      return;
    }
    if (kw == Kw::Strict) {
      const Kw next = NextKw(i);
      if (next != Kw::Private && next != Kw::Protected) {
        Ordinary(i);
        return;
      }
      Prefix(i);
      return;
    }
    PopSections();
    Frame& f = Top();
    Put(i, static_cast<int16_t>(f.base + 1), true);
    f.inner = static_cast<int16_t>(f.base + 2);
    s_.stmtLevel = static_cast<int16_t>(f.base + 1);
    s_.atStart = true;
    breakPending_ = true;
  }

  void Routine(size_t i, Kw kw) {
    const bool declaration = (s_.atStart || s_.prefixActive) && s_.paren == 0 && DeclContext();
    if (declaration && kw == Kw::Operator && (NextIsSymbol(i, ":") || NextIsSymbol(i, ",") || NextIsSymbol(i, "="))) {
      Ordinary(i);  // a declaration named operator
      return;
    }
    if (declaration) {
      PopSections();
      const int16_t level = HeadingLevel();
      Put(i, level, true);
      BeginStatement(level);
      s_.inHeading = true;
      s_.headingLevel = level;
      const Frame& context = Context(true);
      s_.headingNoBody = context.kind == FrameKind::TypeBody ||
                         (context.kind == FrameKind::UnitPart && context.interfacePart);
      return;
    }
    if (!DeclContext() && kw != Kw::Operator) {
      // An anonymous method: its body closes with its end.
      const int16_t level = ContinuationLevel();
      Put(i, level);
      Frame r;
      r.kind = FrameKind::Routine;
      r.opener = kw;
      r.anonymous = true;
      r.base = level;
      r.inner = level;
      Push(r, i);
      s_.stmtLevel = level;
      s_.atStart = false;
      return;
    }
    Ordinary(i);  // a procedural type
  }

  void UnitPart(size_t i, Kw kw) {
    PopImplicit();
    const Frame& f = Top();
    if (f.kind != FrameKind::File && f.kind != FrameKind::UnitPart && f.kind != FrameKind::InitPart) {
      Fail(ProblemKind::OpenerNotClosed, i, OpenerName(f.opener), &f);
      if (progress_.problem) return;
      Ordinary(i);
      return;
    }
    while (s_.stack.size() > 1) Pop();
    Put(i, 0, true);
    Frame part;
    part.opener = kw;
    part.base = 0;
    if (kw == Kw::Initialization || kw == Kw::Finalization) {
      part.kind = FrameKind::InitPart;
      part.inner = 1;
    } else {
      part.kind = FrameKind::UnitPart;
      part.inner = 0;
      part.interfacePart = kw == Kw::Interface;
    }
    Push(part, i);
    s_.stmtLevel = 0;
    s_.atStart = true;
    breakPending_ = true;
  }

  // ---- Declared names -------------------------------------------------------------------

  // The names that word i begins to declare, found before the walk moves past it. Marking
  // a name only keeps its spelling, so the order of the marks does not matter.
  void Declared(size_t i, Kw kw) {
    if (!ReadLikeName(kw)) DeclaredAfterKeyword(i, kw);
    // A uses clause declares its units' names in the unit, spelt into its interface checksum.
    if (Top().kind == FrameKind::Section && (Top().opener == Kw::Uses || Top().opener == Kw::Contains ||
                                             Top().opener == Kw::Requires)) {
      names_.Name(i);
    }
    if (s_.atStart && s_.paren == 0) DeclaredAtStart(i, kw);
  }

  // The names after a keyword that declares them: unit u, property p, label l, for var v,
  // a record's case t:, on e:, a routine heading.
  void DeclaredAfterKeyword(size_t i, Kw kw) {
    switch (kw) {
      case Kw::Unit:
      case Kw::Program:
      case Kw::Library:
      case Kw::Package:
        if (!tokens_.Has(prevCode_)) names_.FileName(i);
        return;
      case Kw::Property: names_.Property(i); return;
      case Kw::Label:
        if (s_.atStart && DeclContext()) names_.Labels(NextCode(i));
        return;
      case Kw::For:
        if (NextKw(i) == Kw::Var) names_.Name(NextCode(NextCode(i)));
        return;
      case Kw::Case:
        if (InRecord()) names_.NameBeforeColon(NextCode(i));
        return;
      case Kw::On:
        if (s_.atStart && Top().kind == FrameKind::Try && Top().tryExcept) names_.NameBeforeColon(NextCode(i));
        return;
      case Kw::Procedure:
      case Kw::Function:
      case Kw::Constructor:
      case Kw::Destructor:
      case Kw::Operator:
        if ((s_.atStart || s_.prefixActive) && s_.paren == 0 && DeclContext()) names_.Heading(i);
        return;
      default: return;
    }
  }

  // The names of a declaration that begins with word i, by what it stands in.
  void DeclaredAtStart(size_t i, Kw kw) {
    const Frame& top = Top();
    if (top.kind == FrameKind::Section) {
      DeclaredInSection(i, top.opener);
    } else if (top.kind == FrameKind::TypeBody && !top.header) {
      names_.NameList(i, {":"});  // fields
    } else if (top.kind == FrameKind::File && fragment_) {
      // An include file may hold the declarations of a section that the including file opened.
      names_.TypeName(i);
      names_.NameList(i, {":", "="});
    } else if (top.kind == FrameKind::UnitPart || top.kind == FrameKind::File) {
      // Names where no statement can stand: the rest of a uses clause that ended in the first
      // branch of a conditional ("uses {$IFDEF A} a; {$ENDIF} b, c;").
      names_.NameList(i, {";"});
    } else if (top.kind == FrameKind::Begin || top.kind == FrameKind::Try || top.kind == FrameKind::Repeat ||
               top.kind == FrameKind::InitPart) {
      // Delphi's inline declarations, and labels.
      if (kw == Kw::Var) {
        names_.NameList(NextCode(i), {":", ":="});
      } else if (kw == Kw::Const) {
        names_.NameList(NextCode(i), {"=", ":"});
      } else {
        names_.NameBeforeColon(i);
      }
    }
  }

  void DeclaredInSection(size_t i, Kw section) {
    switch (section) {
      case Kw::Var:
      case Kw::Threadvar: names_.NameList(i, {":"}); return;
      case Kw::Const:
      case Kw::Resourcestring: names_.NameList(i, {"=", ":"}); return;
      case Kw::Type: names_.TypeName(i); return;
      default: return;
    }
  }

  // "(" of parameters after procedure or function (a procedural type, an anonymous method),
  // or where a type stands: an enumeration, a variant's fields.
  void DeclaredInBrackets(size_t i) {
    const Kw prev = PrevKw();
    if (prev == Kw::Procedure || prev == Kw::Function) {
      names_.Parameters(i);
      return;
    }
    if (s_.inHeading) return;
    const Frame& top = Top();
    bool typeStands = false;
    const bool fragmentTop = top.kind == FrameKind::File && fragment_ && s_.paren == 0;
    const uint16_t prevSymbol = PrevSymbol();
    if (prevSymbol == SymbolCode("=")) {
      // In an include file's declarations, after a name declared just before (not "c: T = (").
      typeStands = (top.kind == FrameKind::Section && top.opener == Kw::Type && s_.paren == 0) ||
                   (fragmentTop && names_.AfterDeclaredName(prevCode_));
    } else if (prevSymbol == SymbolCode(":") || prev == Kw::Of) {
      const bool section = top.kind == FrameKind::Section &&
                           (top.opener == Kw::Var || top.opener == Kw::Threadvar || top.opener == Kw::Const ||
                            top.opener == Kw::Type);
      typeStands = (section && s_.paren == 0) || fragmentTop ||
                   (top.kind == FrameKind::TypeBody && (top.isRecord || s_.paren == 0));
    }
    if (typeStands) names_.TypeInParens(i);
  }

  // ---- Types ----------------------------------------------------------------------------

  // Whether the type after opener i is only declared here: "class;", "class(TBase);",
  // "interface;", "objcclass external;".
  bool IsForward(size_t i) const {
    size_t j = NextCode(i);
    while (tokens_.Has(j)) {
      if (SymbolIs(j, "(")) {
        int depth = 0;
        for (; tokens_.Has(j); j = NextCode(j)) {
          if (SymbolIs(j, "(")) ++depth;
          if (SymbolIs(j, ")") && --depth == 0) break;
        }
        if (!tokens_.Has(j)) return false;
        j = NextCode(j);
        continue;
      }
      const Kw kw = KwAt(j);
      if (kw == Kw::Abstract || kw == Kw::Sealed || kw == Kw::External || kw == Kw::Name ||
          tokens_[j].kind == TokenKind::String) {
        j = NextCode(j);
        continue;
      }
      return SymbolIs(j, ";");
    }
    return false;
  }

  void TypeOpener(size_t i, Kw kw) {
    if (kw != Kw::Record && kw != Kw::Type && IsForward(i)) {
      Ordinary(i);
      return;
    }
    const int16_t base = s_.atStart ? StartLevel() : s_.stmtLevel;
    Ordinary(i);
    Frame f = BlockFrame(FrameKind::TypeBody, kw, base);
    f.isRecord = kw == Kw::Record;
    f.header = true;
    Push(f, i);
    s_.stmtLevel = base;
    s_.atStart = false;
    headerAfterName_ = false;
    headerExpectsName_ = false;
  }

  // The heading of a type: its ancestors, "abstract", "helper for T", "external 'lib' name 'x'".
  // Whether token i belongs to it; the first token that does not is the first member, on a
  // line of its own.
  bool TypeHeader(size_t i) {
    const Kw kw = KwAt(i);
    const TokenKind kind = tokens_[i].kind;
    const uint16_t symbol = SymbolAt(i);
    const bool inParens = s_.paren > 0 || symbol == SymbolCode("(");
    // A field of that name ("name: string", "abstract, sealed: Boolean") is the first member.
    const bool word = (kw == Kw::Abstract || kw == Kw::Sealed || kw == Kw::Helper || kw == Kw::For ||
                       kw == Kw::External || kw == Kw::Name) &&
                      !NextIsSymbol(i, ":") && !NextIsSymbol(i, ",");
    const bool name = headerExpectsName_ && (kind == TokenKind::Word || kind == TokenKind::String);
    const bool dot = headerAfterName_ && symbol == SymbolCode(".");
    const bool generic = headerAfterName_ && symbol == SymbolCode("<");
    const bool library = kind == TokenKind::String && PrevKw() == Kw::External;  // class external 'java.lang'
    if (!(inParens || word || name || dot || generic || library)) {
      Top().header = false;
      s_.atStart = true;
      breakPending_ = true;
      return false;
    }
    if (generic) Generic(i);
    Ordinary(i);
    const bool unlisted = tokens_.PlaceAt(i).unlisted;  // a generic's angle bracket
    if (symbol == SymbolCode("(") || symbol == SymbolCode("[") || (generic && unlisted)) ++s_.paren;
    if ((symbol == SymbolCode(")") || symbol == SymbolCode("]") || (symbol == SymbolCode(">") && unlisted)) &&
        s_.paren > 0) {
      --s_.paren;
    }
    headerExpectsName_ = kw == Kw::For || kw == Kw::Name || dot;
    headerAfterName_ = name;
    prevCode_ = i;
    return true;
  }

  std::string_view text_;
  TokenWindow& tokens_;
  bool fragment_;
  WalkProgress& progress_;
  bool balanced_ = true;
  size_t read_ = 0;  // the token after the last one visited, or after its run
  WalkState s_;
  std::vector<Branch> branches_;
  std::vector<size_t> pendingComments_;
  size_t prevCode_ = TokenWindow::kNone;
  bool breakPending_ = false;
  bool ignoring_ = false;
  bool wasFinalEnd_ = false;
  RunKind run_ = RunKind::None;  // RunAfter() after the last token read in full
  bool runNext_ = false;       // the token visited next may begin a run: the one before ended the tokens cut
  bool headerAfterName_ = false;
  bool headerExpectsName_ = false;
  size_t genericEnd_ = 0;  // the closing bracket of the generic's parameters last met
  DeclaredNames names_;
};

StructureWalk::StructureWalk(TokenWindow& tokens, bool fragment)
    : walker_(std::make_unique<Walker>(tokens, fragment, progress_)) {}
StructureWalk::~StructureWalk() = default;
size_t StructureWalk::Visit(size_t i) { return walker_->Visit(i); }
void StructureWalk::Finish() { walker_->Finish(); }
size_t StructureWalk::Oldest() const { return walker_->Oldest(); }
bool StructureWalk::balanced() const { return walker_->balanced(); }

Structure AnalyzeStructure(std::string_view text, bool fragment) {
  TokenWindow tokens(text);
  StructureWalk walk(tokens, fragment);
  Structure result;
  for (size_t i = 0; tokens.Has(i) && !walk.problem();) i = walk.Visit(i);
  walk.Finish();
  result.problem = walk.problem();
  result.balanced = walk.balanced();
  result.places.reserve(tokens.Cut());
  for (size_t i = 0; i < tokens.Cut(); ++i) result.places.push_back(tokens.PlaceAt(i));
  return result;
}

}  // namespace kolvex::modern
