// Host errors raised deep in the support library, as the modules report
// them: the module's prefix, the cause in the caller's terms, the library's
// own text.
#include <gtest/gtest.h>

#include <string>

#include "chain_errors.h"
#include "matrix.h"
#include "mexhost.h"
#include "random.h"

// Checks how a text raised by the support library becomes the message a module reports. The first
// test feeds chain_error_text a table of texts: a known one gains the prefix and its cause, an
// unknown one a general phrase, and one already starting with "nuvor: " passes unchanged. The
// second raises real errors in genchisq and normal_rnd under host_run and reads the decorated text
// from the result. The prefix is shared state, so each test sets its own and resets it to null at
// the end.
TEST(chain_errors, library_texts_get_the_prefix_and_their_cause) {
  const struct {
    const char *text, *want;
  } rows[] = {
      {"cholesky error in normal_rnd \n",
       "nuvor: the posterior precision of the coefficients is not positive definite: columns "
       "of X that are collinear or all zero are not made up for by prior_prec, or prior_prec "
       "is not positive semi-definite, or their scale overflows (cholesky error in normal_rnd)."},
      {"Problem generating chi-squared deviate",
       "nuvor: a chi-square degrees of freedom (r + 1, or n + sig_df) is not positive in "
       "single precision (Problem generating chi-squared deviate)."},
      {"Problem generating gamma deviate",
       "nuvor: the gamma prior of r (r_rate, r_shape) is not positive in single precision "
       "(Problem generating gamma deviate)."},
      {"erfinv --Illegal Argument to Inverse \n",
       "nuvor: a latent response's interval lies too far in the tail of its normal "
       "distribution: the linear predictor has become extreme (check the scale of X and of "
       "the prior) (erfinv --Illegal Argument to Inverse)."},
      {"Out of memory", "nuvor: the machine ran out of memory during the chain (Out of memory)."},
      {"something else", "nuvor: the chain stopped (something else)."},
      {"nuvorish: not ours", "nuvor: the chain stopped (nuvorish: not ours)."},
      {"", "nuvor: the chain stopped ()."},
      // the entry point's own messages stay as they are
      {"nuvor: out of memory.", "nuvor: out of memory."},
      {"nuvor: 9 or 10 inputs required.", "nuvor: 9 or 10 inputs required."},
  };
  set_error_prefix("nuvor");
  for (const auto &r : rows) EXPECT_EQ(std::string(chain_error_text(r.text)), r.want) << r.text;
  set_error_prefix(nullptr);
  // Without a prefix the text comes back as raised, including the trailing blank and newline that
  // decorating strips.
  EXPECT_EQ(std::string(chain_error_text("cholesky error in normal_rnd \n")),
            "cholesky error in normal_rnd \n");
}

TEST(chain_errors, errors_raised_inside_the_library_reach_the_host_decorated) {
  set_error_prefix("tembol");
  host_set_echo(false);
  host_result chi = host_run([] { genchisq(-1.0f); });
  EXPECT_TRUE(chi.failed);
  EXPECT_EQ(chi.console, " Value of DF:    -1.000000E+00\n");
  EXPECT_EQ(chi.error,
            "tembol: a chi-square degrees of freedom (r + 1, or n + sig_df) is not positive in "
            "single precision (Problem generating chi-squared deviate).");
  // The matrix [1 2; 2 1] is symmetric but not positive definite: after the first pivot of 1 the
  // second is 1 - 2 * 2 = -3, so its Cholesky factorisation must fail.
  double row0[2] = {1.0, 2.0}, row1[2] = {2.0, 1.0}, *a[2] = {row0, row1}, out[2];
  host_result chol = host_run([&] { normal_rnd(a, 2, out); });
  EXPECT_TRUE(chol.failed);
  EXPECT_EQ(chol.error.rfind("tembol: the posterior precision of the coefficients", 0), 0u)
      << chol.error;
  set_error_prefix(nullptr);
}
