/*
 * Turns a result code into its text in two steps, through two constant tables. The first lookup
 * maps the code to a message id, the second maps the id to the text. The texts are string
 * literals, so a returned view stays valid for the whole run.
 */
#include "core/MessageTable.h"

#include "rvResource/ResultCodes.h"

namespace NrvCore {
namespace internal {
namespace {

// Two texts end in a blank; they keep it.
constexpr MessageEntry kMessages[] = {
    {1, u"Invalid Arguments"},
    {2, u"Allocate Memory Fail"},
    {3, u"Language Repeat"},
    {4, u"Resource Not Exist"},
    {5, u"Resource Name Repeat"},
    {6, u"Can Not Open File"},
    {7, u"File Name Repeat"},
    {8, u"File Already Exit "},
    {9, u"File Copy Error"},
    {10, u"Delete File Error"},
    {11, u"Create Directory Error "},
    {12, u"Language Not Exist"},
    {13, u"Source File Invalid"},
    {14, u"Resource Name Error"},
    {15, u"File Name Invalid"},
    {16, u"File Rename Error"},
    {17, u"File Not Exist"},
    {18, u"Delete Translate Resource Error"},
    {19, u"Not Found"},
    {20, u"Invalid Image Object"},
    {21, u"Image Save Failed"},
    {22, u"File Type Changed"},
};

// RES_E_NULL_POINTER and RES_E_NO_INTERFACE have no text.
constexpr CodeToMessage kCodes[] = {
    {RES_E_INVALID_ARG, 1},
    {RES_E_OUT_OF_MEMORY, 2},
    {RES_E_LANGUAGE_REPEAT, 3},
    {RES_E_RESOURCE_NOT_EXIST, 4},
    {RES_E_RESOURCE_NAME_REPEAT, 5},
    {RES_E_OPEN_FILE, 6},
    {RES_E_FILE_NAME_REPEAT, 7},
    {RES_E_FILE_ALREADY_EXISTS, 8},
    {RES_E_FILE_COPY, 9},
    {RES_E_DELETE_FILE, 10},
    {RES_E_CREATE_DIRECTORY, 11},
    {RES_E_LANGUAGE_NOT_EXIST, 12},
    {RES_E_SOURCE_FILE_INVALID, 13},
    {RES_E_RESOURCE_NAME, 14},
    {RES_E_FILE_NAME_INVALID, 15},
    {RES_E_FILE_RENAME, 16},
    {RES_E_FILE_NOT_EXIST, 17},
    {RES_E_SOURCE_FILE_INVALID_2, 13},
    {RES_E_DELETE_TRANSLATION, 18},
    {RES_E_NOT_FOUND, 19},
    {RES_E_INVALID_IMAGE, 20},
    {RES_E_IMAGE_SAVE, 21},
    {RES_E_FILE_TYPE_CHANGED, 22},
};

}  // namespace

// An id without an entry gives an empty view, not an error. The ids run from 1 to 22, so the -1 of
// MessageIdForCode matches nothing here.
std::u16string_view MessageTextById(int32_t messageId) {
  for (const MessageEntry& entry : kMessages) {
    if (entry.id == messageId) return entry.text;
  }
  return {};
}

// The first match wins, so a code belongs in kCodes once, while an id may recur:
// RES_E_SOURCE_FILE_INVALID and RES_E_SOURCE_FILE_INVALID_2 both give 13, "Source File Invalid".
int32_t MessageIdForCode(int32_t code) {
  for (const CodeToMessage& mapping : kCodes) {
    if (mapping.code == code) return mapping.messageId;
  }
  return -1;
}

}  // namespace internal
}  // namespace NrvCore
