// Result codes of every library operation, and the resource file categories.
//
// 0 is success; failures have the form 0x2000xxxx. The name checks and file
// operations of CrvFileOperHelper return 1 for true and 0 for false instead.
// rvf_GetErrorMessage (ErrorMessage.h) turns a code into its message text.
#ifndef RVRESOURCE_RESULT_CODES_H_
#define RVRESOURCE_RESULT_CODES_H_

#include <cstdint>

constexpr int32_t RES_E_NULL_POINTER = 0x20008001;
constexpr int32_t RES_E_INVALID_ARG = 0x20008002;
constexpr int32_t RES_E_NO_INTERFACE = 0x20008003;
constexpr int32_t RES_E_OUT_OF_MEMORY = 0x20008100;
constexpr int32_t RES_E_LANGUAGE_REPEAT = 0x20008101;
constexpr int32_t RES_E_RESOURCE_NOT_EXIST = 0x20008103;
constexpr int32_t RES_E_RESOURCE_NAME_REPEAT = 0x20008104;
constexpr int32_t RES_E_OPEN_FILE = 0x20008106;
constexpr int32_t RES_E_FILE_NAME_REPEAT = 0x20008107;
constexpr int32_t RES_E_FILE_ALREADY_EXISTS = 0x20008108;
constexpr int32_t RES_E_FILE_COPY = 0x20008109;
constexpr int32_t RES_E_DELETE_FILE = 0x2000810A;
constexpr int32_t RES_E_CREATE_DIRECTORY = 0x2000810B;
constexpr int32_t RES_E_LANGUAGE_NOT_EXIST = 0x2000810C;
constexpr int32_t RES_E_SOURCE_FILE_INVALID = 0x2000810D;
constexpr int32_t RES_E_RESOURCE_NAME = 0x2000810E;
constexpr int32_t RES_E_FILE_NAME_INVALID = 0x2000810F;
constexpr int32_t RES_E_FILE_RENAME = 0x20008110;
constexpr int32_t RES_E_FILE_NOT_EXIST = 0x20008111;
constexpr int32_t RES_E_SOURCE_FILE_INVALID_2 = 0x20008112;
constexpr int32_t RES_E_DELETE_TRANSLATION = 0x20008113;
constexpr int32_t RES_E_NOT_FOUND = 0x20008114;
constexpr int32_t RES_E_INVALID_IMAGE = 0x20008115;
constexpr int32_t RES_E_IMAGE_SAVE = 0x20008116;
constexpr int32_t RES_E_FILE_TYPE_CHANGED = 0x20008117;

// Resource file categories. They are bits, so that a mask can select several.
constexpr int32_t RES_FILE_AUDIO = 1;
constexpr int32_t RES_FILE_VIDEO = 2;
constexpr int32_t RES_FILE_DOCUMENT = 4;
constexpr int32_t RES_FILE_OTHER = 8;
constexpr int32_t RES_FILE_ALL = 255;

#endif  // RVRESOURCE_RESULT_CODES_H_
