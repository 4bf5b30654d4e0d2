// arrays.cpp: the host's arrays: creation (zero-filled), queries, character
// text, copies and release, with the register of live arrays that lets a
// call's temporaries be reclaimed when it ends.
//
// Storage follows the usual host layout: column-major data, real and
// imaginary parts in separate blocks, sparse arrays in compressed-column
// form (values, row indices, column starts).  Character arrays hold one byte
// per character.  Empty arrays have no data block (mxGetPr gives NULL).
#include "hostcore.h"
#include "mexhost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

struct mxArray_tag {
  mxClassID cls;
  bool complex;
  bool sparse;
  size_t m, n;
  size_t elsize;   // bytes per element of re and im
  void *re;        // dense: m*n elements; sparse: nzmax values
  void *im;        // complex only, same layout as re
  size_t nzmax;    // sparse only
  mwIndex *ir;     // sparse only: nzmax row indices
  mwIndex *jc;     // sparse only: n + 1 column starts
};

namespace {

// Array -> depth of the call that created it (0: created outside any call,
// or adopted; such arrays belong to their holder).
std::unordered_map<mxArray *, size_t> &live_arrays() {
  static std::unordered_map<mxArray *, size_t> arrays;
  return arrays;
}

size_t class_size(mxClassID cls) {
  switch (cls) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: case mxCHAR_CLASS: return 1;
    default: return 0;
  }
}

// calloc with the overflow and size checks a host owes its callers; a
// request for no elements gives no block and counts as success.
bool zeroed_block(size_t count, size_t elsize, void **out) {
  *out = nullptr;
  if (count == 0 || elsize == 0) return true;
  if (count > static_cast<size_t>(PTRDIFF_MAX) / elsize) return false;
  *out = std::calloc(count, elsize);
  return *out != nullptr;
}

void free_array(mxArray *a) {
  std::free(a->re);
  std::free(a->im);
  std::free(a->ir);
  std::free(a->jc);
  std::free(a);
}

// Allocation failure inside a call is the host error every host raises;
// outside a call (or for an array made for the caller) the creator just
// returns NULL.
mxArray *out_of_memory(size_t level) {
  if (level > 0) hostcore_fail("Out of memory");
  return nullptr;
}

// A new zero-filled array, registered to the running call (a temporary it
// reclaims unless handed out) or, with for_caller, to whoever holds it.
mxArray *new_array(mxClassID cls, size_t m, size_t n, bool complex, bool sparse,
                   size_t nzmax, bool for_caller = false) {
  size_t level = for_caller ? 0 : hostcore_level();
  size_t elsize = class_size(cls);
  if (elsize == 0) return nullptr;
  if (n != 0 && m > SIZE_MAX / n) return out_of_memory(level);
  mxArray *a = static_cast<mxArray *>(std::calloc(1, sizeof(mxArray)));
  if (!a) return out_of_memory(level);
  a->cls = cls;
  a->complex = complex;
  a->sparse = sparse;
  a->m = m;
  a->n = n;
  a->elsize = elsize;
  size_t count = m * n;
  bool ok = true;
  if (sparse) {
    a->nzmax = nzmax > 0 ? nzmax : 1;
    count = a->nzmax;
    void *ir = nullptr, *jc = nullptr;
    ok = zeroed_block(a->nzmax, sizeof(mwIndex), &ir) &&
         n < SIZE_MAX && zeroed_block(n + 1, sizeof(mwIndex), &jc);
    a->ir = static_cast<mwIndex *>(ir);
    a->jc = static_cast<mwIndex *>(jc);
  }
  ok = ok && zeroed_block(count, elsize, &a->re);
  if (ok && complex) ok = zeroed_block(count, elsize, &a->im);
  if (!ok) {
    free_array(a);
    return out_of_memory(level);
  }
  live_arrays()[a] = level;
  return a;
}

size_t stored_count(const mxArray *a) { return a->sparse ? a->nzmax : a->m * a->n; }

double element_as_double(const mxArray *a, size_t k) {
  const void *p = a->re;
  switch (a->cls) {
    case mxDOUBLE_CLASS: return static_cast<const double *>(p)[k];
    case mxSINGLE_CLASS: return static_cast<const float *>(p)[k];
    case mxINT8_CLASS: return static_cast<const int8_t *>(p)[k];
    case mxUINT8_CLASS: return static_cast<const uint8_t *>(p)[k];
    case mxINT16_CLASS: return static_cast<const int16_t *>(p)[k];
    case mxUINT16_CLASS: return static_cast<const uint16_t *>(p)[k];
    case mxINT32_CLASS: return static_cast<const int32_t *>(p)[k];
    case mxUINT32_CLASS: return static_cast<const uint32_t *>(p)[k];
    case mxINT64_CLASS: return static_cast<double>(static_cast<const int64_t *>(p)[k]);
    case mxUINT64_CLASS: return static_cast<double>(static_cast<const uint64_t *>(p)[k]);
    case mxLOGICAL_CLASS: case mxCHAR_CLASS: return static_cast<const unsigned char *>(p)[k];
    default: return 0.0;
  }
}

mxArray *copy_array(const mxArray *a, bool for_caller) {
  mxArray *c = new_array(a->cls, a->m, a->n, a->complex, a->sparse, a->nzmax, for_caller);
  if (!c) return nullptr;
  size_t bytes = stored_count(a) * a->elsize;
  if (bytes) std::memcpy(c->re, a->re, bytes);
  if (bytes && a->complex) std::memcpy(c->im, a->im, bytes);
  if (a->sparse) {
    std::memcpy(c->ir, a->ir, a->nzmax * sizeof(mwIndex));
    std::memcpy(c->jc, a->jc, (a->n + 1) * sizeof(mwIndex));
  }
  return c;
}

}  // namespace

// ---- Bookkeeping for the call machinery ---------------------------------------

void hostcore_release_arrays(size_t level) {
  auto &arrays = live_arrays();
  for (auto it = arrays.begin(); it != arrays.end();) {
    if (it->second == level) {
      free_array(it->first);
      it = arrays.erase(it);
    } else {
      ++it;
    }
  }
}

bool hostcore_adopt_array(mxArray *a, size_t level) {
  auto it = live_arrays().find(a);
  if (it == live_arrays().end() || it->second != level) return false;
  it->second = 0;
  return true;
}

mxArray *hostcore_copy_for_caller(const mxArray *a) {
  if (!a || !live_arrays().count(const_cast<mxArray *>(a))) return nullptr;
  return copy_array(a, true);
}

size_t host_live_arrays() { return live_arrays().size(); }

// ---- Queries -------------------------------------------------------------------

double *mxGetPr(const mxArray *a) {
  return a && a->cls == mxDOUBLE_CLASS ? static_cast<double *>(a->re) : nullptr;
}

double *mxGetPi(const mxArray *a) {
  return a && a->cls == mxDOUBLE_CLASS ? static_cast<double *>(a->im) : nullptr;
}

size_t mxGetM(const mxArray *a) { return a ? a->m : 0; }
size_t mxGetN(const mxArray *a) { return a ? a->n : 0; }
size_t mxGetNumberOfElements(const mxArray *a) { return a ? a->m * a->n : 0; }

double mxGetScalar(const mxArray *a) {
  if (!a || !a->re || stored_count(a) == 0) return 0.0;
  return element_as_double(a, 0);
}

mxClassID mxGetClassID(const mxArray *a) { return a ? a->cls : mxUNKNOWN_CLASS; }
bool mxIsChar(const mxArray *a) { return a && a->cls == mxCHAR_CLASS; }
bool mxIsDouble(const mxArray *a) { return a && a->cls == mxDOUBLE_CLASS; }
bool mxIsSingle(const mxArray *a) { return a && a->cls == mxSINGLE_CLASS; }
bool mxIsLogical(const mxArray *a) { return a && a->cls == mxLOGICAL_CLASS; }
bool mxIsComplex(const mxArray *a) { return a && a->complex; }
bool mxIsSparse(const mxArray *a) { return a && a->sparse; }
bool mxIsEmpty(const mxArray *a) { return !a || a->m == 0 || a->n == 0; }

bool mxIsNumeric(const mxArray *a) {
  if (!a) return false;
  switch (a->cls) {
    case mxDOUBLE_CLASS: case mxSINGLE_CLASS:
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxINT16_CLASS: case mxUINT16_CLASS:
    case mxINT32_CLASS: case mxUINT32_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS:
      return true;
    default:
      return false;
  }
}

int mxGetString(const mxArray *a, char *buf, mwSize buflen) {
  if (!a || a->cls != mxCHAR_CLASS) {
    if (buf && buflen > 0) buf[0] = '\0';
    return 1;
  }
  if (!buf || buflen == 0) return 1;
  size_t length = a->m * a->n;
  size_t copied = length < buflen - 1 ? length : buflen - 1;
  if (copied) std::memcpy(buf, a->re, copied);
  buf[copied] = '\0';
  return copied == length ? 0 : 1;
}

// ---- Creation and release ------------------------------------------------------

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  return new_array(mxDOUBLE_CLASS, m, n, complexity == mxCOMPLEX, false, 0);
}

mxArray *mxCreateDoubleScalar(double value) {
  mxArray *a = new_array(mxDOUBLE_CLASS, 1, 1, false, false, 0);
  if (a) static_cast<double *>(a->re)[0] = value;
  return a;
}

mxArray *mxCreateString(const char *text) {
  size_t length = text ? std::strlen(text) : 0;
  return host_create_char(length ? 1 : 0, length, text ? std::string(text, length) : "");
}

mxArray *mxCreateCharMatrixFromStrings(mwSize m, const char **rows) {
  size_t width = 0;
  for (size_t i = 0; i < m; i++) {
    size_t len = rows && rows[i] ? std::strlen(rows[i]) : 0;
    if (len > width) width = len;
  }
  mxArray *a = new_array(mxCHAR_CLASS, m, width, false, false, 0);
  if (!a) return nullptr;
  char *data = static_cast<char *>(a->re);
  for (size_t i = 0; i < m; i++) {
    const char *row = rows && rows[i] ? rows[i] : "";
    size_t len = std::strlen(row);
    for (size_t j = 0; j < width; j++) data[i + m * j] = j < len ? row[j] : ' ';
  }
  return a;
}

mxArray *mxDuplicateArray(const mxArray *a) {
  if (!a) return nullptr;
  return copy_array(a, false);
}

void mxDestroyArray(mxArray *a) {
  if (!a) return;
  auto it = live_arrays().find(a);
  if (it == live_arrays().end()) {
    std::fflush(stdout);
    std::fprintf(stderr, "mexhost: mxDestroyArray of an array the host does not hold (ignored)\n");
    return;
  }
  live_arrays().erase(it);
  free_array(a);
}

// ---- Test-only creators ----------------------------------------------------------

mxArray *host_create_matrix(mwSize m, mwSize n, const std::vector<double> &colmajor) {
  mxArray *a = mxCreateDoubleMatrix(m, n, mxREAL);
  if (!a) return nullptr;
  double *pr = static_cast<double *>(a->re);
  for (size_t k = 0; k < m * n && k < colmajor.size(); k++) pr[k] = colmajor[k];
  return a;
}

mxArray *host_create_complex(mwSize m, mwSize n, const std::vector<double> &re,
                             const std::vector<double> &im) {
  mxArray *a = mxCreateDoubleMatrix(m, n, mxCOMPLEX);
  if (!a) return nullptr;
  double *pr = static_cast<double *>(a->re), *pi = static_cast<double *>(a->im);
  for (size_t k = 0; k < m * n && k < re.size(); k++) pr[k] = re[k];
  for (size_t k = 0; k < m * n && k < im.size(); k++) pi[k] = im[k];
  return a;
}

mxArray *host_create_sparse(mwSize m, mwSize n, mwSize nzmax) {
  return new_array(mxDOUBLE_CLASS, m, n, false, true, nzmax);
}

mxArray *host_create_numeric(mwSize m, mwSize n, mxClassID cls) {
  if (cls == mxCHAR_CLASS) return nullptr;
  return new_array(cls, m, n, false, false, 0);
}

mxArray *host_create_char(mwSize m, mwSize n, const std::string &colmajor) {
  mxArray *a = new_array(mxCHAR_CLASS, m, n, false, false, 0);
  if (!a) return nullptr;
  char *data = static_cast<char *>(a->re);
  for (size_t k = 0; k < m * n; k++) data[k] = k < colmajor.size() ? colmajor[k] : ' ';
  return a;
}
