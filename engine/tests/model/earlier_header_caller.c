/* A caller of libtesmira.so built against the header as it was before the
   copula refusal's calls were given new names: its own declarations of the
   calls, word for word as that header had them, not the header of today. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef bool (*TVineProgressCallback)(int16_t percent, int32_t total);
int32_t CMatrix_VerifyForCopula(bool convert, bool normalInstead);
int32_t CMatrix_SolveCopulas(TVineProgressCallback callback);
int32_t CMatrix_GetCopulaRefusal(char* text, int32_t size);

/* The earlier header's way: solve (nonzero is done), check, ask the length
   with (NULL, 0), then fetch the text. Writes at most size bytes of it into
   out; returns the check's result, or -1 when the solve was not done. */
int32_t EarlierCallerReadsTheRefusal(char* out, int32_t size) {
  int32_t check;
  int32_t length;
  char* text;
  if (!CMatrix_SolveCopulas(NULL)) return -1;
  check = CMatrix_VerifyForCopula(false, false);
  length = CMatrix_GetCopulaRefusal(NULL, 0);
  text = (char*)malloc((size_t)length + 1);
  if (!text) return -1;
  if (CMatrix_GetCopulaRefusal(text, length + 1) != length) length = -1;
  if (length >= 0 && out && size > 0) {
    strncpy(out, text, (size_t)size - 1);
    out[size - 1] = '\0';
  }
  free(text);
  return check;
}
