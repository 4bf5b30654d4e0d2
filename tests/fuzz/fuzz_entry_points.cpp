// libFuzzer harness: both plug-ins, loaded from their built files, called
// through our own host with inputs decoded from the fuzz data.
//
// Data layout (every read past the end gives 0):
//   byte 0     bit 0: module (0 tembrik, 1 nuvask); bit 1: start from a
//              valid call and change some of its inputs, else build every
//              input from the data
//   free form: byte input count % 15, byte output count % 7, then one array
//              description per input
//   template:  byte number of changes % 4, then per change a byte position
//              and an array description
//   array:     byte class, byte rows % 9, byte columns % 9, then the values
//   value:     byte < 128 picks a special value (NaN, +-Inf, -0, subnormals,
//              counts at the 32-bit edges, single-precision limits, ...),
//              < 192 a small integer over 4, else eight raw bytes
//
// Sizes stay small (at most 8-by-8 arrays) and a draw count above 64 (below
// 2^31) is folded into 0..63, so that every valid call is fast.
//
// A finding is any crash or sanitizer report, a call over the timeout, and
// (checked here, reported through abort) a refusal whose text lacks the
// module's prefix, an accepted call with a non-finite output, a negative
// variance or r, or host memory or arrays left behind by a call.
#include "mexhost.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef TEMBRIK_MODULE
#error "TEMBRIK_MODULE must name the built regression plug-in"
#endif
#ifndef NUVASK_MODULE
#error "NUVASK_MODULE must name the built probit plug-in"
#endif

namespace {

host_module *modules[2];
const char *prefixes[2] = {"tembol: ", "nuvor: "};

struct reader {
  const uint8_t *p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
  double raw() {
    uint8_t b[8];
    for (uint8_t &x : b) x = byte();
    double v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }
};

const double specials[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 3.0, 4.0, 12.0, 0.1, -0.5,
    NAN, INFINITY, -INFINITY,
    4.9406564584124654e-324, -4.9406564584124654e-324, 2.2250738585072014e-308,
    1e-50, 1.1754943508222875e-38, 1.17e-38, 3.4028234663852886e38, 3.41e38, 1e39,
    1e30, 1.0000001e30, 1e300, -1e300, 1.7976931348623157e308,
    2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 1e10, -1e10, 64.0, 65.0,
};

double value(reader &r) {
  uint8_t b = r.byte();
  if (b < 128) return specials[b % (sizeof specials / sizeof specials[0])];
  if (b < 192) return static_cast<int8_t>(r.byte()) / 4.0;
  return r.raw();
}

mxArray *real_matrix(reader &r, size_t m, size_t n) {
  std::vector<double> v(m * n);
  for (double &x : v) x = value(r);
  return host_create_matrix(m, n, v);
}

mxArray *make_array(reader &r) {
  uint8_t cls = r.byte() % 14;
  size_t m = r.byte() % 9, n = r.byte() % 9;
  switch (cls) {
    case 0: case 1: case 2: case 3: case 4:
      return real_matrix(r, m, n);
    case 5: return real_matrix(r, 1, 1);
    case 6: {
      std::vector<double> re(m * n), im(m * n);
      for (size_t i = 0; i < m * n; i++) {
        re[i] = value(r);
        im[i] = value(r);
      }
      return host_create_complex(m, n, re, im);
    }
    case 7: return host_create_numeric(m, n, mxSINGLE_CLASS);
    case 8: return host_create_numeric(m, n, mxINT32_CLASS);
    case 9: return host_create_numeric(m, n, mxLOGICAL_CLASS);
    case 10: {
      std::string s(m * n, ' ');
      for (char &c : s) c = static_cast<char>(r.byte());  // any byte, NUL included
      return host_create_char(m, n, s);
    }
    case 11: return host_create_sparse(m, n, r.byte() % 5);
    case 12: return host_create_matrix(0, n, {});
    default: return host_create_matrix(m, 0, {});
  }
}

// The inputs of a valid call of each module (as the module tests use).
std::vector<host_array> valid_inputs(int which) {
  std::vector<host_array> in;
  auto col = [](std::vector<double> v) { return host_create_matrix(v.size(), 1, v); };
  auto num = [](double x) { return host_create_matrix(1, 1, {x}); };
  const std::vector<double> X = {1, 1, 1, 1, 1, 1, -1.2, 0.3, 0.8, -0.4, 1.9, 0.1};
  if (which == 0) {
    in.emplace_back(col({0.5, 1.7, 2.2, 0.4, 3.9, 1.1}));
    in.emplace_back(host_create_matrix(6, 2, X));
    for (double x : {4.0, 12.0, 3.0, 2.0, 1.5, 0.5, 2.0}) in.emplace_back(num(x));
  } else {
    in.emplace_back(col({0, 1, 1, 0, 1, 0}));
    in.emplace_back(host_create_matrix(6, 2, X));
    for (double x : {4.0, 12.0, 3.0, 0.5, 2.0}) in.emplace_back(num(x));
  }
  in.emplace_back(host_create_matrix(2, 2, {0.1, 0.0, 0.0, 0.1}));
  in.emplace_back(col({0.0, 0.1}));
  in.emplace_back(host_create_char(1, 6, "phrase"));
  return in;
}

// Folds a large draw count into 0..63 so that valid calls stay fast; counts
// the entry point must refuse (2^31 and above, negative, not finite) stay.
void cap_draws(std::vector<host_array> &in) {
  if (in.size() < 4 || !in[3] || !mxIsDouble(in[3].get()) || mxIsComplex(in[3].get()) ||
      mxIsSparse(in[3].get()))
    return;
  double *p = mxGetPr(in[3].get());
  size_t count = mxGetNumberOfElements(in[3].get());
  for (size_t i = 0; i < count; i++)
    if (p[i] > 64.0 && p[i] < 2147483648.0) p[i] = std::fmod(p[i], 64.0);
}

[[noreturn]] void finding(const char *what, const std::string &detail) {
  std::fprintf(stderr, "fuzz_entry_points: %s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  host_set_echo(false);
  std::string why;
  modules[0] = host_open(TEMBRIK_MODULE, &why);
  if (!modules[0]) finding("cannot load", why);
  modules[1] = host_open(NUVASK_MODULE, &why);
  if (!modules[1]) finding("cannot load", why);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  reader r{data, size};
  uint8_t head = r.byte();
  int which = head & 1;
  std::vector<host_array> in;
  int nlhs;
  if (head & 2) {
    in = valid_inputs(which);
    nlhs = which == 0 ? 4 : 5;
    int changes = r.byte() % 4;
    for (int c = 0; c < changes; c++) {
      size_t pos = r.byte() % in.size();
      in[pos].reset(make_array(r));
    }
  } else {
    int nin = r.byte() % 15;
    nlhs = r.byte() % 7;
    for (int i = 0; i < nin; i++) in.emplace_back(make_array(r));
  }
  cap_draws(in);
  for (const host_array &a : in)
    if (!a) return 0;  // the harness's own arrays could not be made

  const size_t arrays_before = host_live_arrays();
  std::vector<const mxArray *> prhs;
  for (const host_array &a : in) prhs.push_back(a.get());
  {
    host_result res = host_call(modules[which], nlhs, prhs);
    if (res.failed) {
      if (res.error.compare(0, std::strlen(prefixes[which]), prefixes[which]) != 0)
        finding("refusal without the module's prefix", res.error);
    } else {
      for (const mxArray *out : res.outputs) {
        const double *p = mxGetPr(out);
        for (size_t i = 0; i < mxGetNumberOfElements(out); i++)
          if (!std::isfinite(p[i])) finding("accepted call returned a non-finite value", "");
      }
      // Variances are positive: sigma2 draws (tembrik output 2) above 0, v
      // means (output 3 of both) and r draws (output 4 of both) not below.
      // (An r drawn from a gamma prior of tiny shape, 1e-13, is 0 in single
      // precision, the rounding of a draw that small; the chain stays finite.)
      auto each = [&](size_t o, bool (*good)(double), const char *what) {
        if (o >= res.outputs.size()) return;
        const double *p = mxGetPr(res.outputs[o]);
        for (size_t i = 0; i < mxGetNumberOfElements(res.outputs[o]); i++)
          if (!good(p[i])) finding(what, "");
      };
      if (which == 0) each(1, [](double x) { return x > 0.0; }, "sigma2 draw not positive");
      each(3, [](double x) { return x >= 0.0; }, "r draw negative");
      each(2, [](double x) { return x >= 0.0; }, "v mean negative");
    }
  }
  if (host_live_allocations() != 0) finding("host memory left after the call", "");
  if (host_live_arrays() != arrays_before) finding("arrays left after the call", "");
  return 0;
}
