// Micro-benchmarks of the engine's hot operations: FormatLine on typical lines of a Pascal
// program, SpellWord against words lists up to 50,000 entries, FindWord missing in a large
// list, FindSeparator against the separators list of the example data, copies of a large
// list, and the echo of a line on the emulated screen.
//
//   build-release/bench/kolvex_engine_bench [--benchmark_filter=SpellWord]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/formatter.h"
#include "platform/console.h"

namespace kolvex {
namespace {

// The separators of the example data, "_" already turned into spaces.
const std::vector<std::string> kSeparators = {" := ", " = ", " <> ", " <= ", " >= ", " < ", " > ",
                                              " + ",  " - ", " * ",  " / ",  ", ",  ": "};

// A few spellings that the lines below use, as a words file would give them.
const std::vector<std::string> kWords = {"WriteLn", "Write",  "ReadLn", "Integer", "Boolean", "String",
                                         "Length",  "SizeOf", "Inc",    "Dec",     "True",    "False",
                                         "Exit",    "Assign", "Close",  "Copy",    "Pos",     "Ord"};

// A balanced piece of a program: every block it opens it closes, so formatting it over and
// over keeps the state as it started. Headings, declarations, assignments, calls, if-then,
// loops, case, comments and strings, in the mix and spelling of everyday source.
const std::vector<std::string> kTypicalLines = {
    "procedure CountWords(const s: string; var count: integer);",
    "var i: integer; inWord: boolean;",
    "begin",
    "  count:=0; inWord:=false;",
    "  for i:=1 to length(s) do",
    "    if s[i]=' ' then inWord:=false",
    "    else if not inWord then begin inc(count); inWord:=true end;",
    "end;",
    "",
    "{ Prints the table of the items with their totals. }",
    "function Total(const items: TItems; n: integer): real;",
    "var k: integer;",
    "begin",
    "   Total := 0;",
    "   k:=1;",
    "   while (k<=n) and (items[k].count>0) do",
    "   begin",
    "      Total:=Total+items[k].price*items[k].count; (* running sum *)",
    "      k := k + 1",
    "   end;",
    "   case k of",
    "     0: writeln('Nothing to count');",
    "     1..9: WriteLn('Few items: ', k)",
    "   else",
    "     WRITELN('Many items: ',k:5);",
    "   end;",
    "   repeat dec(k) until k<=0;",
    "end;",
};

WordList ListOf(const std::vector<std::string>& texts) {
  WordList list;
  for (const std::string& text : texts) AddWord(list, CountedString(text));
  return list;
}

Settings TypicalSettings() {
  Settings settings;
  settings.tabSize = 2;
  settings.maxLineLength = 78;
  return settings;
}

// FormatLine as the line loop calls it: each line, then the text it pushed back.
void BM_FormatLine(benchmark::State& state) {
  Formatter formatter(TypicalSettings(), ListOf(kWords), ListOf(kSeparators), EngineCallbacks{});
  std::vector<CountedString> lines(kTypicalLines.begin(), kTypicalLines.end());
  int64_t bytes = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    for (const CountedString& line : lines) {
      FormattedLine out = formatter.FormatLine(line);
      benchmark::DoNotOptimize(out);
      ++calls;
      while (!out.pushedBack.Empty()) {
        const CountedString pending = out.pushedBack;
        out = formatter.FormatLine(pending);
        benchmark::DoNotOptimize(out);
        ++calls;
      }
      bytes += line.Length();
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size()));
  state.counters["calls_per_line"] =
      benchmark::Counter(static_cast<double>(calls) / static_cast<double>(state.iterations() * lines.size()));
}
BENCHMARK(BM_FormatLine);

// Identifiers as a large words file holds them, in mixed case.
std::vector<std::string> GeneratedWords(int count) {
  std::vector<std::string> words;
  words.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) words.push_back("Ident" + std::to_string(i) + (i % 2 ? "Value" : "Count"));
  return words;
}

// Known words, drawn at random from the whole list as written in another case: every
// lookup finds its entry and moves it to the front.
void BM_SpellWordKnown(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::vector<std::string> words = GeneratedWords(size);
  Formatter formatter(TypicalSettings(), ListOf(words), WordList{}, EngineCallbacks{});
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, size - 1);
  std::vector<CountedString> input;
  for (int i = 0; i < 4096; ++i) input.push_back(UpperCaseString(CountedString(words[static_cast<size_t>(pick(random))])));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatter.SpellWord(input[next]));
    next = (next + 1) % input.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SpellWordKnown)->Arg(100)->Arg(1000)->Arg(50000);

// Known words in the skewed mix of real source: a few words make most of the occurrences.
void BM_SpellWordSkewed(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::vector<std::string> words = GeneratedWords(size);
  Formatter formatter(TypicalSettings(), ListOf(words), WordList{}, EngineCallbacks{});
  std::mt19937 random(11);
  std::geometric_distribution<int> rank(0.05);
  std::uniform_int_distribution<int> pick(0, size - 1);
  std::vector<int> rankToWord(256);
  for (int& word : rankToWord) word = pick(random);
  std::vector<CountedString> input;
  for (int i = 0; i < 4096; ++i) {
    const int r = rank(random);
    const int word = r < 256 ? rankToWord[static_cast<size_t>(r)] : pick(random);
    input.push_back(CountedString(words[static_cast<size_t>(word)]));
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatter.SpellWord(input[next]));
    next = (next + 1) % input.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SpellWordSkewed)->Arg(50000);

// A word that the list does not hold: what every first occurrence costs before it is added.
void BM_FindWordMiss(benchmark::State& state) {
  WordList list = ListOf(GeneratedWords(static_cast<int>(state.range(0))));
  const CountedString key("notinthelist");
  for (auto _ : state) benchmark::DoNotOptimize(FindWord(list, key));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindWordMiss)->Arg(1000)->Arg(50000);

// The keys HandleSymbol asks for: pairs first (most are not listed), then single symbols.
void BM_FindSeparator(benchmark::State& state) {
  const WordList list = ListOf(kSeparators);
  const std::vector<CountedString> keys = {":=", ";", "(", ")", "=", "<>", ",", ".", "[", "+1", "'", ":", "*)"};
  for (auto _ : state) {
    for (const CountedString& key : keys) benchmark::DoNotOptimize(FindSeparator(list, key.View()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_FindSeparator);

// A copy of a loaded 50,000-entry list, as the batch formatter makes one for every file.
void BM_CopyWordList(benchmark::State& state) {
  const WordList loaded = ListOf(GeneratedWords(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    WordList copy = loaded;
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CopyWordList)->Arg(50000);

// The echo of one formatted line in the output window of the main screen (columns 2 to
// 79, rows 2 to 24): its bytes into the cells, then the scroll of the window's rows.
void BM_EchoLine(benchmark::State& state) {
  Console console;
  console.Reset();
  console.SetWindow(2, 2, 79, 24);
  const CountedString line("      Total:=Total+items[k].price*items[k].count; (* sum *)");
  for (auto _ : state) {
    console.WriteLine(line);
    benchmark::DoNotOptimize(console.screenCells.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EchoLine);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
