// Whether another program changed a project's catalogues: a fingerprint of
// every catalogue file (its size and modification time), taken again and
// compared. Cheap enough to take once a second: it looks at the catalogue
// files only, never at the images and files they name. Not thread-safe;
// the workbench takes it under its lock.
#ifndef RVRES_SERVE_DISK_WATCH_H_
#define RVRES_SERVE_DISK_WATCH_H_

#include <string>

namespace rvres::serve {

class DiskWatch {
 public:
  explicit DiskWatch(std::string folder);

  // Notes the catalogues as they are now as seen.
  void Note();
  // True iff a catalogue changed, appeared or went since Note.
  bool Changed() const;

 private:
  std::string Fingerprint() const;

  std::string m_folder;
  std::string m_seen;
};

}  // namespace rvres::serve

#endif  // RVRES_SERVE_DISK_WATCH_H_
