// The golden table of the modern engine: cases/NAME.pas formatted with the case's settings
// must give cases/NAME.expected.pas byte for byte (LF line ends). Every case also checks the
// engine's guarantees: the expected text formats to itself, its tokens are the input's, and
// the input with all indentation removed formats to the same text, since indentation depends
// only on the tokens.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "modern/lexer.h"
#include "modern/modern_engine.h"
#include "modern/token_check.h"

namespace kolvex::modern {
namespace {

struct GoldenCase {
  const char* name;
  int tabSize = 2;
  int maxLine = 78;
  bool hardSpaces = false;
  bool fragment = false;
  bool indentFree = true;  // no text spans lines where its indentation matters (asm, ignore regions)
  std::vector<std::string> words = {};
  std::vector<std::string> separators = {};
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kSpacedSymbols = {" := ", " = ", ", ", " + ", " - ", " <> ", "; ", ": "};

// Declared names are written here in small letters and used in capitals: the declaration
// keeps its spelling, the uses take the list's.
const std::vector<std::string> kDeclaredWords = {
    "Count", "Value", "Kind", "Red", "Green", "Blue", "One", "Two", "Key", "Item", "Done", "Name", "Sender", "E",
    "T", "MyUnit", "Parts", "Printf", "TKind", "TCount", "TRec", "TCls", "Typed", "Again", "First", "FValue",
    "GetItem", "Add", "A", "Run", "SysUtils"};

const GoldenCase kCases[] = {
    {"lexer_tokens"},
    {"string_pieces", 2, 60},
    {"nested_comments"},
    {"nested_comment_left_open", 2, 78, false, true, false},
    {"nested_comment_left_open_after_nested", 2, 78, false, true, false},
    {"flat_comments_in_delphi_mode"},
    {"blocks"},
    {"asm_body", 2, 78, false, false, false},
    {"try_except_finally"},
    {"case_statement"},
    {"repeat_until"},
    {"if_else"},
    {"record_variant"},
    {"class_visibility"},
    {"object_and_interfaces"},
    {"helpers"},
    {"objc_types"},
    {"external_types"},
    {"forward_declarations"},
    {"routine_directives"},
    {"nested_routines"},
    {"operators"},
    {"anonymous_methods"},
    {"procedural_types"},
    {"generics"},
    {"declaration_sections"},
    {"unit_parts"},
    {"program_file"},
    {"library_file"},
    {"library_without_main_block"},
    {"exports_keep_spelling", 2, 78, false, false, true, {"Exp"}},
    {"declared_unit_name", 2, 78, false, false, true, kDeclaredWords},
    {"declared_in_sections", 2, 78, false, false, true, kDeclaredWords},
    {"declared_fields", 2, 78, false, false, true, kDeclaredWords},
    {"declared_enumerations", 2, 78, false, false, true, kDeclaredWords},
    {"declared_routines", 2, 78, false, false, true, kDeclaredWords},
    {"declared_properties", 2, 78, false, false, true, kDeclaredWords},
    {"declared_parameters", 2, 78, false, false, true, kDeclaredWords},
    {"declared_generics", 2, 78, false, false, true, kDeclaredWords},
    {"declared_exceptions", 2, 78, false, false, true, kDeclaredWords},
    {"declared_inline_variables", 2, 78, false, false, true, kDeclaredWords},
    {"declared_labels", 2, 78, false, false, true, kDeclaredWords},
    {"package_file"},
    {"conditional_compilation"},
    {"include_fragment", 2, 78, false, true},
    {"statements_per_line"},
    {"blank_lines"},
    {"comments_keep_place", 2, 78, false, false, false},
    {"comment_open_at_end", 2, 78, false, false, false},
    {"soft_spacing", 2, 78, false, false, true, {}, kSpacedSymbols},
    {"hard_spacing", 2, 78, true, false, true, {}, kSpacedSymbols},
    {"spelling", 2, 78, false, false, true, {"WriteLn", "Integer", "Begin"}},
    {"line_breaking", 2, 60},
    {"line_breaking_utf8", 2, 60},
    {"long_unbreakable", 2, 60},
    {"ignore_regions", 2, 78, false, false, false},
    {"text_after_final_end", 2, 78, false, false, false},
    {"tab_size_four", 4},
};

std::string ReadFile(const std::string& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

std::string WithoutIndentation(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == ' ' || c == '\t')) continue;
    lineStart = c == '\n';
    out += c;
  }
  return out;
}

class ModernGoldenTest : public ::testing::TestWithParam<GoldenCase> {
 protected:
  ModernResult Format(const std::string& text) const {
    const GoldenCase& c = GetParam();
    ModernSettings settings;
    settings.tabSize = c.tabSize;
    settings.maxLineLength = c.maxLine;
    settings.hardSpaces = c.hardSpaces;
    settings.lineEnd = "\n";
    settings.fragment = c.fragment;
    return FormatModern(text, settings, ModernLists{c.words, c.separators});
  }
};

TEST_P(ModernGoldenTest, FormatsAsExpectedStablyAndWithTheSameTokens) {
  const GoldenCase& c = GetParam();
  const std::string input = ReadFile(std::string(KOLVEX_MODERN_CASES) + "/" + c.name + ".pas");
  const std::string expected = ReadFile(std::string(KOLVEX_MODERN_CASES) + "/" + c.name + ".expected.pas");
  ASSERT_FALSE(input.empty()) << c.name;
  ASSERT_FALSE(expected.empty()) << c.name;

  const ModernResult result = Format(input);
  ASSERT_FALSE(result.problem) << "refused at line " << result.problem->line;
  EXPECT_EQ(result.text, expected);
  EXPECT_FALSE(FirstChangedLine(input, LexSource(input), result.text)) << "tokens changed";

  const ModernResult again = Format(expected);
  ASSERT_FALSE(again.problem);
  EXPECT_EQ(again.text, expected) << "the expected text is not stable";

  if (c.indentFree) {
    const ModernResult flat = Format(WithoutIndentation(input));
    ASSERT_FALSE(flat.problem);
    EXPECT_EQ(flat.text, expected) << "indentation depends on the input's";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModernGoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex::modern
