// The input line's editing loop and AskText.
#include "dialogs/input_line.h"

#include "dialogs/frames.h"
#include "dialogs/message_box.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen_helpers.h"

namespace kolvex {

namespace {

bool AllCharsIn(const CountedString& text, const CountedString& allowed) {
  for (int i = 1; i <= text.Length(); ++i) {
    if (!ContainsChar(text.At(i), allowed)) return false;
  }
  return true;
}

void InsertCharAt(CountedString& s, uint8_t pos, uint8_t c) {
  s = CopyRange(s, 1, static_cast<uint8_t>(pos - 1)) + c + CopyRange(s, pos, CountedString::kMaxLength);
}

}  // namespace

InputLine::InputLine(uint8_t left, uint8_t top, uint8_t width, uint8_t textColor, uint8_t backColor,
                     const CountedString& initialText, const CountedString& allowedChars,
                     const CountedString& exitKeys)
    : left(left),
      top(top),
      width(width),
      length(0),
      firstShown(1),
      textColor(textColor),
      backColor(backColor),
      exitKeys(exitKeys),
      allowedChars(allowedChars),
      text(initialText) {
  text.Truncate(kMaxInputLength);
  length = text.Length();
  text.Append(' ');
  const int rightColumn = TheConsole().Window().right;
  if (left + width > rightColumn - 1) this->width = static_cast<uint8_t>(rightColumn - 2 - left);
}

void InputLine::Draw() const {
  CursorState saved;
  SaveCursor(saved);
  FillBlock(left, top, static_cast<uint8_t>(left + width - 1), top, backColor);
  SetColors(textColor, backColor);
  WriteAt(left, top, CopyRange(text, firstShown, static_cast<uint8_t>(firstShown + width - 1)));
  RestoreCursor(saved);
}

void InputLine::Edit(uint8_t& key, CountedString& callerText) {
  CursorState saved;
  SaveCursor(saved);
  text = AllCharsIn(callerText, allowedChars) ? callerText : CountedString();
  // The blank behind the text must fit: a longer start keeps its first 254 characters.
  text.Truncate(kMaxInputLength);
  length = text.Length();
  text.Append(' ');
  SetColors(textColor, backColor);
  uint8_t pos = 0;
  const auto showEnd = [&] {
    pos = static_cast<uint8_t>(length + 1);
    firstShown = length >= width ? static_cast<uint8_t>(length - width + 2) : 1;
  };
  showEnd();
  Draw();
  uint8_t c;
  do {
    TheConsole().GotoXY(static_cast<uint8_t>(left + pos - firstShown), top);
    c = ReadKey();
    if (c == kKeyBackspace) {
      if (pos > 1) {
        DeleteCharAt(text, static_cast<uint8_t>(pos - 1));
        if (pos == firstShown) --firstShown;
        --pos;
        --length;
      }
    } else if (c == 0) {
      c = ReadKey();
      switch (c) {
        case kScanRight:
          if (pos < length + 1) {
            if (pos - firstShown + 1 == width) ++firstShown;
            ++pos;
          }
          break;
        case kScanLeft:
          if (pos > 1) {
            if (pos == firstShown) --firstShown;
            --pos;
          }
          break;
        case kScanHome:
          pos = 1;
          firstShown = 1;
          break;
        case kScanEnd:
          showEnd();
          break;
        case kScanDel:
          if (pos <= length) {
            DeleteCharAt(text, pos);
            if (length > 0) --length;
          }
          break;
        default:
          break;
      }
    } else if (ContainsChar(c, allowedChars)) {
      if (length < kMaxInputLength) {
        InsertCharAt(text, pos, c);
        ++length;
        if (pos - firstShown + 1 == width) ++firstShown;
        ++pos;
      }
    } else if (ContainsChar(c, exitKeys)) {
      callerText = TrimRight(text);
      key = c;
    }
    Draw();
  } while (c != kKeyEnter && !ContainsChar(c, exitKeys));
  RestoreCursor(saved);
}

void AskText(const CountedString& prompt, CountedString& text, const CountedString& allowedChars, uint8_t color,
             uint8_t fieldWidth) {
  CursorState saved;
  SaveCursor(saved);
  int W, promptWidth, fieldColumn, extraRow;
  if (prompt.Length() + fieldWidth > 60) {
    W = 60;
    promptWidth = 58;
    fieldColumn = (80 - fieldWidth) / 2;
    extraRow = 1;
  } else {
    W = fieldWidth + prompt.Length() + 4;
    promptWidth = prompt.Length();
    fieldColumn = prompt.Length() + (80 - W) / 2 + 3;
    extraRow = 0;
  }
  TextLines lines;
  uint8_t n = 0;
  WrapText(prompt, static_cast<uint8_t>(promptWidth), kAlignCenter, lines, n);
  const int H = n + 1 + extraRow;
  const int x = (80 - W) / 2;
  const int y = (25 - H) / 2;
  TextWindow window(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + W),
                    static_cast<uint8_t>(y + H), static_cast<uint8_t>(color + 8), color, CountedString(), 2);
  window.Open();
  SetColors(kWhite, color);
  for (int i = 1; i <= n; ++i) WriteAt(static_cast<uint8_t>(x + 2), static_cast<uint8_t>(y + i), lines[i - 1]);
  {
    InputLine field(static_cast<uint8_t>(fieldColumn), static_cast<uint8_t>(y + H - 1), fieldWidth, kWhite, kBlack,
                    text, allowedChars, CountedString("\r\x1b"));
    uint8_t key = 0;
    field.Edit(key, text);
    if (key == kKeyEsc) text = CountedString();
  }
  window.Close();
  RestoreCursor(saved);
}

}  // namespace kolvex
