// Progress lines of the two chains through our host: silent unless
// GIBBS_PROGRESS asks for them, the lines' form when it does, and the same
// draws either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mexhost.h"

#ifndef NUVASK_MODULE
#error "NUVASK_MODULE must name the built probit plug-in"
#endif
#ifndef TEMBRIK_MODULE
#error "TEMBRIK_MODULE must name the built regression plug-in"
#endif

namespace {

// Runs both plug-ins on one small fixed data set and checks the console text and output arrays
// that each host call returns. Every test sets or clears GIBBS_PROGRESS before calling run, which
// opens the module, makes one seeded call and closes it again. Since the data and seed phrase stay
// the same, two runs of equal length can be compared bit for bit by same_outputs. The fixture puts
// the caller's environment value back after each test.
mxArray *scalar(double x) { return host_create_matrix(1, 1, {x}); }

const int N = 6, K = 2;
// Stored column by column: the first six values are the intercept column, the last six the
// covariate.
const std::vector<double> X_data = {1, 1, 1, 1, 1, 1, -1.2, 0.3, 0.8, -0.4, 1.9, 0.1};
const std::vector<double> y_reg = {0.5, 1.7, 2.2, 0.4, 3.9, 1.1};
const std::vector<double> y_bin = {0, 1, 1, 0, 1, 0};

struct chain_case {
  const char *name;
  const char *path;
  int nlhs;
};
const chain_case cases[] = {{"tembrik", TEMBRIK_MODULE, 4}, {"nuvask", NUVASK_MODULE, 5}};

// A seeded call with r drawn, ndraws draws of which 3 are burn-in.
host_result run(const chain_case &c, int ndraws) {
  std::string why;
  host_module *m = host_open(c.path, &why);
  // An ASSERT macro can't be used in a function that returns a value, so the failure is recorded
  // here and the next line leaves before m is used.
  EXPECT_NE(m, nullptr) << why;
  if (!m) return host_result();
  // The regression call takes two extra scalars in the middle, 12 arguments against 10, so their
  // position matters.
  bool reg = std::strcmp(c.name, "tembrik") == 0;
  std::vector<host_array> in;
  in.emplace_back(host_create_matrix(N, 1, reg ? y_reg : y_bin));
  in.emplace_back(host_create_matrix(N, K, X_data));
  in.emplace_back(scalar(4.0));
  in.emplace_back(scalar(ndraws));
  in.emplace_back(scalar(3.0));
  if (reg) {
    in.emplace_back(scalar(2.0));
    in.emplace_back(scalar(1.5));
  }
  in.emplace_back(scalar(0.5));
  in.emplace_back(scalar(2.0));
  in.emplace_back(host_create_matrix(K, K, {0.1, 0.0, 0.0, 0.1}));
  in.emplace_back(host_create_matrix(K, 1, {0.0, 0.1}));
  // 14 is the length of the phrase and must change with it.
  in.emplace_back(host_create_char(1, 14, "progress lines"));
  // These pointers are only borrowed; the vector in must outlive the call.
  std::vector<const mxArray *> raw;
  for (const host_array &a : in) raw.push_back(a.get());
  host_result r = host_call(m, c.nlhs, raw);
  host_close(m);
  return r;
}

// Bytes are compared, so equal NaNs match while 0.0 and -0.0 differ. A failed call equals nothing,
// not even another failed one.
bool same_outputs(const host_result &a, const host_result &b) {
  if (a.failed || b.failed || a.outputs.size() != b.outputs.size()) return false;
  for (size_t i = 0; i < a.outputs.size(); i++) {
    size_t bytes = mxGetNumberOfElements(a.outputs[i]) * sizeof(double);
    if (bytes != mxGetNumberOfElements(b.outputs[i]) * sizeof(double)) return false;
    // The test on bytes keeps memcmp away from the data pointers of empty arrays.
    if (bytes && std::memcmp(mxGetPr(a.outputs[i]), mxGetPr(b.outputs[i]), bytes) != 0)
      return false;
  }
  return true;
}

// A final newline adds no empty entry, and empty text gives no lines.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

class progress : public ::testing::Test {
 protected:
  void SetUp() override {
    host_set_echo(false);
    const char *old = std::getenv("GIBBS_PROGRESS");
    had = old != nullptr;
    // Copied because a later setenv may invalidate the pointer from getenv; had tells an unset
    // variable from an empty one.
    if (had) saved = old;
  }
  void TearDown() override {
    if (had)
      setenv("GIBBS_PROGRESS", saved.c_str(), 1);
    else
      unsetenv("GIBBS_PROGRESS");
  }
  bool had = false;
  std::string saved;
};

TEST_F(progress, chains_are_silent_unless_asked) {
  for (const chain_case &c : cases) {
    unsetenv("GIBBS_PROGRESS");
    host_result quiet = run(c, 40);
    ASSERT_FALSE(quiet.failed) << quiet.error;
    EXPECT_EQ(quiet.console, "") << c.name;
    for (const char *off : {"", "0", "-2", "off", "No", "FALSE", "nan"}) {
      setenv("GIBBS_PROGRESS", off, 1);
      host_result r = run(c, 40);
      EXPECT_EQ(r.console, "") << c.name << " with GIBBS_PROGRESS=\"" << off << "\"";
      EXPECT_TRUE(same_outputs(r, quiet)) << c.name;
    }
  }
}

TEST_F(progress, lines_give_draws_elapsed_and_time_left_and_leave_the_draws_alone) {
  for (const chain_case &c : cases) {
    unsetenv("GIBBS_PROGRESS");
    host_result quiet = run(c, 25);
    // An interval far below one draw's time: a line after every draw.
    setenv("GIBBS_PROGRESS", "1e-12", 1);
    host_result loud = run(c, 25);
    ASSERT_FALSE(loud.failed) << loud.error;
    EXPECT_TRUE(same_outputs(loud, quiet)) << c.name;
    std::vector<std::string> got = lines(loud.console);
    // Draws 1 to 24 give one line each and the last draw gives the closing line, 25 in all. The
    // assertion also guards the indexing below.
    ASSERT_EQ(got.size(), 25u) << loud.console;
    const std::regex draw(std::string(c.name) +
                          ": draw ([0-9]+) of 25 \\(([0-9]+)%\\), [0-9.]+ s elapsed, "
                          "about [0-9.]+ s left");
    for (int i = 0; i < 24; i++) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(got[i], m, draw)) << got[i];
      EXPECT_EQ(std::stoi(m[1]), i + 1);
      // 25 divides 100, so no rounding arises: i = 0 gives 4 and i = 23 gives 96.
      EXPECT_EQ(std::stoi(m[2]), 100 * (i + 1) / 25);
    }
    EXPECT_TRUE(std::regex_match(got[24], std::regex(std::string(c.name) +
                                                     ": 25 draws done in [0-9.]+ s")))
        << got[24];
  }
}

TEST_F(progress, a_word_asks_for_a_line_every_ten_seconds) {
  // A short chain ends long before ten seconds: the closing line only.
  setenv("GIBBS_PROGRESS", "on", 1);
  for (const chain_case &c : cases) {
    host_result r = run(c, 30);
    std::vector<std::string> got = lines(r.console);
    ASSERT_EQ(got.size(), 1u) << r.console;
    // rfind with position 0 tests for a prefix, leaving the elapsed time unchecked.
    EXPECT_EQ(got[0].rfind(std::string(c.name) + ": 30 draws done in ", 0), 0u) << got[0];
  }
}

TEST_F(progress, a_chain_without_draws_prints_nothing) {
  setenv("GIBBS_PROGRESS", "1e-12", 1);
  for (const chain_case &c : cases) {
    // The burn-in argument stays 3, above the zero draws, and the call must still succeed.
    host_result r = run(c, 0);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.console, "") << c.name;
  }
}

}  // namespace
