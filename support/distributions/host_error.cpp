/* The one way out of the support library to the host's error call (see
 * distributions.h).  A module replaces the routine at run time rather than
 * at link time, so the same sources behave the same in every build: our
 * own host, GNU Octave, MATLAB, on any linker. */
#include "distributions.h"

#include "mex.h"

static void (*error_routine)(const char *text) = 0;

void set_host_error(void (*raise)(const char *text))
{
    error_routine = raise;
}

void host_error(const char *text)
{
    if (error_routine)
        error_routine(text);
    /* reached only when no routine is set, or one returned after all */
    mexErrMsgTxt(text);
    /* mexErrMsgTxt never returns; GNU Octave's header does not say so */
#if defined(__GNUC__)
    __builtin_unreachable();
#endif
}
