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
 * The poll rides on the chain's range storage: the entry point hands
 * module_alloc to the matrix library, and every draw takes scratch storage
 * (the inverse, the Cholesky draw, the truncated draws), so a pending
 * interrupt is seen within one draw.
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
