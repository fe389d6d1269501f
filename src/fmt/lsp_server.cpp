// The language server. Each formatting request is one run of kolvexfmt on the editor's
// text as if it came on standard input with --stdin-filepath set to the document's path:
// the settings are looked up afresh for that path (a kolvexfmt.toml edited meanwhile
// counts), the whole text is formatted, and for a range only the changes that touch its
// lines are taken, as --lines takes them. The answer is the few whole-line edits between the
// editor's text and that result, so the editor keeps its cursor and marks elsewhere. A
// refusal is told twice: as window/showMessage, which every client shows, and as the
// request's error; no edit is sent, so the document stays as it was.
#include "fmt/lsp_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "fmt/format_file.h"
#include "fmt/line_ranges.h"
#include "fmt/messages.h"
#include "fmt/project_config.h"
#include "fmt/text_encoding.h"
#include "fmt/unified_diff.h"

#ifndef KOLVEX_VERSION
#define KOLVEX_VERSION "0"
#endif

namespace kolvex {

using nlohmann::json;

namespace {

constexpr size_t kLargestMessage = size_t{1} << 30;
constexpr int kTextDocumentSyncFull = 1;
constexpr int kMessageTypeError = 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of the Content-Length header among the header lines; false without one.
bool ContentLength(std::string_view headers, size_t& length) {
  constexpr std::string_view kName = "content-length:";
  for (size_t start = 0; start < headers.size();) {
    size_t end = headers.find("\r\n", start);
    if (end == std::string_view::npos) end = headers.size();
    std::string_view line = headers.substr(start, end - start);
    start = end + 2;
    if (line.size() < kName.size() || ::strncasecmp(line.data(), kName.data(), kName.size()) != 0) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.size() > 12) return false;
    length = 0;
    for (const char c : line) {
      if (c < '0' || c > '9') return false;
      length = length * 10 + static_cast<size_t>(c - '0');
    }
    return true;
  }
  return false;
}

// UTF-16 code units of UTF-8 text: one for each character, two for those beyond U+FFFF.
size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

// The byte offset in text of a protocol position (line, UTF-16 unit); past a line's end
// it stands at that end, past the last line at the end of the text.
size_t OffsetOf(const std::vector<std::string_view>& lines, size_t line, size_t character) {
  size_t offset = 0;
  for (size_t i = 0; i < line && i < lines.size(); ++i) offset += lines[i].size();
  if (line >= lines.size()) return offset;
  std::string_view text = lines[line];
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  size_t units = 0;
  size_t i = 0;
  while (i < text.size() && units < character) {
    const auto byte = static_cast<unsigned char>(text[i]);
    units += byte >= 0xF0 ? 2 : 1;
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return offset + i;
}

json Position(size_t line, size_t character) { return {{"line", line}, {"character", character}}; }

json Response(const json& id, json result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }

json ErrorResponse(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

bool StartsWithByteOrderMark(const std::string& path) {
  char start[3];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool marked = ::read(fd, start, sizeof start) == 3 && std::string_view(start, 3) == kUtf8ByteOrderMark;
  ::close(fd);
  return marked;
}

// What kolvexfmt writes for a text of that path, or why it refuses the text.
struct DocumentResult {
  bool refused = false;
  std::string text;
  std::string message;  // whole lines, as kolvexfmt writes them to standard error
};

DocumentResult FormatDocument(const FmtOptions& commandLine, const std::string& path, const std::string& text,
                              const std::vector<LineRange>& lines) {
  FmtOptions options = commandLine;
  options.stdinFilepath = path;
  options.lines = lines;
  ProjectSettings project(options);
  std::string problem;
  const SourceSettings* settings = project.For(std::string(kStandardInput), problem);
  if (settings == nullptr) return {true, {}, problem};
  BatchContext context;
  context.options = OptionsFor(options, *settings);
  // The editor holds characters, which the protocol sends as UTF-8. Where the file has an
  // encoding of its own (set, or told by its byte order mark), its characters are what
  // count, and formatting them from UTF-8 gives the same characters that kolvexfmt writes
  // in that encoding. Without one kolvexfmt takes the bytes as they are, and the editor's
  // UTF-8 are what the file holds.
  if (context.options.encoding || StartsWithByteOrderMark(path)) context.options.encoding = Encoding::Utf8;
  if (!LoadDataLists(*settings, context.lists, problem)) return {true, {}, problem};
  context.standardInput = text;
  SourceFile source;
  source.path = std::string(kStandardInput);
  std::string formatted;
  const FileReport report = FormatToText(source, context, formatted);
  if (report.failed) return {true, {}, report.messages};
  return {false, std::move(formatted), {}};
}

// A message for the editor: the lines without the last line end.
std::string ShownText(std::string message) {
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// The lines of a protocol range, counted from 1: a range that ends at the start of a line
// does not take that line.
LineRange LinesOfRange(const json& range) {
  const uint64_t startLine = range.at("start").at("line").get<uint64_t>();
  const uint64_t endLine = range.at("end").at("line").get<uint64_t>();
  const uint64_t endCharacter = range.at("end").at("character").get<uint64_t>();
  const uint64_t first = startLine + 1;
  uint64_t last = endCharacter == 0 && endLine > startLine ? endLine : endLine + 1;
  if (last < first) last = first;
  constexpr uint64_t kMost = UINT32_MAX;
  return {static_cast<uint32_t>(std::min(first, kMost)), static_cast<uint32_t>(std::min(last, kMost))};
}

}  // namespace

// ---- Framing ------------------------------------------------------------------------------

bool MessageReader::Fill() {
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

MessageReader::Result MessageReader::Next(std::string& body, std::string& problem) {
  size_t headerEnd;
  while ((headerEnd = buffer_.find("\r\n\r\n", start_)) == std::string::npos) {
    if (!Fill()) {
      if (start_ == buffer_.size()) return Result::End;
      problem = "the stream ends inside a message's header";
      return Result::Broken;
    }
  }
  size_t length = 0;
  if (!ContentLength(std::string_view(buffer_).substr(start_, headerEnd - start_), length)) {
    problem = "a message without a valid Content-Length header";
    return Result::Broken;
  }
  if (length > kLargestMessage) {
    problem = "a message of " + std::to_string(length) + " bytes";
    return Result::Broken;
  }
  const size_t bodyStart = headerEnd + 4 - start_;  // relative to start_, which Fill may move
  while (buffer_.size() - start_ < bodyStart + length) {
    if (!Fill()) {
      problem = "the stream ends inside a message's body";
      return Result::Broken;
    }
  }
  body.assign(buffer_, start_ + bodyStart, length);
  start_ += bodyStart + length;
  return Result::Message;
}

std::string FramedMessage(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// ---- Edits --------------------------------------------------------------------------------

std::string PathOfUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return uri;
  std::string_view rest = std::string_view(uri).substr(kScheme.size());
  rest.remove_prefix(std::min(rest.find('/'), rest.size()));  // a host name, as in file://localhost/
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      path += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

json LineEdits(const std::string& before, const std::string& after) {
  const std::vector<std::string_view> oldLines = SourceLines(before);
  const std::vector<std::string_view> newLines = SourceLines(after);
  json edits = json::array();
  for (const LineChange& change : LineChanges(oldLines, newLines)) {
    std::string newText;
    for (size_t j = change.after; j < change.after + change.afterCount; ++j) newText += newLines[j];
    const size_t endLine = change.before + change.beforeCount;
    json end = Position(endLine, 0);
    // The last line without a line end: the edit ends at its end, not at a line after it.
    if (endLine == oldLines.size() && endLine > 0) {
      const std::string_view last = oldLines.back();
      if (last.back() != '\n' && last.back() != '\r') end = Position(endLine - 1, Utf16Length(last));
    }
    edits.push_back({{"range", {{"start", Position(change.before, 0)}, {"end", end}}}, {"newText", newText}});
  }
  return edits;
}

// ---- The server ---------------------------------------------------------------------------

LanguageServer::LanguageServer(FmtOptions commandLine) : commandLine_(std::move(commandLine)) {
  commandLine_.lsp = false;
  commandLine_.paths.clear();
}

json LanguageServer::Initialize() {
  initialized_ = true;
  return {{"capabilities",
           {{"textDocumentSync", {{"openClose", true}, {"change", kTextDocumentSyncFull}}},
            {"documentFormattingProvider", true},
            {"documentRangeFormattingProvider", true}}},
          {"serverInfo", {{"name", "kolvexfmt"}, {"version", KOLVEX_VERSION}}}};
}

std::optional<json> LanguageServer::Format(const json& params, bool range, std::string& refusal) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::string& text = documents_.at(uri);
  std::vector<LineRange> lines;
  if (range) lines.push_back(LinesOfRange(params.at("range")));
  const DocumentResult result = FormatDocument(commandLine_, PathOfUri(uri), text, lines);
  if (result.refused) {
    refusal = ShownText(result.message);
    return std::nullopt;
  }
  return LineEdits(text, result.text);
}

void LanguageServer::Notify(const std::string& method, const json& params) {
  pending_.push_back({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::vector<json> LanguageServer::Handle(const json& message) {
  pending_.clear();
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response to a request of the server's (it sends none) is left alone.
    if (message.is_object() && message.contains("id") && (message.contains("result") || message.contains("error"))) {
      return {};
    }
    const json id = message.is_object() && message.contains("id") ? message["id"] : json(nullptr);
    return {ErrorResponse(id, kInvalidRequest, "not a request or a notification")};
  }
  const std::string method = message["method"].get<std::string>();
  const bool request = message.contains("id");
  const json id = request ? message["id"] : json(nullptr);
  const json params = message.contains("params") ? message["params"] : json::object();
  const auto answer = [&](json response) {
    std::vector<json> out = std::move(pending_);
    pending_.clear();
    if (request) out.push_back(std::move(response));
    return out;
  };

  if (method == "exit") {
    exited_ = true;
    return {};
  }
  if (!initialized_ && method != "initialize") {
    return request ? std::vector<json>{ErrorResponse(id, kServerNotInitialized, "initialize comes first")}
                   : std::vector<json>{};
  }
  if (shutdown_ && request) return {ErrorResponse(id, kInvalidRequest, "the server is shut down")};
  try {
    if (method == "initialize") {
      if (initialized_) return answer(ErrorResponse(id, kInvalidRequest, "initialize came already"));
      return answer(Response(id, Initialize()));
    }
    if (method == "shutdown") {
      shutdown_ = true;
      return answer(Response(id, nullptr));
    }
    if (method == "textDocument/didOpen") {
      const json& document = params.at("textDocument");
      documents_[document.at("uri").get<std::string>()] = document.at("text").get<std::string>();
      return {};
    }
    if (method == "textDocument/didChange") {
      std::string& text = documents_.at(params.at("textDocument").at("uri").get<std::string>());
      for (const json& change : params.at("contentChanges")) {
        if (!change.contains("range")) {
          text = change.at("text").get<std::string>();
          continue;
        }
        // A client may send a part even where the whole was asked for.
        const std::vector<std::string_view> lines = SourceLines(text);
        const json& range = change["range"];
        const size_t from = OffsetOf(lines, range.at("start").at("line").get<size_t>(),
                                     range.at("start").at("character").get<size_t>());
        const size_t to = std::max(from, OffsetOf(lines, range.at("end").at("line").get<size_t>(),
                                                  range.at("end").at("character").get<size_t>()));
        text.replace(from, to - from, change.at("text").get<std::string>());
      }
      return {};
    }
    if (method == "textDocument/didClose") {
      documents_.erase(params.at("textDocument").at("uri").get<std::string>());
      return {};
    }
    if (method == "textDocument/formatting" || method == "textDocument/rangeFormatting") {
      if (!request) return {};
      std::string refusal;
      const std::optional<json> edits = Format(params, method == "textDocument/rangeFormatting", refusal);
      if (edits) return answer(Response(id, *edits));
      Notify("window/showMessage", {{"type", kMessageTypeError}, {"message", "kolvexfmt: " + refusal}});
      return answer(ErrorResponse(id, kRequestFailed, refusal));
    }
  } catch (const json::exception& error) {
    return request ? answer(ErrorResponse(id, kInvalidParams, error.what())) : std::vector<json>{};
  } catch (const std::out_of_range&) {  // documents_.at
    return request ? answer(ErrorResponse(id, kInvalidParams, "the document is not open")) : std::vector<json>{};
  }
  // Requests nobody here knows are refused; notifications ($/cancelRequest, initialized,
  // didSave, ...) need no answer.
  return request ? answer(ErrorResponse(id, kMethodNotFound, "unknown method " + method)) : std::vector<json>{};
}

std::vector<json> LanguageServer::HandleUnreadable(const std::string& problem) {
  return {ErrorResponse(nullptr, kParseError, problem)};
}

int RunLanguageServer(const FmtOptions& commandLine, int in, int out) {
  std::signal(SIGPIPE, SIG_IGN);  // a client gone is a failed write, not a killed server
  MessageReader reader(in);
  LanguageServer server(commandLine);
  for (;;) {
    std::string body;
    std::string problem;
    const MessageReader::Result result = reader.Next(body, problem);
    if (result == MessageReader::Result::End) return 1;  // the client went without exit
    if (result == MessageReader::Result::Broken) {
      const std::string line = "kolvexfmt --lsp: " + problem + "\n";
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
      return 1;
    }
    const json message = json::parse(body, nullptr, false);
    const std::vector<json> answers =
        message.is_discarded() ? server.HandleUnreadable("the message is not JSON") : server.Handle(message);
    for (const json& answer : answers) {
      const std::string frame = FramedMessage(answer.dump(-1, ' ', false, json::error_handler_t::replace));
      for (size_t done = 0; done < frame.size();) {
        const ssize_t n = ::write(out, frame.data() + done, frame.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        done += static_cast<size_t>(n);
      }
    }
    if (server.Exited()) return server.ExitCode();
  }
}

}  // namespace kolvex
