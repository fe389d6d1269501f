// The scripted platform: the key script, the test clock and the record of waits behind the
// plain function pointers of the key and clock sources.
#include "platform/scripted_platform.h"

#include <stdexcept>

#include "util/utf8.h"

namespace kolvex {

namespace {
ScriptedPlatform* active = nullptr;
}  // namespace

ScriptedPlatform::ScriptedPlatform() : previousKeys_(CurrentKeySource()), previousClock_(CurrentClockSource()) {
  if (active) throw std::logic_error("only one ScriptedPlatform at a time");
  active = this;
  TheConsole().Reset();
  SetKeySource(KeySource{ScriptKeyPressed, ScriptReadKey});
  SetClockSource(ClockSource{ScriptGetTime, ScriptDelay});
}

ScriptedPlatform::~ScriptedPlatform() {
  SetKeySource(previousKeys_);
  SetClockSource(previousClock_);
  active = nullptr;
}

ScriptedPlatform& ScriptedPlatform::Bytes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) Key(b);
  return *this;
}

ScriptedPlatform& ScriptedPlatform::Key(uint8_t byte) {
  script_.push_back(Entry{Entry::kByte, byte, {}, 0});
  return *this;
}

ScriptedPlatform& ScriptedPlatform::ExtendedKey(uint8_t scanCode) { return Key(0).Key(scanCode); }

ScriptedPlatform& ScriptedPlatform::Text(const CountedString& text) {
  for (char c : text.View()) Key(static_cast<uint8_t>(c));
  return *this;
}

ScriptedPlatform& ScriptedPlatform::Then(std::function<void()> action) {
  script_.push_back(Entry{Entry::kAction, 0, std::move(action), 0});
  return *this;
}

ScriptedPlatform& ScriptedPlatform::IdlePolls(uint32_t n) {
  if (n > 0) script_.push_back(Entry{Entry::kIdle, 0, {}, n});
  return *this;
}

size_t ScriptedPlatform::KeysLeft() const {
  size_t keys = 0;
  for (const Entry& e : script_) keys += e.kind == Entry::kByte;
  return keys;
}

void ScriptedPlatform::SetTime(TimeOfDay time) {
  queuedTimes_.clear();
  time_ = time;
}

void ScriptedPlatform::QueueTimes(std::initializer_list<TimeOfDay> times) {
  queuedTimes_.insert(queuedTimes_.end(), times.begin(), times.end());
}

// An action may queue further keys or actions, so it is taken off the script before it runs.
void ScriptedPlatform::RunDueActions() {
  while (!script_.empty() && script_.front().kind == Entry::kAction) {
    std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

bool ScriptedPlatform::ScriptKeyPressed() {
  ScriptedPlatform& p = *active;
  p.RunDueActions();
  if (p.script_.empty()) return false;
  Entry& front = p.script_.front();
  if (front.kind == Entry::kIdle) {
    if (--front.idlePolls == 0) p.script_.pop_front();
    return false;
  }
  return true;
}

uint8_t ScriptedPlatform::ScriptReadKey() {
  ScriptedPlatform& p = *active;
  for (;;) {
    p.RunDueActions();
    if (p.script_.empty()) throw KeyScriptExhausted();
    const Entry front = p.script_.front();
    p.script_.pop_front();
    if (front.kind == Entry::kByte) return front.byte;
  }
}

TimeOfDay ScriptedPlatform::ScriptGetTime() {
  ScriptedPlatform& p = *active;
  if (!p.queuedTimes_.empty()) {
    p.time_ = p.queuedTimes_.front();
    p.queuedTimes_.pop_front();
  }
  return p.time_;
}

void ScriptedPlatform::ScriptDelay(uint16_t milliseconds) { active->waits_.push_back(milliseconds); }

std::string RowText(uint8_t row, uint8_t firstColumn, uint8_t lastColumn) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    text += static_cast<char>(TheConsole().CellAt(static_cast<uint8_t>(column), row).character);
  }
  return text;
}

uint8_t CharAt(uint8_t column, uint8_t row) { return TheConsole().CellAt(column, row).character; }

uint8_t AttributeAt(uint8_t column, uint8_t row) { return TheConsole().CellAt(column, row).attribute; }

std::string ScreenDump() {
  std::string dump;
  for (int row = 1; row <= Console::kRows; ++row) dump += ScreenGlyphsToUtf8(RowText(static_cast<uint8_t>(row))) + '\n';
  return dump;
}

}  // namespace kolvex
