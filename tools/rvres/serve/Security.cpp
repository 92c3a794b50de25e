/*
 * Makes the session's token and decides whether a request may pass. Judge combines the host check,
 * the token comparison and the method test, and its first failed check gives the verdict.
 * CookieValue extracts the token a browser sends back, and WithToken writes it into the page.
 */
#include "serve/Security.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace rvres::serve {

std::string NewToken() {
  unsigned char bytes[32];
  size_t filled = 0;
  // getrandom may return fewer bytes than asked for, or be interrupted by a signal, so the loop
  // goes on from what is already filled.
  while (filled < sizeof bytes) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    filled += static_cast<size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(2 * sizeof bytes);
  for (unsigned char byte : bytes) {
    // High half first: the byte 0x3f becomes "3f".
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Collects the differing bits of all positions instead of returning at the first. Two empty
  // strings are equal, so callers need a non-empty secret; NewToken's has 64 characters, and a
  // missing token fails on length.
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  // Read through a volatile so that the loop cannot be cut short.
  volatile unsigned char result = differ;
  return result == 0;
}

// Compared piece by piece: no string is built from the header.
bool IsLoopbackHost(std::string_view host, int port) {
  const std::string portText = std::to_string(port);
  for (const std::string_view name :
       {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    // The length test comes first because it keeps the index and substr below in range. For port
    // 8080, "localhost:8080" has 9 + 1 + 4 = 14 characters; "localhost" alone is refused.
    if (host.size() == name.size() + 1 + portText.size() &&
        host.substr(0, name.size()) == name && host[name.size()] == ':' &&
        host.substr(name.size() + 1) == portText) {
      return true;
    }
  }
  return false;
}

// Takes one pair per round: in "a=1; rvtoken=xy" the first is "a=1", and the second loses its
// leading space before its name is compared. The first pair of the name wins, and only its first
// '=' separates, so the value may contain others.
std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
  }
  return {};
}

std::string WithToken(std::string page, std::string_view token) {
  static constexpr std::string_view kMarker = "@RV_TOKEN@";
  // The search resumes behind the inserted token, so the inserted text is not searched again.
  for (size_t at = page.find(kMarker); at != std::string::npos;
       at = page.find(kMarker, at + token.size())) {
    page.replace(at, kMarker.size(), token);
  }
  return page;
}

// Lists the methods that only read, so an unknown method counts as a change and needs the header.
bool IsChange(std::string_view method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

Verdict Judge(const RequestFacts& request, std::string_view token, int port) {
  if (!IsLoopbackHost(request.host, port)) return Verdict::kForeignHost;
  // Either place is enough: the first request has the token in its URL, later ones in the cookie.
  if (!SameSecret(request.urlToken, token) && !SameSecret(request.cookieToken, token)) {
    return Verdict::kNoToken;
  }
  if (IsChange(request.method) && !SameSecret(request.changeToken, token)) {
    return Verdict::kNoChangeToken;
  }
  return Verdict::kAllowed;
}

}  // namespace rvres::serve
