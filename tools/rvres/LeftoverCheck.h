// The part of check that walks the whole project folder instead of reading
// catalogues: what interrupted or failed saves left behind, and symbolic
// links that lead out of the project (which the library does not follow).
#ifndef RVRES_LEFTOVER_CHECK_H_
#define RVRES_LEFTOVER_CHECK_H_

#include <string>
#include <vector>

#include "ProjectCheck.h"

namespace rvres {

// damaged-copy, temporary-file and link-outside findings, by path.
std::vector<Problem> CheckLeftovers(const std::string& folder);

}  // namespace rvres

#endif  // RVRES_LEFTOVER_CHECK_H_
