// The workbench's pages (HTML, CSS, JavaScript modules), compiled into rvres
// from the files under web/ at build time. The table is constant and lives
// as long as the program; any thread may read it.
#ifndef RVRES_SERVE_WEB_ASSETS_H_
#define RVRES_SERVE_WEB_ASSETS_H_

#include <cstddef>
#include <string_view>

namespace rvres::serve {

struct WebAsset {
  std::string_view path;  // relative to web/, '/' between folders
  const unsigned char* data;
  size_t size;
};

// The page file at exactly path, or null: a path is never resolved, only
// compared.
const WebAsset* FindWebAsset(std::string_view path);

}  // namespace rvres::serve

#endif  // RVRES_SERVE_WEB_ASSETS_H_
