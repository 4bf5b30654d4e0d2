/* Errors raised deep in the support library, as the user sees them.
 *
 * The generators, the Cholesky draw and the inverse error function raise
 * their own texts ("cholesky error in normal_rnd \n", "Problem generating
 * gamma deviate", ...) through the support library's host_error.  While a
 * module's prefix is set, host_error goes through chain_errors.cpp, which
 * leaves the entry point's own messages (those starting with the module's
 * prefix) as they are and gives any other text the prefix and a sentence
 * saying what in the data or the prior causes it, followed by the
 * original text in parentheses.  The chains raise their own library-side
 * texts through host_error too.
 */
#ifndef MODULES_CHAIN_ERRORS_H
#define MODULES_CHAIN_ERRORS_H

/* The prefix ("nuvor", "tembol") of the module now running; set by the
 * entry point at the start of every call, which also routes the support
 * library's host errors through chain_error_text (null undoes both).  The
 * text must outlive the module. */
void set_error_prefix(const char *prefix);

/* The text a host error with the given text raises while prefix is set:
 * unchanged when it already starts with "<prefix>:", else the prefix, the
 * cause and the original text.  Points into a module-wide buffer. */
const char *chain_error_text(const char *text);

#endif
