/* Ctrl-C during a long chain.
 *
 * GNU Octave's MEX interface has no interrupt query, but an Octave MEX file
 * is linked against liboctave, whose signal handler raises the flag
 * octave_signal_caught; octave_handle_signal() then turns a pending Ctrl-C
 * into Octave's own interrupt, which unwinds the call (Octave reclaims the
 * mxMalloc storage and the arrays of an abandoned call).  This is exactly
 * what Octave's own loops do between steps.  Built for any other host
 * (ours, MATLAB) the poll does nothing.
 *
 * The chains themselves hold no poll.  The entry point hands module_alloc
 * to the matrix library as its allocator, and every draw takes scratch
 * storage (the inverse, the Cholesky draw, the truncated draws), so a
 * pending interrupt is seen within one draw; and it hands poll_interrupt
 * to mat_set_poll, which the LU, inverse and Cholesky routines call once
 * per column, so that a single draw with thousands of coefficients is
 * interrupted within a column, not after minutes.
 */
#ifndef MODULES_INTERRUPT_H
#define MODULES_INTERRUPT_H

#include <stddef.h>

/* Ends the call through the host's interrupt when the user has pressed
 * Ctrl-C; returns otherwise. */
void poll_interrupt(void);

/* mxMalloc after poll_interrupt(): the allocator the entry points hand to
 * the matrix library. */
void *module_alloc(size_t size);

#endif
