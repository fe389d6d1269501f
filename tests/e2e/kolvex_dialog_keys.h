// The keys that answer the start-up dialog of the real kolvex in tmux, shared by the
// end-to-end tests: each step waits until its prompt is on the screen, then types.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tmux_session.h"

namespace kolvex::e2e {

// Waits for the text, then sends the keys.
inline void AtText(TmuxSession& session, const std::string& text, std::initializer_list<std::string> keys) {
  ASSERT_TRUE(session.WaitForText(text)) << "waiting for " << text << "\n" << session.ScreenText();
  session.SendKeys(keys);
}

// A name typed into the file prompt's field after the directory it starts with.
inline void TypeFileName(TmuxSession& session, const std::string& prompt, const std::string& name) {
  AtText(session, prompt, {"Tab"});
  session.SendText(name);
  session.SendKeys({"Enter"});
}

// A path typed into the emptied field, so that a bare name stays relative.
inline void TypeWholePath(TmuxSession& session, const std::string& prompt, const std::string& path) {
  AtText(session, prompt, {"Tab", "Home"});
  for (int i = 0; i < 40; ++i) session.SendKeys({"DC"});
  session.SendText(path);
  session.SendKeys({"Enter"});
}

// The five options as they are offered, up to the question "Je všechno OK?".
inline void KeepOptions(TmuxSession& session) {
  for (const char* prompt : {"Zadej velikost tabelátoru", "Pokud některé slovo", "Odmezeřování znaku",
                             "Zadej maximalní délku", "Jak provádět dělení"}) {
    AtText(session, prompt, {"Enter"});
  }
  ASSERT_TRUE(session.WaitForText("Je všechno OK?")) << session.ScreenText();
}

// The title, the input and output typed, the configuration file's data files accepted, the
// options kept; the run starts at the next Enter ("Ano" at "Je všechno OK?").
inline void AnswerUpToConfirmation(TmuxSession& session, const std::string& input, const std::string& output) {
  AtText(session, "K O L V E X", {"Enter"});
  TypeFileName(session, "Zadej vstupní soubor:", input);
  TypeFileName(session, "Zadej výstupní soubor:", output);
  AtText(session, "Použít jako datové soubory", {"Enter"});
  KeepOptions(session);
}

}  // namespace kolvex::e2e
