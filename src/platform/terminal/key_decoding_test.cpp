// The key decoding: curses key codes, typed characters and raw escape sequences to the DOS
// key bytes, each case one line of input and its bytes.
#include "platform/terminal/key_decoding.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

namespace kolvex {
namespace {

using Bytes = std::vector<uint8_t>;

TerminalInput Char(char32_t c) { return TerminalInput{false, static_cast<uint32_t>(c)}; }
TerminalInput Code(int code) { return TerminalInput{true, static_cast<uint32_t>(code)}; }

// Feeds the inputs, then lets the escape delay pass, and gives the bytes read.
Bytes Decode(std::vector<TerminalInput> inputs, bool timeoutAtEnd = true) {
  KeyDecoder decoder;
  std::deque<uint8_t> keys;
  for (TerminalInput in : inputs) decoder.Feed(in, keys);
  if (timeoutAtEnd) decoder.Timeout(keys);
  return Bytes(keys.begin(), keys.end());
}

std::vector<TerminalInput> Text(std::u32string_view text) {
  std::vector<TerminalInput> inputs;
  for (char32_t c : text) inputs.push_back(Char(c));
  return inputs;
}

TEST(KeyDecoding, CursesKeyCodes) {
  struct Case { int code; Bytes bytes; };
  const Case cases[] = {
      {KEY_UP, {0, 72}},     {KEY_DOWN, {0, 80}},  {KEY_LEFT, {0, 75}},  {KEY_RIGHT, {0, 77}},
      {KEY_HOME, {0, 71}},   {KEY_END, {0, 79}},   {KEY_PPAGE, {0, 73}}, {KEY_NPAGE, {0, 81}},
      {KEY_IC, {0, 82}},     {KEY_DC, {0, 83}},    {KEY_F(1), {0, 59}},  {KEY_F(5), {0, 63}},
      {KEY_F(10), {0, 68}},  {KEY_A1, {0, 71}},    {KEY_C3, {0, 81}},    {KEY_ENTER, {13}},
      {KEY_BACKSPACE, {8}},  {KEY_F(11), {}},      {KEY_F(12), {}},      {KEY_MOUSE, {}},
      {KEY_BTAB, {}},        {KEY_SHOME, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode({Code(c.code)}), c.bytes) << "key code " << c.code;
}

TEST(KeyDecoding, TypedCharacters) {
  struct Case { char32_t c; Bytes bytes; };
  const Case cases[] = {
      {'\r', {13}},  {'\n', {13}},  {'\t', {9}},  {8, {8}},     {127, {8}},   {3, {27}},  // Ctrl-C as Esc
      {'a', {'a'}},  {'Z', {'Z'}},  {' ', {' '}}, {'~', {'~'}}, {U'č', {0x87}}, {U'Ř', {0x9E}},
      {U'ů', {0x96}}, {U'§', {0xAD}}, {U'░', {0xB0}},                                 // in the code page
      {1, {}},       {26, {}},      {0, {}},      {U'€', {}},   {U'ő', {}},   {U'☺', {}},  // not
  };
  for (const Case& c : cases) EXPECT_EQ(Decode({Char(c.c)}), c.bytes) << "U+" << std::hex << static_cast<long>(c.c);
}

TEST(KeyDecoding, RawEscapeSequences) {
  struct Case { std::u32string_view afterEsc; Bytes bytes; };
  const Case cases[] = {
      {U"[A", {0, 72}},   {U"OB", {0, 80}},   {U"[C", {0, 77}},   {U"OD", {0, 75}},
      {U"[1~", {0, 71}},  {U"[H", {0, 71}},   {U"OH", {0, 71}},   {U"[7~", {0, 71}},
      {U"[4~", {0, 79}},  {U"[F", {0, 79}},   {U"OF", {0, 79}},   {U"[8~", {0, 79}},
      {U"[2~", {0, 82}},  {U"[3~", {0, 83}},  {U"[5~", {0, 73}},  {U"[6~", {0, 81}},
      {U"OP", {0, 59}},   {U"OS", {0, 62}},   {U"[15~", {0, 63}}, {U"[21~", {0, 68}},
      {U"[11~", {0, 59}}, {U"[[A", {0, 59}},  {U"[[E", {0, 63}},  {U"OM", {13}},
      {U"[1;5A", {}},     {U"[M", {}},        {U"[200~", {}},     {U"[23~", {}},  // not ours: dropped
  };
  for (const Case& c : cases) {
    std::vector<TerminalInput> inputs{Char(27)};
    for (char32_t ch : c.afterEsc) inputs.push_back(Char(ch));
    inputs.push_back(Char('x'));  // typing goes on after the sequence
    Bytes expected = c.bytes;
    expected.push_back('x');
    EXPECT_EQ(Decode(inputs), expected) << "ESC " << std::string(c.afterEsc.begin(), c.afterEsc.end());
  }
}

TEST(KeyDecoding, EscAloneAnswersWhenTheDelayPasses) {
  KeyDecoder decoder;
  std::deque<uint8_t> keys;
  decoder.Feed(Char(27), keys);
  EXPECT_TRUE(decoder.InEscape());
  EXPECT_TRUE(keys.empty());
  decoder.Timeout(keys);
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), Bytes{27});
  EXPECT_FALSE(decoder.InEscape());
}

TEST(KeyDecoding, EscFollowedByOtherInput) {
  struct Case { const char* what; std::vector<TerminalInput> inputs; Bytes bytes; };
  const Case cases[] = {
      {"Esc then a letter", {Char(27), Char('a')}, {27, 'a'}},
      {"Esc Esc", {Char(27), Char(27)}, {27, 27}},
      {"Esc then a key code", {Char(27), Code(KEY_UP)}, {27, 0, 72}},
      {"Esc then a Czech letter", {Char(27), Char(U'ž')}, {27, 0x91}},
      {"broken sequence then Esc", {Char(27), Char('['), Char(27)}, {27}},
      {"broken sequence then a letter", {Char(27), Char('['), Char(U'é')}, {0x82}},
      {"unfinished sequence at the delay", {Char(27), Char('['), Char('1')}, {}},
      {"sequence then Enter", {Char(27), Char('O'), Char('A'), Char('\r')}, {0, 72, 13}},
      {"endless parameters", Text(U"\x1b[1111111111111111111111111Ax"), {'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.inputs), c.bytes) << c.what;
}

TEST(KeyDecoding, TypedTextWithCzechLetters) {
  EXPECT_EQ(Decode(Text(U"Řádek č.1\r")), (Bytes{0x9E, 0xA0, 'd', 'e', 'k', ' ', 0x87, '.', '1', 13}));
}

}  // namespace
}  // namespace kolvex
