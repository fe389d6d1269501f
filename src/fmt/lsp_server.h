// kolvexfmt --lsp: a language server over standard input and output, so that an editor
// formats a document, or a range of it, exactly as kolvexfmt would write that file: the
// settings that apply to the document's path, the same engine, and the edits that turn the
// editor's text into that result. The messages are JSON (nlohmann-json) in the protocol's
// Content-Length frames.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fmt/fmt_options.h"

namespace kolvex {

// ---- Framing ------------------------------------------------------------------------------

// The frames of one byte stream: "Content-Length: N" among the header lines, an empty line,
// then N bytes of JSON.
class MessageReader {
 public:
  explicit MessageReader(int fd) : fd_(fd) {}
  enum class Result { Message, End, Broken };
  // The next message's body; End at the end of the stream between messages, Broken for a
  // frame without a length, with a bad one, or cut off (problem says which).
  Result Next(std::string& body, std::string& problem);

 private:
  bool Fill();  // more bytes into buffer_; false at the end or on an error
  int fd_;
  std::string buffer_;
  size_t start_ = 0;  // the first byte of buffer_ not yet taken
};

// The frame of a message body.
std::string FramedMessage(const std::string& body);

// ---- The server ---------------------------------------------------------------------------

// The protocol's error codes that the server answers with.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;

class LanguageServer {
 public:
  // commandLine: the options kolvexfmt --lsp was given; they win over the project's files,
  // as on the command line.
  explicit LanguageServer(FmtOptions commandLine);

  // The messages to send for one message of the client: its response, if it is a request,
  // and any notifications (a refusal's window/showMessage comes before the error response).
  std::vector<nlohmann::json> Handle(const nlohmann::json& message);
  // The messages to send for a body that is not JSON.
  std::vector<nlohmann::json> HandleUnreadable(const std::string& problem);

  bool Exited() const { return exited_; }
  // After exit: 0 when shutdown came first, 1 otherwise, as the protocol asks.
  int ExitCode() const { return shutdown_ ? 0 : 1; }

 private:
  nlohmann::json Initialize();
  // The edits for a formatting request; nullopt for a refused text, refusal saying why.
  std::optional<nlohmann::json> Format(const nlohmann::json& params, bool range, std::string& refusal);
  void Notify(const std::string& method, const nlohmann::json& params);

  FmtOptions commandLine_;
  std::map<std::string, std::string> documents_;  // by URI: the text the editor holds
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  std::vector<nlohmann::json> pending_;  // notifications to send before the response
};

// The host path of a file: URI ("file:///a%20b.pas" is "/a b.pas"); other URIs give
// their text unchanged.
std::string PathOfUri(const std::string& uri);

// The edits that turn before into after, each replacing whole lines; positions count
// lines and UTF-16 code units, as the protocol's default does.
nlohmann::json LineEdits(const std::string& before, const std::string& after);

// Serves on in and out until exit or the end of in; the exit code.
int RunLanguageServer(const FmtOptions& commandLine, int in, int out);

}  // namespace kolvex
