/*
 * Runs the workbench's HTTP server: each request passes the check installed by Secure, then
 * reaches a handler registered by Route, which calls the workbench under one lock and turns
 * failures into JSON errors. A browser opens the printed address, is redirected with the token in
 * a cookie, and receives a page that holds the token for its changes. A second thread looks for
 * changes on disk under the same lock. Run blocks until Stop, which may come from another thread,
 * even before Run has begun to listen.
 */
#include "serve/Server.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <rvResource/rvResource.h>

#include "Errors.h"
#include "Output.h"
#include "Retry.h"
#include "serve/Security.h"
#include "serve/WebAssets.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

// Inline scripts and styles are refused under this policy, so the pages must load theirs as
// separate files from this server. Only images may also come from blob: addresses.
constexpr const char* kPolicy =
    "default-src 'self'; img-src 'self' blob:; media-src 'self'; object-src 'none'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'self'";
constexpr const char* kJson = "application/json; charset=utf-8";

// The default error handler would throw on invalid UTF-8, and one bad text would make a whole
// listing fail.
std::string Dumped(const Json& value) {
  // A text read from a catalogue that is no valid UTF-8 shows as U+FFFD.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Gives every failure the same JSON form. The code is the library's, or 0 where the failure has
// none.
void SendError(httplib::Response& res, int status, const std::string& message,
               int32_t code) {
  res.status = status;
  res.set_content(Dumped({{"error", message}, {"code", code}}), kJson);
}

// Something that does not exist gives 404. A file that could not be opened gives 409, the status
// Answer also uses for a lost race. Any other code counts as a bad request.
int StatusOf(int32_t code) {
  switch (code) {
    case RES_E_RESOURCE_NOT_EXIST:
    case RES_E_NOT_FOUND:
    case RES_E_LANGUAGE_NOT_EXIST:
    case RES_E_FILE_NOT_EXIST:
      return 404;
    case RES_E_OPEN_FILE:
      return 409;
    default:
      return 400;
  }
}

// Runs answer and sends what it returns, or its failure with its status.
void Answer(httplib::Response& res, const std::function<void()>& answer) {
  // The catch clauses are tried from the top, so std::exception must stay last: placed above
  // Json::exception, it would turn the 400 for malformed JSON into a 500.
  try {
    answer();
  } catch (const LostRace& race) {
    SendError(res, 409, race.what(), RES_E_OPEN_FILE);
  } catch (const CommandError& error) {
    SendError(res, StatusOf(error.Code()), error.what(), error.Code());
  } catch (const UsageError& error) {
    SendError(res, 400, error.what(), 0);
  } catch (const Json::exception& error) {
    SendError(res, 400, std::string("the request's JSON: ") + error.what(), 0);
  } catch (const NrvCore::CrvArchiveException& error) {
    SendError(res, 500, DescribeArchiveFailure(error), 0);
  } catch (const std::exception& error) {
    SendError(res, 500, error.what(), 0);
  }
}

// RFC 5987's form of a file name for Content-Disposition.
std::string PercentEncoded(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would give a negative index after the shift. Each
  // byte is encoded by itself, so "é" in UTF-8 becomes "%C3%A9" and a space "%20". Quotes and line
  // breaks are encoded too and cannot end the header's value.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

void SendContent(httplib::Response& res, const Content& content) {
  res.set_content(content.bytes, content.type);
  if (content.attachment) {
    res.set_header("Content-Disposition",
                   "attachment; filename*=UTF-8''" + PercentEncoded(content.fileName));
  }
}

// Call this only inside Answer: a parse failure and the UsageError for an array or a bare value
// both leave as exceptions, which become 400 there.
Json BodyJson(const httplib::Request& req) {
  Json body = Json::parse(req.body);
  if (!body.is_object()) throw UsageError("the request's body must be a JSON object");
  return body;
}

// Compares suffixes in exact case and returns null for an unknown one, which SendPage turns into a
// download. ".mjs" needs its own test, since "x.mjs" does not end in ".js".
const char* PageType(std::string_view path) {
  auto ends = [path](std::string_view suffix) {
    return path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".json")) return "application/json; charset=utf-8";
  return nullptr;
}

// Sends the asset's bytes unchanged; the token is written in by SendIndex alone.
void SendPage(httplib::Response& res, const std::string& path) {
  const WebAsset* asset = FindWebAsset(path);
  if (asset == nullptr) {
    SendError(res, 404, "no such page", 0);
    return;
  }
  const char* type = PageType(path);
  res.set_content(reinterpret_cast<const char*>(asset->data), asset->size,
                  type != nullptr ? type : "application/octet-stream");
  if (type == nullptr) res.set_header("Content-Disposition", "attachment");
}

// The workbench's page, with the session's token written in.
void SendIndex(httplib::Response& res, const std::string& token) {
  const WebAsset* asset = FindWebAsset("index.html");
  if (asset == nullptr) {
    SendError(res, 404, "no such page", 0);
    return;
  }
  res.set_content(
      WithToken(std::string(reinterpret_cast<const char*>(asset->data), asset->size),
                token),
      "text/html; charset=utf-8");
}

}  // namespace

// What the request threads, the poll thread and the callers of Run and Stop share. The handlers
// and the poll thread keep a pointer to it, so it must outlive them all.
struct Server::State {
  explicit State(const ServerConfig& config) : config(config), bench(config.folder) {}

  void Route();
  void Secure();
  // A handler whose answer is JSON, run under the lock.
  httplib::Server::Handler Locked(std::function<Json(const httplib::Request&)> handle);
  httplib::Server::Handler LockedContent(
      std::function<Content(const httplib::Request&)> handle);
  void Poll();

  ServerConfig config;
  std::mutex lock;  // around every use of bench
  Workbench bench;
  httplib::Server http;
  // The port and the token are set before Run and stay unchanged afterwards, so request threads
  // read them without the lock.
  int port = 0;
  std::string token = NewToken();

  std::thread poller;
  std::mutex pollLock;
  std::condition_variable pollWake;
  // Guarded by pollLock, as the condition variable's predicate reads it.
  bool stopping = false;
  // Run and Stop meet through these: a Stop before the server listens
  // must still end it.
  std::atomic<bool> inRun{false};
  std::atomic<bool> stopAsked{false};
};

httplib::Server::Handler Server::State::Locked(
    std::function<Json(const httplib::Request&)> handle) {
  return [this, handle = std::move(handle)](const httplib::Request& req,
                                            httplib::Response& res) {
    // The guard is inside the function given to Answer, so an exception releases the lock before
    // the error is written. The JSON is also built under the lock.
    Answer(res, [&] {
      const std::lock_guard<std::mutex> guard(lock);
      res.set_content(Dumped(handle(req)), kJson);
    });
  };
}

httplib::Server::Handler Server::State::LockedContent(
    std::function<Content(const httplib::Request&)> handle) {
  return [this, handle = std::move(handle)](const httplib::Request& req,
                                            httplib::Response& res) {
    Answer(res, [&] {
      Content content;
      {
        // Only fetching the content needs the lock. It is handed to the response after the
        // release, so a large file does not hold up other requests for that long.
        const std::lock_guard<std::mutex> guard(lock);
        content = handle(req);
      }
      SendContent(res, content);
    });
  };
}

void Server::State::Secure() {
  // "no-store" keeps the index page, which holds the token, out of the browser's cache; "nosniff"
  // makes the browser keep to the declared types.
  http.set_default_headers({{"Content-Security-Policy", kPolicy},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Referrer-Policy", "no-referrer"},
                            {"Cache-Control", "no-store"}});
  http.set_payload_max_length(config.uploadLimit);
  // Runs before a route is chosen. Handled sends the response as it stands, while Unhandled passes
  // the request on to its route.
  http.set_pre_routing_handler([this](const httplib::Request& req,
                                      httplib::Response& res) {
    RequestFacts facts;
    // A missing header or parameter gives an empty string, which cannot equal the token.
    facts.host = req.get_header_value("Host");
    facts.method = req.method;
    facts.urlToken = req.get_param_value("token");
    facts.cookieToken = CookieValue(req.get_header_value("Cookie"), kCookieName);
    facts.changeToken = req.get_header_value(kChangeHeader);
    switch (Judge(facts, token, port)) {
      case Verdict::kAllowed:
        break;
      case Verdict::kForeignHost:
        SendError(res, 403, "forbidden host", 0);
        return httplib::Server::HandlerResponse::Handled;
      case Verdict::kNoToken:
        SendError(res, 403, "the workbench's token is missing or wrong", 0);
        return httplib::Server::HandlerResponse::Handled;
      case Verdict::kNoChangeToken:
        SendError(res, 403, std::string("a change needs the header ") + kChangeHeader, 0);
        return httplib::Server::HandlerResponse::Handled;
    }
    // The address printed at start: the token moves into a cookie, out of the
    // address bar and the history.
    if (req.method == "GET" && req.path == "/" && !facts.urlToken.empty()) {
      // The 303 makes the browser ask for "/" again without the query, and the cookie then carries
      // the token. The empty urlToken of that second request prevents a redirect loop.
      // SameSite=Strict keeps the browser from sending the cookie with requests that another site
      // starts.
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + token +
                                       "; HttpOnly; SameSite=Strict; Path=/");
      res.set_redirect("/", 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Errors from SendError already have a body and are kept. This fills in only those the HTTP
    // layer raises itself, such as 413 for a body over the upload limit.
    if (res.body.empty()) {
      SendError(res, res.status,
                res.status == 413 ? "the upload is too large" : "not found", 0);
    }
  });
}

// A route that changes the project must use PUT, POST or DELETE: IsChange goes by the method
// alone, so under GET the check of the change header would be skipped.
void Server::State::Route() {
  http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    SendIndex(res, token);
  });
  http.Get("/app/(.+)", [](const httplib::Request& req, httplib::Response& res) {
    SendPage(res, req.matches[1]);
  });
  http.Get("/api/version", Locked([this](const httplib::Request&) {
             return Json{{"version", bench.Version()}};
           }));
  http.Get("/api/overview",
           Locked([this](const httplib::Request&) { return bench.Overview(); }));

  http.Get("/api/texts", Locked([this](const httplib::Request& req) {
             return bench.Texts(req.params);
           }));
  http.Put("/api/texts/translation", Locked([this](const httplib::Request& req) {
             return bench.SetTranslation(BodyJson(req));
           }));
  http.Post("/api/texts", Locked([this](const httplib::Request& req) {
              return bench.AddText(BodyJson(req));
            }));
  http.Delete("/api/texts", Locked([this](const httplib::Request& req) {
                return bench.RemoveText(req.params);
              }));

  // Registers the same six routes for images and for files, for example "/api/images/rename" and
  // "/api/files/rename". Each handler copies kind, because it runs long after the loop variable is
  // gone.
  for (const auto& [prefix, kind] :
       {std::pair{std::string("/api/images"), Workbench::Stored::kImage},
        std::pair{std::string("/api/files"), Workbench::Stored::kFile}}) {
    http.Get(prefix, Locked([this, kind = kind](const httplib::Request& req) {
               return bench.List(kind, req.params);
             }));
    http.Get(prefix + "/content",
             LockedContent([this, kind = kind](const httplib::Request& req) {
               return bench.StoredContent(kind, req.params);
             }));
    // The request's body is the uploaded file itself, so everything else about the import comes in
    // the parameters.
    http.Post(prefix, Locked([this, kind = kind](const httplib::Request& req) {
                return bench.Import(kind, req.params, req.body);
              }));
    http.Post(prefix + "/rename",
              Locked([this, kind = kind](const httplib::Request& req) {
                return bench.Rename(kind, BodyJson(req));
              }));
    http.Get(prefix + "/removal",
             Locked([this, kind = kind](const httplib::Request& req) {
               return bench.Removal(kind, req.params);
             }));
    http.Delete(prefix, Locked([this, kind = kind](const httplib::Request& req) {
                  return bench.Remove(kind, req.params);
                }));
  }

  http.Get("/api/genius",
           Locked([this](const httplib::Request&) { return bench.GeniusGroups(); }));
  http.Get("/api/genius/images", Locked([this](const httplib::Request& req) {
             return bench.GeniusImages(req.params);
           }));
  http.Get("/api/genius/content", LockedContent([this](const httplib::Request& req) {
             return bench.GeniusContent(req.params);
           }));

  http.Get("/api/check",
           Locked([this](const httplib::Request&) { return bench.Check(); }));
  http.Get("/api/lookup", Locked([this](const httplib::Request& req) {
             return bench.LookupAll(req.params);
           }));
}

void Server::State::Poll() {
  std::unique_lock<std::mutex> wait(pollLock);
  // The wait returns false when the interval has passed, which leads to a look at the disk, and
  // true once stopping is set, which ends the loop. Checking the predicate also keeps an
  // accidental wake from counting as either.
  while (!pollWake.wait_for(wait, config.poll, [this] { return stopping; })) {
    // Taken while pollLock is held, so code that holds lock must not take pollLock, or the two
    // threads could block each other. Stop may have to wait here for a look in progress.
    const std::lock_guard<std::mutex> guard(lock);
    try {
      bench.PollDisk();
    } catch (const std::exception&) {
      // A project that cannot be opened right now (a rival's save in the
      // middle) is opened on the next look, or by the next request's error.
    }
  }
}

// Secure and Route come before the port is known; that works because their handlers read it
// through the state when a request arrives, and none is served before Run.
Server::Server(const ServerConfig& config) : m_state(std::make_unique<State>(config)) {
  State& state = *m_state;
  state.Secure();
  state.Route();
  // Both branches end in the bound port or a negative value: a fixed port 8080 gives 8080 when the
  // bind succeeds and -1 when it fails.
  state.port =
      config.port == 0
          ? state.http.bind_to_any_port("127.0.0.1")
          : (state.http.bind_to_port("127.0.0.1", config.port) ? config.port : -1);
  if (state.port <= 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(config.port));
  }
}

// The poll thread uses the state and must be joined before the state is destroyed; destroying a
// joinable std::thread would also end the program. A thread that is in Run is the caller's to join
// first.
Server::~Server() {
  Stop();
  if (m_state->poller.joinable()) m_state->poller.join();
}

int Server::Port() const { return m_state->port; }

const std::string& Server::Token() const { return m_state->token; }

// Contains the token, so whoever has this address can open the workbench while the server runs.
std::string Server::Address() const {
  return "http://127.0.0.1:" + std::to_string(m_state->port) +
         "/?token=" + m_state->token;
}

bool Server::Run() {
  State& state = *m_state;
  // Run sets inRun and then reads stopAsked; Stop sets stopAsked and then reads inRun. In this
  // order at least one of them sees the other, so a Stop at this moment is not lost. Swapping
  // either pair would break that.
  state.inRun = true;
  // stopAsked is not reset, so after Stop a further Run returns true at once without serving.
  if (state.stopAsked) {
    state.inRun = false;
    return true;
  }
  // An interval of zero starts no thread. The joinable test keeps a repeated Run from assigning
  // over a running thread, which would end the program.
  if (state.config.poll.count() > 0 && !state.poller.joinable()) {
    state.poller = std::thread([&state] { state.Poll(); });
  }
  const bool listened = state.http.listen_after_bind();
  // Cleared also when listening failed, as Stop would otherwise wait without end for a server that
  // never runs.
  state.inRun = false;
  return listened;
}

void Server::Stop() {
  State& state = *m_state;
  {
    // Without the lock, the flag and the notification could fall between the poll thread's test
    // and its sleep, and it would notice only after a full interval.
    const std::lock_guard<std::mutex> guard(state.pollLock);
    state.stopping = true;
  }
  state.pollWake.notify_all();
  state.stopAsked = true;
  // httplib's stop does nothing before the server listens: wait for that
  // while Run is on its way.
  while (state.inRun && !state.http.is_running()) std::this_thread::yield();
  // Repeating Stop is expected: the destructor calls it again after an earlier Stop, when inRun is
  // already false and nothing is left to wait for.
  state.http.stop();
}

}  // namespace rvres::serve
