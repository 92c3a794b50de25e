/*
 * Sets the platform's ANSI code page, reporting refusal as RES_E_INVALID_ARG.
 */
#include "rvResource/CodePage.h"

#include "platform/Platform.h"
#include "rvResource/ResultCodes.h"

int32_t rvf_SetAnsiCodePage(int32_t codePage) {
  return NrvPlatform::SetAnsiCodePage(codePage) ? 0 : RES_E_INVALID_ARG;
}
