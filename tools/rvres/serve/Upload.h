// An uploaded file's bytes in a private temporary folder (mode 0700, made
// by mkdtemp), for the library's import to copy from: the library imports
// from a file on disk, never from memory. The folder and the file go with
// the object. The library keeps the source's extension in the stored file's
// name, so the temporary file takes the extension of the name asked for
// (letters and digits only; anything else leaves it without one, and the
// import is refused). Not shared between threads.
#ifndef RVRES_SERVE_UPLOAD_H_
#define RVRES_SERVE_UPLOAD_H_

#include <string>

namespace rvres::serve {

class Upload {
 public:
  // Throws std::runtime_error when the temporary file cannot be written.
  Upload(const std::string& bytes, const std::string& fileName);
  ~Upload();
  Upload(const Upload&) = delete;
  Upload& operator=(const Upload&) = delete;

  // The file's path; its name is the server's own, never the client's,
  // with at most the extension of the client's.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_folder;
  std::string m_path;
};

}  // namespace rvres::serve

#endif  // RVRES_SERVE_UPLOAD_H_
