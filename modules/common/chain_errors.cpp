/* Errors raised deep in the support library, given the module's prefix and
 * their cause (see chain_errors.h).
 *
 * The entry point's checks leave few ways for the chain to fail: a
 * posterior precision that is not positive definite (collinear or zero
 * columns of X that the prior does not make up for, or an indefinite
 * prior), exhausted memory, or numbers driven out of range by extreme
 * data.  Each known text of the support library maps to the sentence that
 * names its cause in the caller's terms; any other text still gets the
 * prefix.
 */
#include "chain_errors.h"

#include <stdio.h>
#include <string.h>

#include "distributions.h"
#include "mex.h"

static const char *error_prefix = NULL;

/* The host may read the text after control has left this module. */
static char message[1024];

struct cause {
    const char *start; /* the support library's text begins so */
    const char *sentence;
};

static const cause causes[] = {
    {"cholesky error in normal_rnd",
     "the posterior precision of the coefficients is not positive definite: columns of X "
     "that are collinear or all zero are not made up for by prior_prec, or prior_prec is "
     "not positive semi-definite, or their scale overflows"},
    {"Problem generating chi-squared deviate",
     "a chi-square degrees of freedom (r + 1, or n + sig_df) is not positive in single "
     "precision"},
    {"Problem generating gamma deviate",
     "the gamma prior of r (r_rate, r_shape) is not positive in single precision"},
    {"erfinv --Illegal Argument",
     "a latent response's interval lies too far in the tail of its normal distribution: "
     "the linear predictor has become extreme (check the scale of X and of the prior)"},
    {"truncn_rnd:",
     "a latent response's mean or variance has become NaN, infinite or negative: the "
     "linear predictor or the variance scalars overflowed (check the scale of X, r0 and "
     "the prior)"},
    {"Out of memory", "the machine ran out of memory during the chain"},
    {"normal_rnd: out of memory", "the machine ran out of memory during the chain"},
};

static void raise_with_cause(const char *text)
{
    mexErrMsgTxt(chain_error_text(text));
}

void set_error_prefix(const char *prefix)
{
    error_prefix = prefix;
    set_host_error(prefix ? raise_with_cause : NULL);
}

const char *chain_error_text(const char *text)
{
    if (!text)
        text = "";
    if (!error_prefix)
        return text;
    size_t lp = strlen(error_prefix);
    if (strncmp(text, error_prefix, lp) == 0 && text[lp] == ':')
        return text;
    const char *sentence = "the chain stopped";
    for (const cause &c : causes)
        if (strncmp(text, c.start, strlen(c.start)) == 0) {
            sentence = c.sentence;
            break;
        }
    /* the original text without its trailing blanks and new lines */
    size_t len = strlen(text);
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\n'))
        len--;
    if (len > 400)
        len = 400;
    snprintf(message, sizeof message, "%s: %s (%.*s).", error_prefix, sentence, (int)len, text);
    return message;
}
