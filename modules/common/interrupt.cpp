/* Ctrl-C during a long chain (see interrupt.h). */
#include "interrupt.h"

#include <signal.h>

#include "mex.h"

/* Octave's mex.h defines HAVE_OCTAVE; the MEX file is linked against
 * liboctave, which holds these two (declared in its quit.h). */
#ifdef HAVE_OCTAVE
extern "C" {
extern volatile sig_atomic_t octave_signal_caught;
void octave_handle_signal(void);
}
#endif

void poll_interrupt(void)
{
#ifdef HAVE_OCTAVE
    if (octave_signal_caught) {
        octave_signal_caught = 0;
        octave_handle_signal();
    }
#endif
}

void *module_alloc(size_t size)
{
    poll_interrupt();
    return mxMalloc(size);
}
