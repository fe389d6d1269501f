// The modern engine on arbitrary bytes: whatever it hands out must read as the same tokens
// as the input (apart from whitespace and case), and formatting its output again must give
// the same text. The first bytes choose the settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "modern/lexer.h"
#include "modern/modern_engine.h"
#include "modern/token_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvex::modern;
  if (size < 2) return 0;
  ModernSettings settings;
  settings.tabSize = data[0] % 6;
  settings.maxLineLength = 60 + data[1] % 64;
  settings.hardSpaces = (data[0] & 0x40) != 0;
  settings.fragment = (data[0] & 0x80) != 0;
  settings.lineEnd = (data[1] & 0x80) != 0 ? "\n" : "\r\n";
  ModernLists lists;
  lists.words = {"WriteLn", "Begin", "Integer"};
  lists.separators = {" := ", ", ", " = ", " + ", "; "};
  const std::string_view source(reinterpret_cast<const char*>(data) + 2, size - 2);

  const ModernResult first = FormatModern(source, settings, lists);
  if (first.problem) return 0;
  if (FirstChangedLine(source, LexSource(source), first.text)) std::abort();  // the engine's check let it through
  const ModernResult second = FormatModern(first.text, settings, lists);
  if (second.problem || second.text != first.text) std::abort();  // not idempotent
  return 0;
}
