// The two plug-ins as the host sees them, loaded from their built files:
// argument contract and refusals, seeding, output shapes, the counts'
// boundaries, host storage, and what the chains report on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "mexhost.h"

#ifndef NUVASK_MODULE
#error "NUVASK_MODULE must name the built probit plug-in"
#endif
#ifndef TEMBRIK_MODULE
#error "TEMBRIK_MODULE must name the built regression plug-in"
#endif

namespace {

using inputs = std::vector<host_array>;

// The three makers return bare pointers, so each result has to go straight into a host_array, by
// emplace_back, reset or set, which then owns it.
mxArray *scalar(double x) { return host_create_matrix(1, 1, {x}); }
mxArray *column(const std::vector<double> &v) { return host_create_matrix(v.size(), 1, v); }
mxArray *text(const std::string &s) { return host_create_char(1, s.size(), s); }

// N differs from both K and the 12 draws of the valid inputs, so an output with a wrong or swapped
// dimension shows up, and a row count of N identifies the outputs with one element per
// observation.
const int N = 6, K = 2;
// Column-major: the first six values are a column of ones, the next six the covariate, so X_data[6
// + j] belongs to observation j.
const std::vector<double> X_data = {1, 1, 1, 1, 1, 1, -1.2, 0.3, 0.8, -0.4, 1.9, 0.1};
const std::vector<double> y_reg = {0.5, 1.7, 2.2, 0.4, 3.9, 1.1};
// The ones fall at covariate values 0.3, 0.8 and 1.9, the zeros at -1.2, -0.4 and 0.1, so a cut
// between 0.1 and 0.3 separates the outcomes completely. Tests that weaken the prior have to allow
// for this.
const std::vector<double> y_bin = {0, 1, 1, 0, 1, 0};
const std::vector<double> prec_data = {0.1, 0.0, 0.0, 0.1};

// y, X, r0, ndraws, nburn, sig_df, sig_ss, r_rate, r_shape, prior_prec, prior_pm, seed
inputs regression_inputs() {
  // The order is the contract under test: later code replaces inputs by index, such as in[3] for
  // ndraws or in[9] for prior_prec, so a reordering here would silently redirect those changes.
  inputs in;
  in.emplace_back(column(y_reg));
  in.emplace_back(host_create_matrix(N, K, X_data));
  in.emplace_back(scalar(4.0));
  // 12 draws with a burn-in of 3 leave 9 draws for the means, enough to exercise the chain while
  // the many calls in the tests stay quick.
  in.emplace_back(scalar(12.0));
  in.emplace_back(scalar(3.0));
  in.emplace_back(scalar(2.0));
  in.emplace_back(scalar(1.5));
  in.emplace_back(scalar(0.5));
  in.emplace_back(scalar(2.0));
  in.emplace_back(host_create_matrix(K, K, prec_data));
  in.emplace_back(column({0.0, 0.1}));
  // The seed has to stay last: tests reach it with back() or position nin - 1, and drop it with
  // pop_back().
  in.emplace_back(text("modules unit phrase"));
  return in;
}

// y, X, r0, ndraws, nburn, r_rate, r_shape, prior_prec, prior_pm, seed
inputs probit_inputs() {
  // The same order as for the regression without sig_df and sig_ss, so inputs 0 to 4 share their
  // positions with it, and those from r_rate on lie two places earlier.
  inputs in;
  in.emplace_back(column(y_bin));
  in.emplace_back(host_create_matrix(N, K, X_data));
  in.emplace_back(scalar(4.0));
  in.emplace_back(scalar(12.0));
  in.emplace_back(scalar(3.0));
  in.emplace_back(scalar(0.5));
  in.emplace_back(scalar(2.0));
  in.emplace_back(host_create_matrix(K, K, prec_data));
  in.emplace_back(column({0.0, 0.1}));
  in.emplace_back(text("modules unit phrase"));
  return in;
}

// What a test needs to drive either plug-in alike: its output count and a maker of valid inputs.
// make builds new arrays on each call, so a test may spoil its copy without touching another's.
struct module_case {
  const char *name;
  const char *path;
  int nlhs;
  inputs (*make)();
};

// The tests tell the modules apart by the address of these two objects, as in m == &tembrik, so
// pass them by pointer or reference. A copy of tembrik would be taken for the probit module.
const module_case tembrik = {"tembrik", TEMBRIK_MODULE, 4, regression_inputs};
const module_case nuvask = {"nuvask", NUVASK_MODULE, 5, probit_inputs};

// Opens both plug-ins afresh for each test and closes them afterwards, so a test starts from newly
// opened modules. call is the one way the tests reach them.
class entry_points : public ::testing::Test {
 protected:
  void SetUp() override {
    // Echo is off so that console text is only collected in the result, where tests compare it,
    // and does not clutter the test log.
    host_set_echo(false);
    std::string why;
    reg = host_open(TEMBRIK_MODULE, &why);
    ASSERT_NE(reg, nullptr) << why;
    pro = host_open(NUVASK_MODULE, &why);
    ASSERT_NE(pro, nullptr) << why;
  }
  void TearDown() override {
    // googletest runs TearDown even after a fatal failure in SetUp, so either handle may still be
    // null here: if the first open fails, both are.
    if (reg) host_close(reg);
    if (pro) host_close(pro);
  }
  host_module *open(const module_case &m) { return &m == &tembrik ? reg : pro; }
  // Passes borrowed pointers: the arrays stay owned by in, which must outlive the call. nlhs is
  // separate from the module's own count so that a test can ask for a wrong number of outputs.
  host_result call(const module_case &m, int nlhs, const inputs &in) {
    std::vector<const mxArray *> raw;
    for (const host_array &a : in) raw.push_back(a.get());
    return host_call(open(m), nlhs, raw);
  }
  host_module *reg = nullptr, *pro = nullptr;
};

// Copies the elements out as doubles in column-major order, so the vector stays valid after the
// result is gone. An empty array gives an empty vector.
std::vector<double> values(const mxArray *a) {
  const double *p = mxGetPr(a);
  return std::vector<double>(p, p + mxGetNumberOfElements(a));
}

// Equal means the same number of outputs, the same shapes and the same bits. This is stricter than
// comparing with ==, since 0.0 and -0.0 differ here, and it is what reproducibility from a seed
// calls for.
bool same_outputs(const host_result &a, const host_result &b) {
  if (a.outputs.size() != b.outputs.size()) return false;
  for (size_t i = 0; i < a.outputs.size(); i++) {
    const mxArray *p = a.outputs[i], *q = b.outputs[i];
    if (mxGetM(p) != mxGetM(q) || mxGetN(p) != mxGetN(q)) return false;
    size_t bytes = mxGetNumberOfElements(p) * sizeof(double);
    // Empty outputs are settled by their shapes alone, so memcmp is not handed the data pointer of
    // an array without elements.
    if (bytes && std::memcmp(mxGetPr(p), mxGetPr(q), bytes) != 0) return false;
  }
  return true;
}

// One refused call: a change to the valid inputs and the error it must give.
struct refusal {
  const module_case *module;
  const char *what;
  // Both arguments are references: a row can spoil the inputs, the requested output count or both,
  // which is how the order of the checks is tested.
  std::function<void(inputs &, int &nlhs)> change;
  std::string error;
};

// The slot takes over the new array and gives up the one it held, so a change leaves nothing
// behind for the live-array count to find.
void set(inputs &in, size_t pos, mxArray *a) { in[pos].reset(a); }

// The first whole number above the int range, and exact as a double, so it probes the limit itself
// and not a rounded neighbour.
const double two31 = 2147483648.0;

const std::vector<refusal> &refusals() {
  // Built once, on first use, by a lambda called on the spot. The rows outlive its local
  // variables, so the change functions must capture positions and bad values by copy; a captured
  // reference would dangle by the time the row runs.
  static const std::vector<refusal> rows = [] {
    std::vector<refusal> r;
    for (const module_case *m : {&tembrik, &nuvask}) {
      const bool reg = m == &tembrik;
      const std::string p = reg ? "tembol" : "nuvor";
      const size_t nin = reg ? 12 : 10;
      // positions (0-based) of the inputs shared by both modules
      const size_t r0 = 2, nd = 3, nb = 4, rate = reg ? 7 : 5, shape = reg ? 8 : 6;
      // Beyond input 4 the positions differ by two between the modules, because the regression has
      // sig_df and sig_ss at 5 and 6: prior_prec is input 9 there and 7 in the probit.
      const size_t prec = reg ? 9 : 7, pm = reg ? 10 : 8;
      auto msg = [p](const std::string &s) { return p + ": " + s; };
      const std::string inputs_msg = msg(reg ? "11 or 12 inputs required." : "9 or 10 inputs required.");
      const std::string outputs_msg =
          msg(reg ? "4 output arguments needed" : "5 output arguments needed");

      r.push_back({m, "no inputs", [](inputs &in, int &) { in.clear(); }, inputs_msg});
      // Cutting to nin - 2 goes one below the smallest accepted count. Removing a single input
      // would only drop the optional seed and leave a valid call.
      r.push_back({m, "one input short", [nin](inputs &in, int &) { in.resize(nin - 2); },
                   inputs_msg});
      r.push_back({m, "one input too many", [](inputs &in, int &) { in.emplace_back(scalar(1)); },
                   inputs_msg});
      r.push_back({m, "the other module's count",
                   [reg](inputs &in, int &) {
                     // The regression is cut to the probit's 10 inputs and the probit raised to
                     // the regression's 12, the likeliest mix-up between the two modules.
                     if (reg) in.resize(10);
                     else { in.emplace_back(scalar(1)); in.emplace_back(scalar(1)); }
                   },
                   inputs_msg});
      // Both counts are wrong here and only the message on inputs may appear, which fixes the
      // order of the two checks.
      r.push_back({m, "bad input count reported before bad output count",
                   [nin](inputs &in, int &n) { in.resize(nin - 2); n = 1; }, inputs_msg});
      // One less or one more also covers a mix-up of the modules: the probit asked for 4 outputs,
      // or the regression for 5.
      r.push_back({m, "one output short", [](inputs &, int &n) { n--; }, outputs_msg});
      r.push_back({m, "one output too many", [](inputs &, int &n) { n++; }, outputs_msg});
      r.push_back({m, "no outputs", [](inputs &, int &n) { n = 0; }, outputs_msg});
      r.push_back({m, "bad output count reported before bad seed",
                   [nin](inputs &in, int &n) { set(in, nin - 1, scalar(7)); n = 1; },
                   outputs_msg});
      r.push_back({m, "numeric seed", [nin](inputs &in, int &) { set(in, nin - 1, scalar(7)); },
                   msg("seed must be a string.")});
      // The text has 6 characters in 2 rows, so the refusal must come from the shape and not from
      // the length.
      r.push_back({m, "two-row seed",
                   [nin](inputs &in, int &) { set(in, nin - 1, host_create_char(2, 3, "abcdef")); },
                   msg("seed input must be a row vector.")});
      // A 0-by-0 char array has no row and is refused, while a 1-by-0 one is accepted as an empty
      // phrase in the long-phrase test.
      r.push_back({m, "0-by-0 seed",
                   [nin](inputs &in, int &) { set(in, nin - 1, host_create_char(0, 0, "")); },
                   msg("seed input must be a row vector.")});
      r.push_back({m, "column seed",
                   [nin](inputs &in, int &) { set(in, nin - 1, host_create_char(3, 1, "abc")); },
                   msg("seed input must be a row vector.")});

      // One line per numeric input, with the word its message uses for the expected form. The loop
      // below crosses each with the array classes that are not real, full double.
      struct bad_array {
        size_t pos;
        const char *name;
        const char *shape;
      };
      std::vector<bad_array> arrays = {{0, "y", "vector"},  {1, "X", "matrix"},
                                       {r0, "r0", "scalar"}, {nd, "ndraws", "scalar"},
                                       {nb, "nburn", "scalar"}, {rate, "r_rate", "scalar"},
                                       {shape, "r_shape", "scalar"}, {prec, "prior_prec", "matrix"},
                                       {pm, "prior_pm", "vector"}};
      if (reg) {
        arrays.push_back({5, "sig_df", "scalar"});
        arrays.push_back({6, "sig_ss", "scalar"});
      }
      for (const bad_array &b : arrays) {
        const std::string e = msg(std::string(b.name) + " must be a real, full double " + b.shape + ".");
        size_t pos = b.pos;
        // The replacements often have a wrong shape as well, such as a 1-by-1 single for X or a
        // 6-by-2 int32 for r0. The message on the type must still win, so the type is checked
        // before the shape.
        r.push_back({m, "single", [pos](inputs &in, int &) {
                       set(in, pos, host_create_numeric(1, 1, mxSINGLE_CLASS)); }, e});
        r.push_back({m, "int32", [pos](inputs &in, int &) {
                       set(in, pos, host_create_numeric(6, 2, mxINT32_CLASS)); }, e});
        r.push_back({m, "logical", [pos](inputs &in, int &) {
                       set(in, pos, host_create_numeric(6, 1, mxLOGICAL_CLASS)); }, e});
        r.push_back({m, "char", [pos](inputs &in, int &) { set(in, pos, text("12")); }, e});
        // The imaginary part is zero throughout, yet the array counts as complex: its storage
        // decides, not its values.
        r.push_back({m, "complex", [pos](inputs &in, int &) {
                       set(in, pos, host_create_complex(6, 2, std::vector<double>(12, 1.0),
                                                        std::vector<double>(12, 0.0))); }, e});
        r.push_back({m, "sparse", [pos](inputs &in, int &) {
                       set(in, pos, host_create_sparse(6, 6, 4)); }, e});
        // Only scalars get this row. An empty double array has an acceptable type, so the refusal
        // needs a message of its own.
        if (std::string(b.shape) == "scalar")
          r.push_back({m, "empty scalar",
                       [pos](inputs &in, int &) { set(in, pos, host_create_matrix(0, 0, {})); },
                       msg(std::string(b.name) + " must not be empty.")});
      }
      // X has a wrong type and the seed is numeric; the seed is reported although it stands last,
      // so its checks run before those of the other inputs.
      r.push_back({m, "type check comes after the seed checks",
                   [nin](inputs &in, int &) {
                     set(in, 1, text("X"));
                     set(in, nin - 1, scalar(1));
                   },
                   msg("seed must be a string.")});
      r.push_back({m, "X without columns",
                   [](inputs &in, int &) { set(in, 1, host_create_matrix(6, 0, {})); },
                   msg("X must have at least one column.")});
      const std::string y_shape = msg("y must be a vector of as many elements as X has rows.");
      r.push_back({m, "y shorter than X",
                   [](inputs &in, int &) { set(in, 0, column({0, 1, 1, 0, 1})); }, y_shape});
      // Seven values for six rows. Refusing these too keeps a surplus response from being dropped
      // unnoticed.
      r.push_back({m, "y longer than X",
                   [](inputs &in, int &) { set(in, 0, column({0, 1, 1, 0, 1, 0, 1})); }, y_shape});
      // 2 * 3 is exactly N, so a check of the element count alone would let this through; y has to
      // be a vector as well.
      r.push_back({m, "y a 2-by-3 matrix of n elements",
                   [](inputs &in, int &) { set(in, 0, host_create_matrix(2, 3, {0, 1, 1, 0, 1, 0})); },
                   y_shape});
      r.push_back({m, "y as a row is accepted, so a short row is refused by length",
                   [](inputs &in, int &) { set(in, 0, host_create_matrix(1, 5, {0, 1, 1, 0, 1})); },
                   y_shape});
      if (reg) {
        for (double bad : std::vector<double>{NAN, INFINITY, -INFINITY})
          r.push_back({m, "y not finite",
                       [bad](inputs &in, int &) { set(in, 0, column({0.5, 1.7, bad, 0.4, 3.9, 1.1})); },
                       msg("y must hold finite values only (no NaN or Inf).")});
      } else {
        // The comparison with 0 and 1 must be exact: 1e-300 is refused although it is nearly 0.
        // The bad value sits at index 3, which the message counts from one as element 4.
        for (double bad : std::vector<double>{2.0, -1.0, 0.5, 1e-300, NAN, INFINITY})
          r.push_back({m, "y neither 0 nor 1",
                       [bad](inputs &in, int &) { set(in, 0, column({0, 1, 1, bad, 1, 0})); },
                       msg("y must hold only 0 (the zero outcome) and 1 (the one outcome); "
                           "element 4 is neither.")});
      }
      for (double bad : std::vector<double>{NAN, INFINITY, -INFINITY})
        r.push_back({m, "X not finite",
                     [bad](inputs &in, int &) {
                       std::vector<double> x = X_data;
                       // Index 7 is the second row of the second column, so a check that covered
                       // only the first column, or only the first N elements, would miss it.
                       x[7] = bad;
                       set(in, 1, host_create_matrix(N, K, x));
                     },
                     msg("X must hold finite values only (no NaN or Inf).")});
      // y is emptied along with X so that their lengths agree, 0 and 0. Otherwise the message on
      // the shape of y would be the one reported.
      r.push_back({m, "X without rows",
                   [](inputs &in, int &) {
                     set(in, 0, host_create_matrix(0, 1, {}));
                     set(in, 1, host_create_matrix(0, K, {}));
                   },
                   msg("X must have at least one row.")});
      // The values bracket the accepted range: both zeros, a negative number close to zero, the
      // values that are not finite, and 1.1e30 just above the limit of 1e30.
      for (double bad : std::vector<double>{0.0, -0.0, -0.5, -1.5, -1e-300, NAN, INFINITY, -INFINITY, 1.1e30})
        r.push_back({m, "r0 not a positive degrees of freedom",
                     [r0, bad](inputs &in, int &) { set(in, r0, scalar(bad)); },
                     msg("r0 must be a number above 0 and at most 1e30 (the degrees of freedom "
                         "of the variance scalars' prior).")});
      std::vector<std::pair<size_t, const char *>> scalars = {
          {r0, "r0"}, {nd, "ndraws"}, {nb, "nburn"}, {rate, "r_rate"}, {shape, "r_shape"}};
      if (reg) {
        scalars.push_back({5, "sig_df"});
        scalars.push_back({6, "sig_ss"});
      }
      for (const auto &sc : scalars) {
        size_t pos = sc.first;
        r.push_back({m, "scalar given as a 1-by-2 row",
                     [pos](inputs &in, int &) { set(in, pos, host_create_matrix(1, 2, {3, 3})); },
                     msg(std::string(sc.second) + " must be a single number, not an array of 2 "
                         "elements.")});
        // The message gives the number of elements, 2 * 4 = 8, not the dimensions.
        r.push_back({m, "scalar given as a 2-by-4 array",
                     [pos](inputs &in, int &) { set(in, pos, host_create_matrix(2, 4, {})); },
                     msg(std::string(sc.second) + " must be a single number, not an array of 8 "
                         "elements.")});
      }
      // Unlike r0, these two may be 0, so the refusals begin at -1e-300 below the range and at
      // 2e30 above it.
      if (reg)
        for (size_t pos : {(size_t)5, (size_t)6})
          for (double bad : std::vector<double>{-1.0, -6.0, -1e6, -1e-300, NAN, INFINITY, 2e30})
            r.push_back({m, "sig_df or sig_ss negative or not finite",
                         [pos, bad](inputs &in, int &) { set(in, pos, scalar(bad)); },
                         msg(std::string(pos == 5 ? "sig_df" : "sig_ss") +
                             " must be a number from 0 to 1e30.")});
      for (double bad : std::vector<double>{NAN, INFINITY, -INFINITY})
        r.push_back({m, "r_rate not finite",
                     [rate, bad](inputs &in, int &) { set(in, rate, scalar(bad)); },
                     msg("r_rate must be a finite number.")});
      // 1e-50 would become 0 in single precision, 1e-39 lies below the smallest normal float of
      // about 1.18e-38, and 3.5e38 exceeds the largest of about 3.40e38. A positive double is
      // therefore not enough.
      for (double bad : std::vector<double>{-1.0, -1e-300, 1e-50, 1e-39, 3.5e38})
        r.push_back({m, "r_rate outside the positive single-precision range",
                     [rate, bad](inputs &in, int &) { set(in, rate, scalar(bad)); },
                     msg("r_rate must be 0 (r kept fixed) or a positive number from 1.2e-38 to "
                         "3.4e38 (single precision).")});
      // With r_rate = 0 the shape is not used to draw r, but it still has to be finite; both rates
      // must give the same message.
      for (double rr : {0.0, 0.5})
        for (double bad : std::vector<double>{NAN, INFINITY, -INFINITY})
          r.push_back({m, "r_shape not finite, whether r is drawn or not",
                       [rate, shape, rr, bad](inputs &in, int &) {
                         set(in, rate, scalar(rr));
                         set(in, shape, scalar(bad));
                       },
                       msg("r_shape must be a finite number.")});
      // These rows rely on the r_rate of 0.5 in the valid inputs. With a rate of 0 the range is
      // not enforced, as the edge-input test shows with a shape of -3.
      for (double bad : std::vector<double>{0.0, -2.0, 1e-50, 1e39})
        r.push_back({m, "r_shape outside the positive single-precision range",
                     [shape, bad](inputs &in, int &) { set(in, shape, scalar(bad)); },
                     msg("r_shape must be a positive number from 1.2e-38 to 3.4e38 (single "
                         "precision) when r_rate is not 0.")});
      const std::string prec_shape =
          msg("prior_prec must be a k-by-k matrix, k being the number of columns of X.");
      r.push_back({m, "prior_prec short of k*k",
                   [prec](inputs &in, int &) { set(in, prec, column({1, 0, 1})); }, prec_shape});
      // Four elements are the right number for k = 2, but a 4-by-1 array is still not k-by-k.
      r.push_back({m, "prior_prec of k*k elements as a column",
                   [prec](inputs &in, int &) { set(in, prec, column({1, 0, 0, 1})); }, prec_shape});
      r.push_back({m, "prior_prec 3-by-3 with k = 2",
                   [prec](inputs &in, int &) {
                     set(in, prec, host_create_matrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
                   },
                   prec_shape});
      // The bad value stands in both mirrored places, and the message on finite values must come
      // before the one on symmetry: a difference of two NaNs or two equal infinities is NaN and
      // says nothing about symmetry.
      for (double bad : std::vector<double>{NAN, INFINITY, -INFINITY})
        r.push_back({m, "prior_prec not finite",
                     [prec, bad](inputs &in, int &) {
                       set(in, prec, host_create_matrix(K, K, {0.1, bad, bad, 0.1}));
                     },
                     msg("prior_prec must hold finite values only (no NaN or Inf).")});
      // Column-major, so element (2,1) is 0.5 and element (1,2) is 0.
      r.push_back({m, "prior_prec not symmetric",
                   [prec](inputs &in, int &) {
                     set(in, prec, host_create_matrix(K, K, {1, 0.5, 0.0, 1}));
                   },
                   msg("prior_prec must be symmetric; elements (1,2) and (2,1) differ.")});
      // The largest element is 1, which allows a difference of 1e-10; 1e-9 is ten times that and
      // has to be refused.
      r.push_back({m, "prior_prec symmetric beyond rounding only",
                   [prec](inputs &in, int &) {
                     set(in, prec, host_create_matrix(K, K, {1, 0.5, 0.5 + 1e-9, 1}));
                   },
                   msg("prior_prec must be symmetric; elements (1,2) and (2,1) differ.")});
      // The matrix is symmetric, so it gets past that check and fails on its second diagonal
      // element.
      r.push_back({m, "prior_prec with a negative diagonal",
                   [prec](inputs &in, int &) {
                     set(in, prec, host_create_matrix(K, K, {1, 0, 0, -0.1}));
                   },
                   msg("prior_prec must have a non-negative diagonal; element (2,2) is "
                       "negative.")});
      const std::string pm_shape =
          msg("prior_pm must be a vector of k elements, k being the number of columns of X.");
      r.push_back({m, "prior_pm short of k",
                   [pm](inputs &in, int &) { set(in, pm, scalar(0)); }, pm_shape});
      r.push_back({m, "prior_pm longer than k",
                   [pm](inputs &in, int &) { set(in, pm, column({0, 0.1, 0})); }, pm_shape});
      // A 2-by-2 array is no vector, whatever its element count; together with the short and long
      // rows this tests both parts of the shape rule.
      r.push_back({m, "prior_pm a 2-by-2 matrix",
                   [pm](inputs &in, int &) { set(in, pm, host_create_matrix(2, 2, {})); }, pm_shape});
      for (double bad : std::vector<double>{NAN, INFINITY})
        r.push_back({m, "prior_pm not finite",
                     [pm, bad](inputs &in, int &) { set(in, pm, column({0, bad})); },
                     msg("prior_pm must hold finite values only (no NaN or Inf).")});
      r.push_back({m, "checks run in position order: y before r0",
                   [r0](inputs &in, int &) {
                     set(in, 0, column({0, 1}));
                     set(in, r0, scalar(-1));
                   },
                   y_shape});
      // -0.5 is refused although cutting its fraction would give 0: the sign is judged on the
      // number as passed. For nburn the same -0.5 is accepted and counts as 0.
      for (double bad : std::vector<double>{-1.0, -0.5, NAN, INFINITY, -INFINITY, two31, 1e300})
        r.push_back({m, "ndraws out of range",
                     [nd, bad](inputs &in, int &) { set(in, nd, scalar(bad)); },
                     msg("ndraws must be a finite, non-negative number below 2^31.")});
      // Negative values are allowed, so the lower limit is that of int: -2^31 - 1 is the first
      // whole number below it, while -2^31 itself is accepted by other tests.
      for (double bad : std::vector<double>{NAN, INFINITY, -INFINITY, two31, -two31 - 1.0, -1e300})
        r.push_back({m, "nburn out of range",
                     [nb, bad](inputs &in, int &) { set(in, nb, scalar(bad)); },
                     msg("nburn must be a finite number within the 32-bit integer range.")});
    }
    return r;
  }();
  return rows;
}

}  // namespace

TEST_F(entry_points, refused_calls_report_what_is_wrong_and_hold_nothing) {
  // Taken before any inputs exist, so that the count can be compared once a row has released its
  // own.
  const size_t arrays_before = host_live_arrays();
  for (const refusal &row : refusals()) {
    // Each row starts from valid inputs and makes its one change, so the error can only come from
    // that change.
    inputs in = row.module->make();
    int nlhs = row.module->nlhs;
    row.change(in, nlhs);
    host_result r = call(*row.module, nlhs, in);
    EXPECT_TRUE(r.failed) << row.module->name << ": " << row.what;
    EXPECT_EQ(r.error, row.error) << row.module->name << ": " << row.what;
    // A refused call must end without outputs or console text, leaving the error as its one
    // visible result.
    EXPECT_TRUE(r.outputs.empty()) << row.module->name << ": " << row.what;
    EXPECT_TRUE(r.console.empty()) << row.module->name << ": " << row.what;
    EXPECT_EQ(host_live_allocations(), 0u) << row.module->name << ": " << row.what;
    // The inputs are live arrays themselves, so they have to go before the count can return to its
    // starting value.
    in.clear();
    EXPECT_EQ(host_live_arrays(), arrays_before) << row.module->name << ": " << row.what;
  }
}

TEST_F(entry_points, accepted_calls_give_outputs_of_the_documented_shapes) {
  struct shape_case {
    const module_case *module;
    // Rows and columns in the order of the outputs. Per-draw outputs have 12 rows, burn-in
    // included, while the per-observation ones have N = 6.
    std::vector<std::pair<size_t, size_t>> shapes;
  };
  const shape_case cases[] = {
      {&tembrik, {{12, K}, {12, 1}, {N, 1}, {12, 1}}},
      {&nuvask, {{12, K}, {N, 1}, {N, 1}, {12, 1}, {N, 1}}},
  };
  for (const shape_case &c : cases) {
    inputs in = c.module->make();
    host_result r = call(*c.module, c.module->nlhs, in);
    ASSERT_FALSE(r.failed) << c.module->name << ": " << r.error;
    // The count has to be asserted before the loop, which indexes the outputs by the length of the
    // expected list.
    ASSERT_EQ(r.outputs.size(), c.shapes.size());
    for (size_t i = 0; i < c.shapes.size(); i++) {
      EXPECT_EQ(mxGetM(r.outputs[i]), c.shapes[i].first) << c.module->name << " output " << i;
      EXPECT_EQ(mxGetN(r.outputs[i]), c.shapes[i].second) << c.module->name << " output " << i;
    }
    // Valid inputs must also run quietly: anything printed or warned about here would reach the
    // user on every ordinary call.
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_TRUE(r.console.empty());
    EXPECT_EQ(host_live_allocations(), 0u) << c.module->name;
  }
}

TEST_F(entry_points, same_phrase_reproduces_every_output_and_another_phrase_does_not) {
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make();
    // The same inputs are passed twice, so any state the first call left in the module or altered
    // in the inputs would show as a difference in bits.
    host_result first = call(*m, m->nlhs, in);
    host_result again = call(*m, m->nlhs, in);
    ASSERT_FALSE(first.failed) << first.error;
    EXPECT_TRUE(same_outputs(first, again)) << m->name;
    in.back().reset(text("another phrase"));
    host_result other = call(*m, m->nlhs, in);
    ASSERT_FALSE(other.failed) << other.error;
    // Comparing the coefficient draws is enough: if the phrase did not reach the generator, they
    // would be identical.
    EXPECT_NE(values(first.outputs[0]), values(other.outputs[0])) << m->name;
  }
}

TEST_F(entry_points, a_call_abandoned_in_the_chain_leaves_the_next_call_unchanged) {
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make();
    // The call before the failure gives the reference. The one after it must match bit for bit, so
    // an error in mid-chain may leave nothing behind that changes a later call, such as generator
    // state or a pointer to storage the host has reclaimed.
    host_result before = call(*m, m->nlhs, in);
    inputs bad = m->make();
    // Zero data and zero prior: the precision cannot be factored.
    bad[1].reset(host_create_matrix(N, K, {}));
    // The prior has to be zeroed as well as X, since the usual diagonal of 0.1 would keep the
    // precision positive definite and the call would succeed.
    bad[m == &tembrik ? 9 : 7].reset(host_create_matrix(K, K, {}));
    host_result failed = call(*m, m->nlhs, bad);
    ASSERT_TRUE(failed.failed) << m->name;
    host_result after = call(*m, m->nlhs, in);
    EXPECT_TRUE(same_outputs(before, after)) << m->name;
  }
}

TEST_F(entry_points, without_a_phrase_two_calls_in_one_clock_second_agree) {
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make();
    // One input less is still a valid count; without the phrase the clock supplies the seed.
    in.pop_back();
    // The clock has a resolution of one second: retry until both calls fall
    // within the same second.
    for (int attempt = 0; attempt < 5; attempt++) {
      // Reading the clock before and after brackets both calls: if t0 equals t1, they ran within
      // one second and must have used the same seed. Otherwise the pair proves nothing and is
      // tried again.
      time_t t0 = time(nullptr);
      host_result a = call(*m, m->nlhs, in);
      host_result b = call(*m, m->nlhs, in);
      time_t t1 = time(nullptr);
      ASSERT_FALSE(a.failed) << a.error;
      if (t0 != t1) continue;
      EXPECT_TRUE(same_outputs(a, b)) << m->name;
      break;
    }
  }
}

TEST_F(entry_points, long_phrase_fits_its_buffer_without_a_truncation_warning) {
  // The buffer holds every character of a row plus the terminator, so this
  // host never cuts a phrase; nor does Octave, whose characters are bytes.
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make();
    std::string phrase;
    // Runs through the 95 printable ASCII characters from blank to tilde, about 21 times over, so
    // a phrase with punctuation and blanks is covered along with the length.
    for (int i = 0; i < 2000; i++) phrase += (char)(' ' + i % 95);
    in.back().reset(text(phrase));
    host_result r = call(*m, m->nlhs, in);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_TRUE(r.warnings.empty()) << m->name;
    // An empty row is a phrase too.  Should the host report its copy as
    // cut, the call goes on after the module's truncation warning.
    in.back().reset(host_create_char(1, 0, ""));
    // Only failure is ruled out here, since a host may or may not report copying an empty phrase
    // as cut.
    r = call(*m, m->nlhs, in);
    EXPECT_FALSE(r.failed) << m->name << ": " << r.error;
    const std::string warning = std::string(m == &tembrik ? "tembol" : "nuvor") +
                                ": Not enough space. seed string truncated.";
    // Accepts no warnings, or any number of this one; a different warning fails the test.
    for (const std::string &w : r.warnings) EXPECT_EQ(w, warning) << m->name;
  }
}

TEST_F(entry_points, counts_are_truncated_toward_zero) {
  struct count_case {
    // The last two fields hold the whole numbers that the first two must be equivalent to.
    double ndraws, nburn, same_ndraws, same_nburn;
  };
  // Rounding to nearest would fail on 20.7 and 10.9, rounding down on -0.5 and -0.99. The last
  // row, -2147483648.5, lies below the int range until its fraction is cut, which gives exactly
  // -2^31.
  const count_case cases[] = {{20.7, 3.0, 20.0, 3.0}, {20.0, -0.5, 20.0, 0.0},
                              {10.9, 2.5, 10.0, 2.0}, {5.0, -0.99, 5.0, 0.0},
                              {20.0, -2147483648.5, 20.0, -2147483648.0}};
  for (const module_case *m : {&tembrik, &nuvask})
    for (const count_case &c : cases) {
      // Two calls with the same phrase, one with fractional counts and one with whole ones. Equal
      // bits show that the fraction has no influence at all, on the draws or on the divisor of the
      // means.
      inputs a = m->make(), b = m->make();
      a[3].reset(scalar(c.ndraws));
      a[4].reset(scalar(c.nburn));
      b[3].reset(scalar(c.same_ndraws));
      b[4].reset(scalar(c.same_nburn));
      host_result ra = call(*m, m->nlhs, a), rb = call(*m, m->nlhs, b);
      ASSERT_FALSE(ra.failed) << ra.error;
      EXPECT_EQ(mxGetM(ra.outputs[0]), (size_t)c.same_ndraws);
      EXPECT_TRUE(same_outputs(ra, rb)) << m->name << " ndraws " << c.ndraws << " nburn "
                                        << c.nburn;
    }
}

TEST_F(entry_points, zero_draws_give_empty_draws_and_zero_means) {
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make();
    // nburn stays at 3, so ndraws - nburn is -3 here; the means must come out as zeros, not as NaN
    // or a negative zero divided out.
    in[3].reset(scalar(0.0));
    host_result r = call(*m, m->nlhs, in);
    ASSERT_FALSE(r.failed) << r.error;
    for (const mxArray *out : r.outputs) {
      // With no draws the per-draw outputs have 0 rows and the means N = 6, so the row count alone
      // tells them apart.
      bool per_draw = mxGetM(out) != (size_t)N;
      EXPECT_EQ(mxGetM(out), per_draw ? 0u : (size_t)N) << m->name;
      for (double x : values(out)) EXPECT_EQ(x, 0.0) << m->name;
    }
    // The matrix of coefficients is 0-by-K, not 0-by-0, so code that indexes its columns keeps
    // working.
    EXPECT_EQ(mxGetN(r.outputs[0]), (size_t)K);
  }
}

// Outputs that hold means (zero-based positions) per module.
std::vector<size_t> mean_outputs(const module_case *m) {
  // Position 2 is the regression's only output of means; the probit has three, at 1, 2 and 4. The
  // remaining positions are in draw_outputs, and together the two lists must cover each output
  // once.
  return m == &tembrik ? std::vector<size_t>{2} : std::vector<size_t>{1, 2, 4};
}
std::vector<size_t> draw_outputs(const module_case *m) {
  return m == &tembrik ? std::vector<size_t>{0, 1, 3} : std::vector<size_t>{0, 3};
}

TEST_F(entry_points, burn_in_at_or_beyond_the_draws_leaves_the_means_zero) {
  for (const module_case *m : {&tembrik, &nuvask})
    for (double nburn : {12.0, 13.0, 2147483647.0}) {
      // The reference keeps the burn-in of 3. Burn-in 12 equals the number of draws, 13 exceeds it
      // by one, and 2147483647 is the largest int.
      inputs in = m->make(), ref = m->make();
      in[4].reset(scalar(nburn));
      host_result r = call(*m, m->nlhs, in), full = call(*m, m->nlhs, ref);
      ASSERT_FALSE(r.failed) << r.error;
      for (size_t o : mean_outputs(m))
        for (double x : values(r.outputs[o])) EXPECT_EQ(x, 0.0) << m->name << " output " << o;
      // Burn-in only decides which draws enter the means. The stored draws include the burn-in and
      // must not depend on it.
      for (size_t o : draw_outputs(m))
        EXPECT_EQ(values(r.outputs[o]), values(full.outputs[o])) << m->name << " output " << o;
    }
}

TEST_F(entry_points, extreme_negative_burn_in_weights_every_draw_without_overflow) {
  // The divisor ndraws - nburn is 12 + 2^31 here, beyond the int range.
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make(), all = m->make();
    // -2^31 is the lowest accepted burn-in. No draw has a negative index, so the same 12 draws
    // enter the means as with a burn-in of 0.
    in[4].reset(scalar(-two31));
    all[4].reset(scalar(0.0));
    host_result r = call(*m, m->nlhs, in), ref = call(*m, m->nlhs, all);
    ASSERT_FALSE(r.failed) << r.error;
    for (size_t o : mean_outputs(m)) {
      // The two runs share their sums and differ in the divisor, 2147483660 against 12.
      // Multiplying each mean by its own divisor recovers the sum, which must agree to a relative
      // 1e-9; the tiny constant covers a sum of 0.
      std::vector<double> got = values(r.outputs[o]), want = values(ref.outputs[o]);
      for (size_t j = 0; j < got.size(); j++)
        EXPECT_NEAR(got[j] * (12.0 + two31), want[j] * 12.0, 1e-9 * std::fabs(want[j]) + 1e-300)
            << m->name << " output " << o << " element " << j;
    }
  }
}

TEST_F(entry_points, fixed_r_stays_at_its_start_value_and_a_drawn_r_moves) {
  for (const module_case *m : {&tembrik, &nuvask}) {
    const size_t rate = m == &tembrik ? 7 : 5, shape = m == &tembrik ? 8 : 6;
    // Output 3 holds the draws of r in both modules, unlike the other per-draw outputs.
    const size_t r_out = 3;
    inputs drawn = m->make(), fixed = m->make();
    // Both runs get the same starting r and the same phrase, so they differ only in whether r is
    // drawn.
    for (inputs *in : {&drawn, &fixed}) (*in)[2].reset(scalar(4.0));
    drawn[rate].reset(scalar(0.5));
    drawn[shape].reset(scalar(2.0));
    fixed[rate].reset(scalar(0.0));
    host_result d = call(*m, m->nlhs, drawn), f = call(*m, m->nlhs, fixed);
    ASSERT_FALSE(d.failed || f.failed) << d.error << f.error;
    // Exact equality is meant: a fixed r is stored as passed and goes through no arithmetic that
    // could round it.
    for (double r : values(f.outputs[r_out])) EXPECT_EQ(r, 4.0) << m->name;
    std::vector<double> rd = values(d.outputs[r_out]);
    for (size_t i = 0; i < rd.size(); i++) {
      // The bounds 1e-6 and 1e8 are part of what is tested: a drawn r may not leave this interval.
      EXPECT_TRUE(rd[i] >= 1e-6 && rd[i] <= 1e8) << m->name << " draw " << i;
      if (i > 0) {
        // Two equal neighbours would mean that a draw of r was skipped or rejected without a move.
        EXPECT_NE(rd[i], rd[i - 1]) << m->name << " draw " << i;
      }
    }
    // Draw 0's coefficients are drawn alike in both runs: r comes after
    // them.  The probit's moves of r with the scale of (beta, z) and of
    // that scale alone then multiply all of them by one factor.  From
    // draw 1 on the runs differ, by the r in force and by the uniforms
    // the drawn run's update of r took from the stream.
    std::vector<double> bd = values(d.outputs[0]), bf = values(f.outputs[0]);
    // The draws are stored column by column, so bd[c * nd] is draw 0 of coefficient c and bd[c *
    // nd + 1] its draw 1.
    const size_t nd = mxGetM(d.outputs[0]);
    const double scale = bd[0] / bf[0];
    if (m == &tembrik) {
      EXPECT_EQ(scale, 1.0);
    } else {
      EXPECT_NE(scale, 1.0);
    }
    for (size_t c = 0; c < (size_t)K; c++) {
      // The factor is taken from the first coefficient; the tolerance of 1e-14 allows for the
      // rounding of the multiplication and the division.
      EXPECT_NEAR(bd[c * nd] / bf[c * nd], scale, 1e-14) << m->name;
      EXPECT_NE(bd[c * nd + 1], bf[c * nd + 1]) << m->name;
    }
  }
}

TEST_F(entry_points, latent_means_lie_on_the_side_of_each_response) {
  inputs in = probit_inputs();
  in[0].reset(column({0.0, 1.0, 1.0, -0.0, 1.0, 0.0}));  // -0 is the zero outcome
  // 400 draws less 50 of burn-in give means over 350 draws. The sign must hold for any number of
  // them, because a mean of values on one side of zero stays on that side.
  in[3].reset(scalar(400.0));
  in[4].reset(scalar(50.0));
  host_result r = call(nuvask, 5, in);
  ASSERT_FALSE(r.failed) << r.error;
  std::vector<double> z = values(r.outputs[4]);
  // Written out by hand to match the responses above, with the fourth, -0.0, on the zero side.
  const bool one[N] = {false, true, true, false, true, false};
  for (int j = 0; j < N; j++) {
    EXPECT_EQ(z[j] > 0.0, one[j]) << j;
    EXPECT_TRUE(std::isfinite(z[j])) << j;
  }
}

TEST_F(entry_points, single_observation_and_single_coefficient_run) {
  for (const module_case *m : {&tembrik, &nuvask}) {
    inputs in = m->make();
    // The value 1 is a valid response for both modules, so one change serves the two. X, the prior
    // precision and prior_pm shrink with it, or the shape checks would refuse the call.
    in[0].reset(scalar(1.0));
    in[1].reset(scalar(0.7));
    in[m == &tembrik ? 9 : 7].reset(scalar(1.0));
    in[m == &tembrik ? 10 : 8].reset(scalar(0.0));
    host_result r = call(*m, m->nlhs, in);
    ASSERT_FALSE(r.failed) << m->name << ": " << r.error;
    EXPECT_EQ(mxGetN(r.outputs[0]), 1u);
    for (const mxArray *out : r.outputs)
      for (double x : values(out)) EXPECT_TRUE(std::isfinite(x)) << m->name;
  }
}

// Errors raised inside the chains end the call with the module's prefix,
// the cause in the caller's terms and the support library's own text; the
// host reclaims the chain's storage.
TEST_F(entry_points, errors_inside_the_chain_end_the_call_and_leak_nothing) {
  // One error raised after the inputs were accepted: the change that provokes it, the console text
  // printed on the way and the final message. Both texts are compared in full.
  struct chain_error {
    const module_case *module;
    const char *what;
    std::function<void(inputs &)> change;
    const char *console;
    const char *error;
  };
  const char *cholesky =
      ": the posterior precision of the coefficients is not positive definite: columns of X "
      "that are collinear or all zero are not made up for by prior_prec, or prior_prec is not "
      "positive semi-definite, or their scale overflows (cholesky error in normal_rnd).";
  // The table keeps the c_str() pointers of these two strings, so they have to be declared before
  // it and live at least as long.
  const std::string reg_chol = std::string("tembol") + cholesky;
  const std::string pro_chol = std::string("nuvor") + cholesky;
  const std::vector<chain_error> cases = {
      {&tembrik, "all-zero column of X and row of the prior",
       [](inputs &in) {
         // The six values fill the first column and leave the second at zero. With the zero second
         // row of prior_prec, the posterior precision has a zero row and column and cannot be
         // factored.
         in[1].reset(host_create_matrix(N, K, {1, 1, 1, 1, 1, 1}));
         in[9].reset(host_create_matrix(K, K, {1, 0, 0, 0}));
       },
       "temmar: Inversion error in beta conditional \n", reg_chol.c_str()},
      {&nuvask, "all-zero column of X and row of the prior",
       [](inputs &in) {
         in[1].reset(host_create_matrix(N, K, {1, 1, 1, 1, 1, 1}));
         in[7].reset(host_create_matrix(K, K, {1, 0, 0, 0}));
       },
       "nuvor: Inversion error in beta conditional \n", pro_chol.c_str()},
      {&tembrik, "indefinite prior_prec with an all-zero X",
       [](inputs &in) {
         in[1].reset(host_create_matrix(N, K, {}));
         // [1 2; 2 1] is symmetric with a positive diagonal, so the input checks let it pass, but
         // its determinant is 1 - 4 = -3. X is zero and adds nothing, so the factorisation meets
         // this matrix as it is.
         in[9].reset(host_create_matrix(K, K, {1, 2, 2, 1}));
       },
       "", reg_chol.c_str()},
      {&nuvask, "indefinite prior_prec with an all-zero X",
       [](inputs &in) {
         in[1].reset(host_create_matrix(N, K, {}));
         in[7].reset(host_create_matrix(K, K, {1, 2, 2, 1}));
       },
       "", pro_chol.c_str()},
      {&tembrik, "a response so large that sigma2 overflows",
       [](inputs &in) {
         // The square of 1e200 would be 1e400, beyond the largest double of about 1.8e308, so the
         // sum of squares behind sigma2 becomes infinite. The input itself is finite and passes
         // the checks.
         in[0].reset(column({0.5, 1.7, 2.2, 0.4, 3.9, 1e200}));
         in[3].reset(scalar(1.0));
       },
       "",
       "tembol: the chain produced values that are not finite (NaN or Inf) in output 2: y, X or "
       "the prior are too extreme in scale for double precision; rescale them."},
      {&tembrik, "sig_ss = 0 and residuals that vanish: a sigma2 draw of 0",
       [](inputs &in) {
         // y = 0 and X = 0 fit exactly; one draw (the next would end in
         // the chain's own error), kept out of the means, r fixed, so that
         // every other output stays finite
         in[0].reset(column(std::vector<double>(N, 0.0)));
         in[1].reset(host_create_matrix(N, K, {}));
         in[3].reset(scalar(1.0));
         // A burn-in equal to the single draw keeps the zero sigma2 out of the means.
         in[4].reset(scalar(1.0));
         in[6].reset(scalar(0.0));
         in[7].reset(scalar(0.0));
       },
       "",
       "tembol: draw 1 of sigma2 is 0: with sig_ss = 0 the weighted residuals of that draw all "
       "vanish (y fitted exactly, or residuals whose squares underflow); give sig_ss above 0."},
  };
  const size_t arrays_before = host_live_arrays();
  for (const chain_error &c : cases) {
    inputs in = c.module->make();
    c.change(in);
    host_result r = call(*c.module, c.module->nlhs, in);
    EXPECT_TRUE(r.failed) << c.module->name << ": " << c.what;
    EXPECT_EQ(r.error, c.error) << c.module->name << ": " << c.what;
    // Some causes print a line to the console before the error and others do not, so an empty
    // string in the table is a requirement too.
    EXPECT_EQ(r.console, c.console) << c.module->name << ": " << c.what;
    // The chain's storage must be gone although the error cut the chain short in mid-run.
    EXPECT_EQ(host_live_allocations(), 0u) << c.module->name << ": " << c.what;
    in.clear();
    EXPECT_EQ(host_live_arrays(), arrays_before) << c.module->name << ": " << c.what;
  }
}

// prior_prec is symmetric when its mirrored elements differ by at most
// 1e-10 of its largest element (in magnitude), at every scale.
TEST_F(entry_points, symmetry_of_prior_prec_is_judged_relative_to_its_largest_element) {
  struct sym_case {
    double diag, low, off, diff;  // [diag, off + diff; off, low], column-major
    bool accepted;
  };
  // The rows come mostly in pairs around the limit. With a largest element of 1e6 it is 1e6 *
  // 1e-10 = 1e-4, so 0.5e-4 passes and 2e-4 fails. A fixed tolerance would break at one of the
  // scales: 1e-10 would accept the refused difference of 2e-22.
  const sym_case cases[] = {
      {1.0, 1.0, 0.5, 0.5e-10, true},      {1.0, 1.0, 0.5, 2e-10, false},
      {1e6, 1e6, 0.5e6, 0.5e-4, true},     {1e6, 1e6, 0.5e6, 2e-4, false},
      {1e12, 1e12, 0.5e12, 50.0, true},    {1e12, 1e12, 0.5e12, 200.0, false},
      {1e-6, 1e-6, 0.5e-6, 0.5e-16, true}, {1e-6, 1e-6, 0.5e-6, 2e-16, false},
      {1e-12, 1e-12, 0.5e-12, 2e-22, false},
      // the largest element sets the scale, not the pair compared
      {1e6, 1.0, 1e-3, 0.5e-4, true},      {1e6, 1.0, 1e-3, 2e-4, false},
  };
  for (const module_case *m : {&tembrik, &nuvask}) {
    const bool reg = m == &tembrik;
    const std::string prefix = reg ? "tembol" : "nuvor";
    for (const sym_case &c : cases) {
      inputs in = m->make();
      set(in, reg ? 9 : 7, host_create_matrix(K, K, {c.diag, c.off, c.off + c.diff, c.low}));
      // the probit's fixture data are separable, so at the smallest
      // precisions its posterior is nearly improper, which a learned r
      // finds within a few draws; here only the check of prior_prec counts
      if (!reg) set(in, 5, scalar(0.0));
      host_result r = call(*m, m->nlhs, in);
      const std::string what = std::string(m->name) + ": diagonal " + std::to_string(c.diag) +
                               ", elements " + std::to_string(c.off) + " apart by " +
                               std::to_string(c.diff);
      // An accepted matrix has to carry the whole call to its end, so it must also be positive
      // enough for the chain to factor.
      if (c.accepted) {
        EXPECT_FALSE(r.failed) << what << ": " << r.error;
      } else {
        EXPECT_TRUE(r.failed) << what;
        EXPECT_EQ(r.error, prefix + ": prior_prec must be symmetric; elements (1,2) and (2,1) differ.")
            << what;
      }
    }
  }
}

// Inputs at the edges of what is accepted give finite outputs.
TEST_F(entry_points, edge_inputs_that_are_valid_models_run) {
  struct edge {
    const char *what;
    // One change serves both modules; reg selects the positions, which differ from r_rate on.
    std::function<void(inputs &, bool reg)> change;
  };
  const std::vector<edge> cases = {
      {"y and prior_pm as rows",
       [](inputs &in, bool reg) {
         std::vector<double> y = reg ? y_reg : y_bin;
         // y and prior_pm are vectors in either orientation: here both are rows, while the valid
         // inputs give them as columns.
         in[0].reset(host_create_matrix(1, N, y));
         in[reg ? 10 : 8].reset(host_create_matrix(1, K, {0.0, 0.1}));
       }},
      {"r_shape of any sign while r stays fixed",
       [](inputs &in, bool reg) {
         in[reg ? 7 : 5].reset(scalar(0.0));
         in[reg ? 8 : 6].reset(scalar(-3.0));
       }},
      {"gamma prior at the ends of the single-precision range",
       [](inputs &in, bool reg) {
         // 1e30 lies well inside the single-precision range, so the checks pass, and the chain has
         // to keep r finite under so extreme a prior.
         in[reg ? 7 : 5].reset(scalar(1e30));
         in[reg ? 8 : 6].reset(scalar(1e30));
       }},
      {"tiny and huge r0", [](inputs &in, bool) { in[2].reset(scalar(1e-30)); }},
      {"huge r0", [](inputs &in, bool) { in[2].reset(scalar(1e30)); }},
      // the probit's outcomes are separable in x, so with a flat prior its
      // posterior is improper; with r learned as well the joint move of r
      // and the coefficients' scale finds the ridge to infinity within a
      // few draws (and ends with the Cholesky report), so r stays fixed
      {"zero prior precision", [](inputs &in, bool reg) {
         in[reg ? 9 : 7].reset(host_create_matrix(K, K, {}));
         in[reg ? 10 : 8].reset(column({0.0, 0.0}));
         if (!reg) in[5].reset(scalar(0.0));
       }},
      {"prior_prec symmetric to rounding",
       [](inputs &in, bool reg) {
         // Neighbouring doubles near 0.03 are about 3.5e-18 apart, so adding 1e-17 does change the
         // value. The difference is far below the limit of 0.1 * 1e-10 = 1e-11.
         in[reg ? 9 : 7].reset(host_create_matrix(K, K, {0.1, 0.03, 0.03 + 1e-17, 0.1}));
       }},
  };
  for (const module_case *m : {&tembrik, &nuvask})
    for (const edge &e : cases) {
      inputs in = m->make();
      e.change(in, m == &tembrik);
      host_result r = call(*m, m->nlhs, in);
      ASSERT_FALSE(r.failed) << m->name << ": " << e.what << ": " << r.error;
      for (const mxArray *out : r.outputs)
        for (double x : values(out)) EXPECT_TRUE(std::isfinite(x)) << m->name << ": " << e.what;
    }
}

// The process's present address space, from /proc/self/statm.
double address_space_bytes() {
  // The first number in statm is the total size of the process in pages; it stays 0 if the file
  // cannot be opened or parsed.
  unsigned long long pages = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return (double)pages * (double)sysconf(_SC_PAGESIZE);
}

// A call whose outputs (counted twice: the host copies them on return) and
// working storage exceed the memory available to the process is refused
// before anything is allocated, with what it needs.  The cases: 2^31 - 1
// draws of 1000 coefficients (17 TB) and of one (34 GB or more, the call
// that once ran Octave out of memory); and, under an address-space limit
// that leaves 1.5 times the outputs free, a call that fits once but not
// twice over.
TEST_F(entry_points, calls_too_large_for_the_memory_available_are_refused_before_allocating) {
  const double phys = (double)sysconf(_SC_PHYS_PAGES) * (double)sysconf(_SC_PAGESIZE);
  struct big {
    int k;
    // A double, as the module receives it; the product with k and the element size then cannot
    // overflow an integer.
    double ndraws;
    double at_least_gb;
    bool limit;  // run under an address-space limit of 1.5 times the outputs
  };
  // For the second case the probit's outputs take 20e6 * 2 * 8 bytes = 0.32 GB, or 0.64 GB counted
  // twice, hence the lower bound of 0.6. The limit leaves 0.48 GB free, enough for one copy and
  // not for two.
  std::vector<big> cases = {{1000, 2147483647.0, 17000.0, false},
                            {1, 20e6, 0.6, true}};
  // Added only where physical memory is below 30 GB, so that the outputs of at least 34 GB cannot
  // fit and a refusal is certain to be right.
  if (phys < 30e9) cases.push_back({1, 2147483647.0, 34.0, false});
  for (const module_case *m : {&tembrik, &nuvask})
    for (const big &b : cases) {
      inputs in = m->make();
      const bool reg = m == &tembrik;
      // X, prior_prec and prior_pm are all rebuilt for the new k. If one kept its old size, a
      // shape check would refuse the call before the memory check was reached.
      in[1].reset(host_create_matrix(N, b.k, std::vector<double>((size_t)N * b.k, 1.0)));
      std::vector<double> eye((size_t)b.k * b.k, 0.0);
      for (int i = 0; i < b.k; i++) eye[(size_t)i * b.k + i] = 1.0;
      in[reg ? 9 : 7].reset(host_create_matrix(b.k, b.k, eye));
      in[reg ? 10 : 8].reset(column(std::vector<double>(b.k, 0.0)));
      in[3].reset(scalar(b.ndraws));
      struct rlimit old;
      ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
      if (b.limit) {
        // Each draw stores k coefficients plus sigma2 and r in the regression, or plus r alone in
        // the probit. The N-long means are left out as negligible.
        const double outputs = b.ndraws * (b.k + (reg ? 2 : 1)) * 8.0;
        struct rlimit lim = old;
        lim.rlim_cur = (rlim_t)(address_space_bytes() + 1.5 * outputs);
        // If the process already runs under a tighter limit, the case is skipped. Nothing has been
        // changed at this point, so nothing has to be restored.
        if (old.rlim_cur != RLIM_INFINITY && lim.rlim_cur > old.rlim_cur) continue;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &lim), 0);
      }
      const size_t arrays_before = host_live_arrays();
      host_result r = call(*m, m->nlhs, in);
      // The limit applies to the whole process and has to be lifted before any ASSERT: a failing
      // one returns from the test at once and would leave the following tests short of memory.
      if (b.limit) setrlimit(RLIMIT_AS, &old);
      ASSERT_TRUE(r.failed) << m->name << " k " << b.k;
      char lead_text[128];
      std::snprintf(lead_text, sizeof lead_text, "%s: ndraws = %.0f with a 6-by-%d X needs ",
                    reg ? "tembol" : "nuvor", b.ndraws, b.k);
      const std::string lead = lead_text;
      EXPECT_EQ(r.error.compare(0, lead.size(), lead), 0) << r.error;
      // atof starts right after the lead text, where the message states the amount in GB, and
      // stops at the first character that is not part of a number.
      double gb = std::atof(r.error.c_str() + lead.size());
      EXPECT_GE(gb, b.at_least_gb) << r.error;
      EXPECT_NE(r.error.find("GB for its outputs (twice: the host copies them on return) and "
                             "working storage, more than the "),
                std::string::npos) << r.error;
      EXPECT_NE(r.error.find("GB of memory available to this process."), std::string::npos)
          << r.error;
      // Together with the array count below, this shows that the refusal came before the outputs
      // or the working storage were taken.
      EXPECT_EQ(host_live_allocations(), 0u);
      EXPECT_EQ(host_live_arrays(), arrays_before);
    }
}
