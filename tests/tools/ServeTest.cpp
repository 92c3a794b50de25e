// rvres serve: the workbench's server started in this process on a free
// port of 127.0.0.1, asked through httplib's client. The projects are made
// and checked with the built rvres, as a person at the command line would.
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "RvresRunner.h"
#include "serve/Security.h"
#include "serve/Server.h"

namespace rvtest {
namespace {

using nlohmann::json;

// The header is compared as a whole, so a change to the server's policy, even in the order of its
// parts, has to be made here as well.
constexpr const char* kPolicy =
    "default-src 'self'; img-src 'self' blob:; media-src 'self'; object-src 'none'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

// What came back for one request. A status of 0 means that no response arrived at all.
struct Reply {
  int status = 0;
  std::string body;
  httplib::Headers headers;

  std::string Header(const std::string& name) const {
    auto found = headers.find(name);
    // A missing header reads as an empty string, so comparing with the expected value fails
    // without a separate check.
    return found == headers.end() ? std::string() : found->second;
  }
  // Throws on a body that is not JSON, which fails the test that asked.
  json Json() const { return json::parse(body); }
};

// token with its first digit changed.
std::string Altered(std::string token) {
  // The result keeps its length and stays hex, so only the comparison of the value can refuse it:
  // 7f becomes 0f, and 0f becomes 1f. The token must not be empty.
  token[0] = token[0] == '0' ? '1' : '0';
  return token;
}

// Runs the server on a thread of the test process. A test first makes its project, then calls
// StartServer; Token, Host and the request methods use m_server and so work only between
// StartServer and StopServer.
class ServeTest : public RvresTest {
 protected:
  // Also runs when an assertion has left the test early. Without it the thread would be destroyed
  // while still joinable, which ends the whole process.
  void TearDown() override { StopServer(); }

  // The default upload limit is 64 shifted by 20 bits, that is 67108864 bytes or 64 MiB; tests of
  // the limit pass 1024.
  void StartServer(std::chrono::milliseconds poll = std::chrono::milliseconds(0),
                   size_t uploadLimit = size_t{64} << 20) {
    rvres::serve::ServerConfig config;
    config.folder = P();
    config.poll = poll;
    config.uploadLimit = uploadLimit;
    m_server = std::make_unique<rvres::serve::Server>(config);
    // Run holds its thread until the server is stopped. Tests ask for the port and the token as
    // soon as this method returns, perhaps before the thread has got going.
    m_serving = std::thread([this] { m_server->Run(); });
  }

  void StopServer() {
    // Makes a second call harmless: a test may stop the server itself, and TearDown then finds
    // nothing to do.
    if (!m_server) return;
    // The order matters: Stop lets Run return, join waits for that, and only then is the server
    // destroyed. Resetting it earlier would take the object away from under its own thread.
    m_server->Stop();
    m_serving.join();
    m_server.reset();
  }

  std::string Token() const { return m_server->Token(); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_server->Port()); }

  // A request with exactly the headers given (httplib adds Host only when
  // it is not among them).
  Reply Send(const std::string& method, const std::string& path, httplib::Headers headers,
             const std::string& body = "", const std::string& type = "application/json") {
    // Each request has its own client, so nothing carries over from one to the next, and a cookie
    // is sent only when the caller puts it among the headers.
    httplib::Client client("127.0.0.1", m_server->Port());
    // A server that does not answer fails the test after 20 seconds instead of hanging it.
    client.set_read_timeout(std::chrono::seconds(20));
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = std::move(headers);
    // A GET without a body gets no Content-Type; the other methods get one even when their body is
    // empty, as with DELETE.
    if (!body.empty() || method != "GET") {
      request.body = body;
      request.set_header("Content-Type", type);
    }
    httplib::Result result = client.send(request);
    // The connection failed or timed out: the empty Reply has status 0, which matches no status a
    // test expects.
    if (!result) return {};
    return {result->status, result->body, result->headers};
  }

  // The page's own request: the cookie, and on a change the header.
  Reply Page(const std::string& method, const std::string& path,
             const std::string& body = "", const std::string& type = "application/json") {
    httplib::Headers headers = {{"Cookie", "rvtoken=" + Token()}};
    // The token goes into the header only for methods that change something, so reads through Page
    // also show that the cookie is enough for them.
    if (method != "GET") headers.emplace("X-Rv-Token", Token());
    return Send(method, path, headers, body, type);
  }

  // A request of the page that must succeed; its answer parsed.
  json Api(const std::string& method, const std::string& path,
           const std::string& body = "", const std::string& type = "application/json") {
    const Reply reply = Page(method, path, body, type);
    EXPECT_EQ(reply.status, 200) << method << ' ' << path << ": " << reply.body;
    // After a failure the caller gets a null value; the body of an error is shown in the message
    // and not parsed as an answer.
    return reply.status == 200 ? reply.Json() : json();
  }

  std::unique_ptr<rvres::serve::Server> m_server;
  std::thread m_serving;
};

// 64 hex digits stand for 32 bytes, or 256 bits. Two tokens made in a row must differ.
TEST(ServeSecurity, TokensAreFreshHexFromTheSystem) {
  const std::string first = rvres::serve::NewToken();
  const std::string second = rvres::serve::NewToken();
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

// The pairs differ in the last character, in the first, and in length, where one is the beginning
// of the other; an empty secret matches nothing longer than itself.
TEST(ServeSecurity, SecretsCompareWhole) {
  EXPECT_TRUE(rvres::serve::SameSecret("abcd", "abcd"));
  EXPECT_FALSE(rvres::serve::SameSecret("abcd", "abce"));
  EXPECT_FALSE(rvres::serve::SameSecret("abcd", "xbcd"));
  EXPECT_FALSE(rvres::serve::SameSecret("abcd", "abc"));
  EXPECT_FALSE(rvres::serve::SameSecret("", "abcd"));
}

TEST(ServeSecurity, ThePageGetsTheTokenWrittenIn) {
  // The marker stands here twice, in an attribute and in the text, and both must be replaced.
  EXPECT_EQ(rvres::serve::WithToken(R"(<meta content="@RV_TOKEN@">@RV_TOKEN@)", "ab"),
            R"(<meta content="ab">ab)");
  EXPECT_EQ(rvres::serve::WithToken("no marker", "ab"), "no marker");
}

TEST_F(ServeTest, EveryRequestNeedsTheLoopbackHostAndTheToken) {
  MakeProject();
  StartServer();
  const std::string cookie = "rvtoken=" + Token();
  // The right address with the wrong port: the port of the Host header has to match too.
  const std::string otherPort = "127.0.0.1:" + std::to_string(m_server->Port() + 1);
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string path;
    int status;
  };
  // Refusals and accepted requests share one table. The host cases carry the right cookie, so
  // their 403 can only come from the host. The wrong token has the full length of 64, and the
  // short one lacks its first digit.
  const std::vector<Case> cases = {
      {"no token", {{"Host", Host()}}, "/api/overview", 403},
      {"a wrong token",
       {{"Host", Host()}, {"Cookie", "rvtoken=" + std::string(64, '0')}},
       "/api/overview",
       403},
      {"a token cut short",
       {{"Host", Host()}},
       "/api/overview?token=" + Token().substr(1),
       403},
      {"a rebound name",
       {{"Host", "evil.example:" + std::to_string(m_server->Port())}, {"Cookie", cookie}},
       "/api/overview",
       403},
      {"another port", {{"Host", otherPort}, {"Cookie", cookie}}, "/api/overview", 403},
      {"no port", {{"Host", "localhost"}, {"Cookie", cookie}}, "/api/overview", 403},
      {"the cookie", {{"Host", Host()}, {"Cookie", cookie}}, "/api/overview", 200},
      {"localhost",
       {{"Host", "localhost:" + std::to_string(m_server->Port())}, {"Cookie", cookie}},
       "/api/overview",
       200},
      {"the token in the URL", {{"Host", Host()}}, "/api/overview?token=" + Token(), 200},
  };
  for (const Case& each : cases) {
    const Reply reply = Send("GET", each.path, each.headers);
    EXPECT_EQ(reply.status, each.status) << each.what << ": " << reply.body;
    if (each.status == 403) {
      // A refusal must not carry the overview along in its body; "texts" is looked for as a key of
      // that answer.
      EXPECT_EQ(reply.body.find("\"texts\""), std::string::npos) << each.what;
    }
  }
  // The cookie is right, so the message shows that the host was the reason.
  EXPECT_EQ(Send("GET", "/api/overview", {{"Host", "evil.example"}, {"Cookie", cookie}})
                .Json()["error"],
            "forbidden host");
}

TEST_F(ServeTest, TheFirstRequestSetsTheCookie) {
  MakeProject();
  StartServer();
  // The start address carries the token once. The server moves it into the cookie and redirects to
  // the bare page, so the token does not stay in the address bar.
  const Reply reply = Send("GET", "/?token=" + Token(), {{"Host", Host()}});
  EXPECT_EQ(reply.status, 303);
  EXPECT_EQ(reply.Header("Location"), "/");
  // HttpOnly hides the cookie from scripts, and SameSite=Strict keeps the browser from sending it
  // with requests that start on other sites.
  EXPECT_EQ(reply.Header("Set-Cookie"),
            "rvtoken=" + Token() + "; HttpOnly; SameSite=Strict; Path=/");
}

TEST_F(ServeTest, AChangeNeedsTheTokenInItsHeader) {
  MakeProject();
  Ok({"text", "add", P(), "Pump"});
  StartServer();
  const auto before = Snapshot(P());
  const std::string body = R"({"text":"Pump","lang":2,"translation":"Pumpe"})";
  const std::string cookie = "rvtoken=" + Token();
  // The cookie alone goes with any request the browser sends, a foreign
  // page's form too.
  EXPECT_EQ(
      Send("PUT", "/api/texts/translation", {{"Host", Host()}, {"Cookie", cookie}}, body)
          .status,
      403);
  // A header that is present but wrong must fail even beside the right cookie, so the value is
  // compared and not just looked for.
  EXPECT_EQ(
      Send("PUT", "/api/texts/translation",
           {{"Host", Host()}, {"Cookie", cookie}, {"X-Rv-Token", Altered(Token())}}, body)
          .status,
      403);
  EXPECT_EQ(Send("POST", "/api/texts", {{"Host", Host()}, {"Cookie", cookie}},
                 R"({"text":"New"})")
                .status,
            403);
  // The three refused requests must not have written anything.
  EXPECT_EQ(Snapshot(P()), before);
  // The same request as the first, with only the header added. That it passes shows that the
  // header was what the refusals turned on.
  EXPECT_EQ(Send("PUT", "/api/texts/translation",
                 {{"Host", Host()}, {"Cookie", cookie}, {"X-Rv-Token", Token()}}, body)
                .status,
            200);
  // Read back by the command-line program, so the change is proved on disk and not just in the
  // server's memory.
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Pump"})["translation"], "Pumpe");
}

TEST_F(ServeTest, EveryResponseCarriesThePolicyAndNosniff) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  // The limit of 1024 is there for the last request below, whose 4096 bytes must be refused.
  StartServer(std::chrono::milliseconds(0), 1024);
  // Covers answers of different origin: data, a stored picture, two unknown paths, a refusal
  // without token, the redirect and an upload that is too large. Headers set only in the normal
  // handlers would be missing from some of them.
  const std::vector<Reply> replies = {
      Page("GET", "/api/overview"),
      Page("GET", "/api/images/content?name=logo"),
      Page("GET", "/api/nothing"),
      Page("GET", "/app/nothing.js"),
      Send("GET", "/api/overview", {{"Host", Host()}}),
      Send("GET", "/?token=" + Token(), {{"Host", Host()}}),
      Page("POST", "/api/images?name=big&filename=big.png", std::string(4096, 'x'),
           "application/octet-stream"),
  };
  for (const Reply& reply : replies) {
    // Rules out a request that got no answer, whose headers would be empty for that reason.
    EXPECT_NE(reply.status, 0);
    EXPECT_EQ(reply.Header("Content-Security-Policy"), kPolicy) << reply.status;
    EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff") << reply.status;
    EXPECT_EQ(reply.Header("Referrer-Policy"), "no-referrer") << reply.status;
  }
  EXPECT_EQ(replies[0].Header("Cache-Control"), "no-store");
}

TEST_F(ServeTest, AnUploadOverTheLimitIsRefusedAndChangesNothing) {
  MakeProject();
  StartServer(std::chrono::milliseconds(0), 1024);
  const auto before = Snapshot(P());
  // One byte over the limit of 1024. The upload further down has exactly 1024 and must pass, so
  // the limit itself is still allowed.
  const Reply big = Page("POST", "/api/images?name=big&filename=big.png",
                         std::string(1025, 'x'), "application/octet-stream");
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(Snapshot(P()), before);
  Api("POST", "/api/images?name=small&filename=small.png", std::string(1024, 'x'),
      "application/octet-stream");
}

TEST_F(ServeTest, NoUrlNamesAFileOnDisk) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png", "the logo")});
  // The content holds the word "outside", which the loops below look for in each answer: finding
  // it would mean that this file was read.
  const std::string secret = m_temp.Join("secret.png");
  WriteText(secret, "outside the project");
  StartServer();
  const auto before = Snapshot(P());
  // Tries dots in plain and encoded form, doubled slashes, direct paths to project files, and
  // paths in the place of a resource name, a language and a group.
  for (const std::string& path : std::vector<std::string>{
           "/app/../CMakeLists.txt", "/app/%2e%2e/%2e%2e/etc/passwd", "/app//etc/passwd",
           "/../Resources/Images.rvp", "/Resources/Images/logo.png",
           "/api/images/content?name=../Images.rvp", "/api/images/content?name=" + secret,
           "/api/images/content?name=logo&lang=../../Resources",
           "/api/files/content?name=/etc/passwd",
           "/api/genius/content?group=..&name=logo&lang=2"}) {
    const Reply reply = Page("GET", path);
    // Either status will do: some of these are malformed values, others are names that match
    // nothing.
    EXPECT_TRUE(reply.status == 404 || reply.status == 400)
        << path << ": " << reply.status;
    EXPECT_EQ(reply.body.find("outside"), std::string::npos) << path;
  }
  // A stored name that leaves its folder, whatever the upload says.
  for (const std::string name : {"../x.png", "/tmp/x.png", "a/b.png"}) {
    // The upload is refused and its name is not shortened to the last part, so x.png must not
    // appear under any folder either, as the snapshot below confirms.
    EXPECT_EQ(Page("POST", "/api/images?name=x&filename=" + name, "bytes",
                   "application/octet-stream")
                  .status,
              400)
        << name;
  }
  EXPECT_EQ(Snapshot(P()), before);

  // A stored file that is a link out of the project is not read.
  std::filesystem::remove(InP("Resources/Images/logo.png"));
  std::filesystem::create_symlink(secret, InP("Resources/Images/logo.png"));
  const Reply linked = Page("GET", "/api/images/content?name=logo");
  EXPECT_EQ(linked.status, 404);
  EXPECT_EQ(linked.body.find("outside"), std::string::npos);
}

TEST_F(ServeTest, FormatsABrowserShouldNotRunAreAttachments) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  // Script text under a neutral and under an HTML extension: both must arrive as a plain byte
  // stream to save, so that the browser does not run them as a page of this server.
  Ok({"file", "import", P(), "Data", Source("data.bin", "<script>x</script>")});
  Ok({"file", "import", P(), "Page", Source("page.html", "<script>x</script>")});
  Ok({"file", "import", P(), "Manual", Source("manual.txt")});
  StartServer();
  struct Case {
    std::string path;
    std::string type;
    bool attachment;
  };
  // An image is shown in the page unless download=1 asks for a file. The text file keeps its own
  // type but is still an attachment.
  for (const Case& each : std::vector<Case>{
           {"/api/images/content?name=logo", "image/png", false},
           {"/api/images/content?name=logo&download=1", "image/png", true},
           {"/api/files/content?name=Data", "application/octet-stream", true},
           {"/api/files/content?name=Page", "application/octet-stream", true},
           {"/api/files/content?name=Manual", "text/plain; charset=utf-8", true},
       }) {
    const Reply reply = Page("GET", each.path);
    EXPECT_EQ(reply.status, 200) << each.path;
    EXPECT_EQ(reply.Header("Content-Type"), each.type) << each.path;
    // rfind with position 0 tests only the beginning of the string, so "attachment" followed by a
    // file name counts, while another value or a missing header does not.
    EXPECT_EQ(reply.Header("Content-Disposition").rfind("attachment", 0) == 0,
              each.attachment)
        << each.path;
  }
}

TEST_F(ServeTest, ThePagesAreTheFilesUnderWebAsBuilt) {
  MakeProject();
  StartServer();
  // Every file of the page's folder, as it was when this test was built.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(RVRES_SERVE_WEB, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative =
        std::filesystem::relative(entry.path(), RVRES_SERVE_WEB).generic_string();
    // Hidden entries at the top of the folder are left out of the comparison.
    if (relative.front() == '.') continue;
    const Bytes bytes = ReadBytes(entry.path().string());
    const Reply reply = Page("GET", "/app/" + relative);
    EXPECT_EQ(reply.status, 200) << relative;
    EXPECT_EQ(reply.body, std::string(bytes.begin(), bytes.end())) << relative;
    if (relative == "index.html") {
      // Under /app/ the index is served with its marker still in place; only the address / fills
      // in the token. The two answers therefore differ by just that replacement.
      EXPECT_EQ(Page("GET", "/").body, rvres::serve::WithToken(reply.body, Token()));
      EXPECT_EQ(reply.Header("Content-Type"), "text/html; charset=utf-8");
    }
  }
}

TEST_F(ServeTest, TheTextsArePagedAndFilteredByTheServer) {
  MakeProject();
  std::vector<std::string> add = {"text", "add", P()};
  // Counting from 1000 gives all 250 names four digits, 1000 to 1249, so that their order as text
  // is their order as numbers. One command adds them together, which saves 249 runs.
  for (int i = 0; i < 250; ++i) add.push_back("Text " + std::to_string(1000 + i));
  Ok(add);
  // Each tenth text gets a French translation, 25 in all, which leaves 225 untranslated.
  for (int i = 0; i < 250; i += 10) {
    Ok({"translate", "set", P(), "3", "Text " + std::to_string(1000 + i),
        "Texte " + std::to_string(i)});
  }
  Ok({"translate", "set", P(), "2", "Text 1003", "Grüne Pumpe"});
  StartServer();

  const json first = Api("GET", "/api/texts?offset=0&limit=100");
  EXPECT_EQ(first["total"], 250);
  ASSERT_EQ(first["rows"].size(), 100u);
  EXPECT_EQ(first["rows"][0]["text"], "Text 1000");
  EXPECT_EQ(first["rows"][0]["translations"]["3"], "Texte 0");
  // A text without translation has its language listed with null, so the page can tell it from a
  // language the project lacks.
  EXPECT_TRUE(first["rows"][0]["translations"]["2"].is_null());
  EXPECT_EQ(first["languages"].size(), 2u);
  // From 240 on only 10 texts are left, so the last page is short and not an error.
  EXPECT_EQ(Api("GET", "/api/texts?offset=240&limit=100")["rows"].size(), 10u);

  const json untranslated = Api("GET", "/api/texts?untranslated=3&offset=20&limit=5");
  EXPECT_EQ(untranslated["total"], 225);
  ASSERT_EQ(untranslated["rows"].size(), 5u);
  // The 21st text without French: texts 1000..1022 minus 1000, 1010 and 1020.
  EXPECT_EQ(untranslated["rows"][0]["text"], "Text 1023");

  // Matches Text 1240 to 1249, ten texts; the small t of the query also shows that case does not
  // matter.
  EXPECT_EQ(Api("GET", "/api/texts?q=text%20124")["total"], 10);
  // In a translation, any case.
  const json found = Api("GET", "/api/texts?q=gr%C3%BCNE");
  ASSERT_EQ(found["total"], 1);
  EXPECT_EQ(found["rows"][0]["text"], "Text 1003");
  // Both filters apply together: Text 1010 to 1019 are ten, less 1010, which has a French
  // translation.
  EXPECT_EQ(Api("GET", "/api/texts?untranslated=3&q=text%20101")["total"], 9);

  // A filter computed before a change is not kept past it.
  Api("PUT", "/api/texts/translation",
      R"({"text":"Text 1023","lang":3,"translation":"T"})");
  // One less than the 225 above, since Text 1023 has just been translated.
  EXPECT_EQ(Api("GET", "/api/texts?untranslated=3")["total"], 224);

  for (const std::string bad :
       {"/api/texts?limit=5000", "/api/texts?offset=-1", "/api/texts?untranslated=x"}) {
    // Values that are out of range or not a number are malformed requests, 400. Language 9 below
    // is well formed but not in the project, hence 404.
    EXPECT_EQ(Page("GET", bad).status, 400) << bad;
  }
  EXPECT_EQ(Page("GET", "/api/texts?untranslated=9").status, 404);
}

TEST_F(ServeTest, TextChangesAreOnDiskAtOnce) {
  MakeProject();
  Ok({"text", "add", P(), "Pump"});
  Ok({"translate", "set", P(), "3", "Pump", "Pompe"});
  StartServer();
  Api("PUT", "/api/texts/translation",
      R"({"text":"Pump","lang":2,"translation":"Pumpe"})");
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Pump"})["translation"], "Pumpe");
  // An empty translation takes the text back to untranslated.
  Api("PUT", "/api/texts/translation", R"({"text":"Pump","lang":2,"translation":""})");
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Pump"})["translated"], false);

  EXPECT_EQ(Api("POST", "/api/texts", R"({"text":"Valve","fixed":1})")["added"], true);
  // Adding Valve again is no error and adds nothing: the count stays 2, Pump and Valve.
  EXPECT_EQ(Api("POST", "/api/texts", R"({"text":"Valve"})")["count"], 2);
  EXPECT_EQ(Json({"text", "list", P()}).size(), 2u);
  // Only the French translation is left to remove, as the German one was emptied above.
  EXPECT_EQ(Api("DELETE", "/api/texts?text=Pump")["removedTranslations"], 1);
  EXPECT_EQ(Json({"translate", "list", P(), "3"}).size(), 0u);
  EXPECT_EQ(Page("DELETE", "/api/texts?text=Pump").status, 404);
  EXPECT_EQ(Page("PUT", "/api/texts/translation", "{not json").status, 400);
  EXPECT_EQ(Page("PUT", "/api/texts/translation",
                 R"({"text":"Valve","lang":9,"translation":"x"})")
                .status,
            404);
}

TEST_F(ServeTest, AChangeLostToAnotherWriterIsAConflict) {
  MakeProject();
  Ok({"text", "add", P(), "Pump", "Valve"});
  StartServer();
  // Makes the server read the dictionaries, so that its copy is out of date after the next
  // command.
  Api("GET", "/api/texts");
  // Another program saves the dictionary after the server read it.
  Ok({"translate", "set", P(), "2", "Valve", "Ventil"});
  const Reply lost = Page("PUT", "/api/texts/translation",
                          R"({"text":"Pump","lang":2,"translation":"Pumpe"})");
  // The server must notice that the file has changed since it was read, and refuse instead of
  // saving its older copy over Valve's new translation.
  EXPECT_EQ(lost.status, 409) << lost.body;
  EXPECT_NE(
      lost.Json()["error"].get<std::string>().find("Language/2/StringDictionary.rvp"),
      std::string::npos);
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Valve"})["translation"], "Ventil");
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Pump"})["translated"], false);
  // The server has read the other program's version: the same change again
  // keeps both.
  Api("PUT", "/api/texts/translation",
      R"({"text":"Pump","lang":2,"translation":"Pumpe"})");
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Valve"})["translation"], "Ventil");
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Pump"})["translation"], "Pumpe");
}

TEST_F(ServeTest, AChangeByAnotherProgramIsPickedUp) {
  MakeProject();
  Ok({"text", "add", P(), "Pump"});
  // The short poll interval lets the server notice a foreign change soon without being asked to
  // reload.
  StartServer(std::chrono::milliseconds(20));
  const uint64_t before = Api("GET", "/api/version")["version"];
  EXPECT_EQ(Api("GET", "/api/texts")["total"], 1);
  Ok({"text", "add", P(), "Valve"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for the version to move instead of sleeping for a fixed time. The deadline of 10 seconds
  // ends the loop if it does not, and the check after it then fails.
  while (Api("GET", "/api/version")["version"] == before &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(Api("GET", "/api/version")["version"], before);
  EXPECT_EQ(Api("GET", "/api/texts")["total"], 2);
}

TEST_F(ServeTest, ImagesAreImportedShownAndRemovedWithTheirTranslations) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png", "neutral")});
  StartServer();
  Api("POST", "/api/images?name=logo&lang=2&filename=logo.png", "german",
      "application/octet-stream");
  // Here "language" says that the German picture itself was found, not the neutral one standing in
  // for it.
  EXPECT_EQ(Json({"find", P(), "logo", "--kind", "image", "--lang", "2"})["source"],
            "language");
  const json gallery = Api("GET", "/api/images");
  ASSERT_EQ(gallery["rows"].size(), 1u);
  EXPECT_EQ(gallery["rows"][0]["languages"]["2"]["own"], true);
  EXPECT_EQ(gallery["rows"][0]["languages"]["3"]["own"], false);
  EXPECT_EQ(Page("GET", "/api/images/content?name=logo&lang=2").body, "german");
  const json lookup = Api("GET", "/api/lookup?kind=image&name=logo");
  ASSERT_EQ(lookup["answers"].size(), 2u);
  // One answer for each language, in the order 2, 3: German has its own picture, French falls back
  // to the neutral one.
  EXPECT_EQ(lookup["answers"][0]["from"], "own");
  EXPECT_EQ(lookup["answers"][1]["from"], "neutral");

  Api("POST", "/api/images/rename", R"({"from":"logo","to":"brand"})");
  const json removal = Api("GET", "/api/images/removal?name=brand");
  // The rename changed the name in the catalogue but not the stored files, which are still called
  // logo.png.
  EXPECT_EQ(removal["files"],
            json({"Resources/Images/logo.png", "Language/2/Images/logo.png"}));
  // The deletion has to remove exactly the files that the removal query announced, in the same
  // order.
  EXPECT_EQ(Api("DELETE", "/api/images?name=brand")["deleted"], removal["files"]);
  EXPECT_FALSE(Exists(InP("Resources/Images/logo.png")));
  EXPECT_FALSE(Exists(InP("Language/2/Images/logo.png")));
  EXPECT_EQ(Json({"image", "list", P()}).size(), 0u);
}

TEST_F(ServeTest, FilesAreListedByCategoryWithTheirKind) {
  MakeProject();
  Ok({"file", "import", P(), "Manual", Source("manual.txt")});
  StartServer();
  // No category is given, so the server derives it from the file name: .wav makes it audio.
  EXPECT_EQ(Api("POST", "/api/files?name=Alarm&filename=alarm.wav", "neutral",
                "application/octet-stream")["category"],
            "audio");
  Api("POST", "/api/files?name=Alarm&lang=3&category=audio&filename=alarm.wav", "french",
      "application/octet-stream");
  const json audio = Api("GET", "/api/files?category=audio");
  ASSERT_EQ(audio["rows"].size(), 1u);
  EXPECT_EQ(audio["rows"][0]["kind"], "audio");
  EXPECT_EQ(audio["rows"][0]["languages"]["3"]["own"], true);
  EXPECT_EQ(audio["rows"][0]["languages"]["2"]["own"], false);
  // Without a category both entries are listed, Manual and Alarm.
  EXPECT_EQ(Api("GET", "/api/files")["total"], 2);
  EXPECT_EQ(Api("GET", "/api/files?category=document")["rows"][0]["kind"], "document");
  // An unknown category is a malformed request and not an empty list.
  EXPECT_EQ(Page("GET", "/api/files?category=sound").status, 400);
  EXPECT_EQ(Page("GET", "/api/files/content?name=Alarm&lang=3").body, "french");
  EXPECT_EQ(Json({"find", P(), "Alarm", "--kind", "file", "--lang", "3"})["source"],
            "language");

  const json removal = Api("GET", "/api/files/removal?name=Alarm");
  EXPECT_EQ(removal["files"].size(), 2u);
  EXPECT_EQ(Api("DELETE", "/api/files?name=Alarm")["deleted"], removal["files"]);
  for (const auto& file : removal["files"]) {
    EXPECT_FALSE(Exists(InP(file.get<std::string>()))) << file;
  }
  EXPECT_EQ(Page("DELETE", "/api/files?name=Alarm").status, 404);
}

// A rename of an image or a file in the catalogue writes what the library's
// rename writes and nothing else: a language dictionary that holds both
// names keeps its own record under the old name, is not written, and so a
// change another program made to it meanwhile is neither a conflict nor
// lost.
TEST_F(ServeTest, ARenameLeavesADictionaryThatHoldsBothNamesAlone) {
  for (const StoredKind& kind : StoredKinds()) {
    SCOPED_TRACE(kind.command);
    // Now the catalogue holds Alarm and Bell while German holds Alarm and Siren, so renaming Alarm
    // to Siren meets a dictionary that already has both names.
    MakeGermanSiren(kind);
    StartServer();
    // The API's word is rvres's.
    const std::string api = "/api/" + kind.command + "s";
    Api("GET", api);
    // Another program adds German's Bell again after the server read it.
    Ok({kind.command, "import", P(), "Bell", Source(kind.file), "--lang", "2"});
    // Taken after the other program's save, so the comparison below shows that this newer version
    // survives.
    const Bytes german = ReadBytes(InP(kind.dictionary));

    // Api expects 200: the server's copy of the German dictionary is out of date, but as the
    // rename does not write that dictionary, there is no conflict.
    Api("POST", api + "/rename", R"({"from":"Alarm","to":"Siren"})");
    EXPECT_EQ(ReadBytes(InP(kind.dictionary)), german);
    std::vector<std::string> names;
    for (const auto& row : Json({kind.command, "list", P()}))
      names.push_back(row["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Bell", "Siren"}));
    // The server has to be gone before its project folder is deleted and made again for the next
    // kind.
    StopServer();
    std::filesystem::remove_all(P());
  }
}

TEST_F(ServeTest, GeniusGroupsShowTheirImagesPerLanguage) {
  MakeProject();
  Ok({"image", "import", P(), "valve", Source("valve.png", "german valve"), "--genius",
      "Pumps", "--lang", "2"});
  StartServer();
  EXPECT_EQ(Api("GET", "/api/genius")["groups"],
            json::parse(R"([{"name":"Pumps","images":1}])"));
  const json german = Api("GET", "/api/genius/images?group=Pumps&lang=2");
  ASSERT_EQ(german["rows"].size(), 1u);
  EXPECT_EQ(german["rows"][0]["name"], "valve");
  EXPECT_EQ(Api("GET", "/api/genius/images?group=Pumps&lang=3")["total"], 0);
  EXPECT_EQ(Page("GET", "/api/genius/content?group=Pumps&name=valve&lang=2").body,
            "german valve");
  EXPECT_EQ(Page("GET", "/api/genius/content?group=Pumps&name=valve&lang=3").status, 404);
  // Looking makes no dictionary for the language that has none.
  EXPECT_FALSE(Exists(InP("Genius/Pumps/3/Images.rvp")));
  // No text named valve was added, so the lookup answers with the text itself and says so in
  // "from".
  const json lookup = Api("GET", "/api/lookup?kind=text&name=valve");
  EXPECT_EQ(lookup["answers"][0]["from"], "text");
  EXPECT_EQ(lookup["answers"][0]["value"], "valve");
}

TEST_F(ServeTest, CheckProblemsNameTheirItem) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  // The file is deleted behind the catalogue's back, which leaves a record that points to nothing.
  std::filesystem::remove(InP("Resources/Images/logo.png"));
  StartServer();
  const json problems = Api("GET", "/api/check")["problems"];
  ASSERT_EQ(problems.size(), 1u) << problems.dump();
  EXPECT_EQ(problems[0]["kind"], "missing-file");
  EXPECT_EQ(problems[0]["severity"], "error");
  // The language is null because the record belongs to the neutral catalogue and not to a
  // language.
  EXPECT_EQ(problems[0]["item"],
            json({{"kind", "image"}, {"name", "logo"}, {"lang", nullptr}}));
  // The overview must count the same single problem that check lists.
  EXPECT_EQ(Api("GET", "/api/overview")["problems"], 1);
}

}  // namespace
}  // namespace rvtest
