// The scripted platform that the dialog and run tests stand on: keys in script order, a
// script that runs out failing instead of hanging, the test clock and the recorded waits.
#include "platform/scripted_platform.h"

#include <gtest/gtest.h>

#include "util/kamenicky.h"

namespace kolvex {
namespace {

TEST(ScriptedPlatform, GivesTheScriptedKeysInOrderThenFailsTheTest) {
  ScriptedPlatform platform;
  platform.Key(kKeyEnter).ExtendedKey(kScanDown).Text(kam("čA")).Bytes({kKeyEsc, kKeyTab});
  EXPECT_EQ(platform.KeysLeft(), 7u);
  const uint8_t expected[] = {13, 0, 80, 0x87, 'A', 27, 9};
  for (uint8_t key : expected) {
    ASSERT_TRUE(KeyPressed());
    ASSERT_EQ(ReadKey(), key);
  }
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
}

TEST(ScriptedPlatform, RunsAnActionWhenTheProgramAsksForTheKeyAfterThoseBeforeIt) {
  ScriptedPlatform platform;
  std::vector<std::string> seen;
  platform.Key('a').Then([&] {
    seen.push_back("after a");
    platform.Key('c');  // an action may extend the script
  });
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(ReadKey(), 'c');
  EXPECT_EQ(seen, std::vector<std::string>{"after a"});
}

TEST(ScriptedPlatform, IdlePollsDelayAKeyForKeyPressedOnly) {
  ScriptedPlatform platform;
  platform.IdlePolls(2).Key('x');
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');

  platform.IdlePolls(5).Key('y');
  EXPECT_EQ(ReadKey(), 'y');  // a blocking read waits the idle polls out
}

TEST(ScriptedPlatform, ClockStandsWhereSetAndGivesQueuedTimesOnePerCall) {
  ScriptedPlatform platform;
  platform.SetTime({8, 30, 15, 42});
  EXPECT_EQ(GetTime(), (TimeOfDay{8, 30, 15, 42}));
  EXPECT_EQ(GetTime(), (TimeOfDay{8, 30, 15, 42}));
  platform.QueueTimes({{23, 59, 50, 0}, {0, 0, 10, 0}});
  EXPECT_EQ(GetTime(), (TimeOfDay{23, 59, 50, 0}));
  EXPECT_EQ(GetTime(), (TimeOfDay{0, 0, 10, 0}));
  EXPECT_EQ(GetTime(), (TimeOfDay{0, 0, 10, 0}));
}

TEST(ScriptedPlatform, RecordsWaitsWithoutSleeping) {
  ScriptedPlatform platform;
  Delay(110);
  Delay(60000);  // a minute would stop the test if it slept
  EXPECT_EQ(platform.Waits(), (std::vector<uint16_t>{110, 60000}));
}

TEST(ScriptedPlatform, StartsOnAFreshScreenAndPutsThePreviousSourcesBack) {
  TheConsole().SetWindow(5, 5, 10, 10);
  TheConsole().WriteByte('x');
  {
    ScriptedPlatform platform;
    EXPECT_EQ(CharAt(5, 5), ' ');
    EXPECT_EQ(TheConsole().Window(), (WindowBounds{1, 1, 80, 25}));
    TheConsole().textAttribute = 0x1E;
    TheConsole().Write(kam("Ano ž"));
    EXPECT_EQ(RowText(1, 1, 6), "Ano \x91 ");
    EXPECT_EQ(AttributeAt(5, 1), 0x1E);
    EXPECT_EQ(ScreenDump().substr(0, 7), "Ano \xC5\xBE ");
  }
  // Outside any script the keyboard has no keys, and the host clock is back.
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
  EXPECT_LT(GetTime().hour, 24);
}

}  // namespace
}  // namespace kolvex
