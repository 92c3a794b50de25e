// The two file operations of the substitute picture class, one
// implementation per platform: the library's UTF-16 paths reach the system
// without passing through a narrow code page. Thread use: none shared.
#ifndef RVGDI_PICTURE_FILE_H_
#define RVGDI_PICTURE_FILE_H_

#include <string>
#include <vector>

namespace NrvGDI::picture_file {

// Reads the whole file; false, with bytes empty, when it cannot be opened or
// a read fails (a folder may open but cannot be read).
bool ReadWhole(const std::u16string& path, std::vector<unsigned char>* bytes);
// Writes bytes to a new file: false when the name is taken (an existing file
// is never replaced) or a write fails, and then no partial file stays.
bool WriteNew(const std::u16string& path, const std::vector<unsigned char>& bytes);

}  // namespace NrvGDI::picture_file

#endif  // RVGDI_PICTURE_FILE_H_
