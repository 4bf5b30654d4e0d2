/* mex.h: the host calls a plug-in module makes, under their usual names.
 *
 * A module exports mexFunction and reaches its host only through the calls
 * below.  This header is the one the modules and the support library are
 * compiled against for our own host (libmexhost); the GNU Octave build of
 * the same sources uses Octave's header of the same name instead, so module
 * code must keep to these names and their ordinary meaning.
 *
 * Arrays are column-major: element (i, j) of an m-by-n array is at index
 * i + m*j of its data.
 */
#ifndef GIBBS_HOST_MEX_H
#define GIBBS_HOST_MEX_H

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

typedef struct mxArray_tag mxArray; /* opaque; owned by the host */

typedef size_t mwSize;           /* array dimensions and element counts */
typedef size_t mwIndex;          /* indices into array data */
typedef ptrdiff_t mwSignedIndex;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

#if defined(__GNUC__)
#define GIBBS_MEX_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#else
#define GIBBS_MEX_PRINTF_LIKE
#endif

#if defined(__cplusplus)
#define GIBBS_MEX_NORETURN [[noreturn]]
#elif defined(__GNUC__)
#define GIBBS_MEX_NORETURN __attribute__((noreturn))
#else
#define GIBBS_MEX_NORETURN
#endif

/* The host calls live in our host's shared library; a Windows DLL marks
 * what it exports and what it imports from another DLL. */
#if defined(_WIN32) && defined(GIBBS_BUILDING_HOST)
#define GIBBS_HOST_API __declspec(dllexport)
#elif defined(_WIN32)
#define GIBBS_HOST_API __declspec(dllimport)
#else
#define GIBBS_HOST_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The module's single export: called once per user call with the number of
 * outputs asked for, the output slots plhs[0 .. nlhs-1] to fill, the number
 * of inputs and the read-only inputs. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* Reading arrays. */
GIBBS_HOST_API double *mxGetPr(const mxArray *a);   /* real doubles of a double array, else NULL */
GIBBS_HOST_API double *mxGetPi(const mxArray *a);   /* imaginary doubles of a complex double array, else NULL */
GIBBS_HOST_API size_t mxGetM(const mxArray *a);     /* rows */
GIBBS_HOST_API size_t mxGetN(const mxArray *a);     /* columns */
GIBBS_HOST_API size_t mxGetNumberOfElements(const mxArray *a);
GIBBS_HOST_API double mxGetScalar(const mxArray *a); /* first real element as a double (0.0 when empty) */
GIBBS_HOST_API mxClassID mxGetClassID(const mxArray *a);
GIBBS_HOST_API bool mxIsChar(const mxArray *a);
GIBBS_HOST_API bool mxIsDouble(const mxArray *a);
GIBBS_HOST_API bool mxIsSingle(const mxArray *a);
GIBBS_HOST_API bool mxIsLogical(const mxArray *a);
GIBBS_HOST_API bool mxIsNumeric(const mxArray *a);  /* double, single and the integer classes */
GIBBS_HOST_API bool mxIsComplex(const mxArray *a);
GIBBS_HOST_API bool mxIsSparse(const mxArray *a);
GIBBS_HOST_API bool mxIsEmpty(const mxArray *a);

/* Copies the characters of a character array (column-major) into buf as a
 * zero-terminated string of at most buflen - 1 characters.  Returns 0 when
 * the whole text and its terminator fit (an empty character array gives an
 * empty string and 0), nonzero when the text was cut or the array is not a
 * character array. */
GIBBS_HOST_API int mxGetString(const mxArray *a, char *buf, mwSize buflen);

/* Creating and releasing arrays; every element of a new array is zero. */
GIBBS_HOST_API mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
GIBBS_HOST_API mxArray *mxCreateDoubleScalar(double value);
GIBBS_HOST_API mxArray *mxCreateString(const char *text);     /* 1-by-strlen row; "" gives 0-by-0 */
GIBBS_HOST_API mxArray *mxCreateCharMatrixFromStrings(mwSize m, const char **rows); /* blank-padded rows */
GIBBS_HOST_API mxArray *mxDuplicateArray(const mxArray *a);
GIBBS_HOST_API void mxDestroyArray(mxArray *a);

/* Host memory: reclaimed by the host when the call ends, or earlier by
 * mxFree.  Exhausted memory raises the host error "Out of memory". */
GIBBS_HOST_API void *mxMalloc(size_t size);
GIBBS_HOST_API void *mxCalloc(size_t count, size_t size);     /* zero-filled */
GIBBS_HOST_API void mxFree(void *ptr);

/* Console, warnings and errors. */
GIBBS_HOST_API int mexPrintf(const char *format, ...) GIBBS_MEX_PRINTF_LIKE;
GIBBS_HOST_API void mexWarnMsgTxt(const char *text);          /* returns; the module goes on */
GIBBS_HOST_API GIBBS_MEX_NORETURN void mexErrMsgTxt(const char *text); /* abandons the whole call */

#ifdef __cplusplus
}
#endif

#endif /* GIBBS_HOST_MEX_H */
