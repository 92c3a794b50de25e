// The workbench's request checks, apart from the HTTP server so that each
// rule reads on its own. Every request must name the loopback address and
// the server's port in its Host header (a page of another site that rebinds
// its name to 127.0.0.1 sends its own name), and carry the token printed at
// start, in the URL or in the cookie set after the first request; a change
// must carry it in a header as well, which a page of another site cannot
// set on a request to this server. Pure functions, safe from any thread.
#ifndef RVRES_SERVE_SECURITY_H_
#define RVRES_SERVE_SECURITY_H_

#include <string>
#include <string_view>

namespace rvres::serve {

// 32 bytes from the operating system's random source, as 64 hex digits.
// Throws std::runtime_error when the source fails.
std::string NewToken();

// True iff a and b are equal, compared in time that depends on their
// lengths only, never on where they first differ.
bool SameSecret(std::string_view a, std::string_view b);

// True iff host is "127.0.0.1:PORT" or "localhost:PORT" exactly.
bool IsLoopbackHost(std::string_view host, int port);

// The value of the cookie name in a Cookie header, or empty.
std::string CookieValue(std::string_view header, std::string_view name);

// What a request shows of itself, for Judge.
struct RequestFacts {
  std::string host;
  std::string method;
  std::string urlToken;     // ?token=
  std::string cookieToken;  // cookie rvtoken
  std::string changeToken;  // header X-Rv-Token
};

enum class Verdict {
  kAllowed,
  kForeignHost,
  kNoToken,        // neither the URL nor the cookie carries the token
  kNoChangeToken,  // a change without the token in its header
};

// The checks in their order: host, token, then the change header.
Verdict Judge(const RequestFacts& request, std::string_view token, int port);

// True iff method changes something (anything but GET, HEAD, OPTIONS).
bool IsChange(std::string_view method);

// page with every "@RV_TOKEN@" replaced by token: the workbench's page
// reads the token from there to send it back with each change (the cookie
// is HttpOnly, out of the scripts' reach). Only a request that carried the
// token gets the page.
std::string WithToken(std::string page, std::string_view token);

constexpr const char* kCookieName = "rvtoken";
constexpr const char* kChangeHeader = "X-Rv-Token";

}  // namespace rvres::serve

#endif  // RVRES_SERVE_SECURITY_H_
