/* Progress lines for long chains, on request only.
 *
 * A caller who sets the environment variable GIBBS_PROGRESS sees, every
 * few seconds while a chain runs, a console line with the draws done, the
 * time elapsed and an estimate of the time left, and one line when the
 * chain ends:
 *
 *   tembrik: draw 1200 of 5000 (24%), 12.0 s elapsed, about 38.0 s left
 *   tembrik: 5000 draws done in 50.1 s
 *
 * GIBBS_PROGRESS holds the seconds between lines ("5", "0.5"); a value that
 * is not a number ("on", "yes") asks for a line every 10 seconds; unset,
 * empty, 0 or less, "off", "no" and "false" leave the chain silent.  The
 * variable is read once per call, when the chain starts, and so is
 * GIBBS_PROGRESS_LABEL: when it is set (chains_run sets "chain 2 of 4"),
 * it follows the module's name in every line,
 *
 *   tembrik: chain 2 of 4: draw 1200 of 5000 (24%), 12.0 s elapsed, ...
 *
 * Off, the only cost is the test of one flag per draw; on, one reading of
 * the monotonic clock per draw.  Nothing here touches the random stream or
 * the outputs, so the draws are the same either way.
 *
 * Each chain includes this file once and keeps its own state (one chain per
 * module, run on the host's calling thread):
 *   progress_start(module name, ndraws)   before the first draw
 *   progress_draw(draws done)             at the end of every draw
 */
#ifndef GIBBS_PROGRESS_H
#define GIBBS_PROGRESS_H

#include <chrono>
#include <stdio.h>
#include <stdlib.h>

#include "mex.h"

static int progress_on = 0;
static const char *progress_module = "";
static char progress_label[64] = "";
static int progress_total = 0;
static double progress_every = 10.0;
static double progress_begin = 0.0;
static double progress_next = 0.0;

static double progress_clock(void)
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/* "12.3 s", "4 min 05 s", "2 h 07 min". */
static void progress_duration(char *buf, size_t size, double s)
{
    if (s < 60.0) {
        snprintf(buf, size, "%.1f s", s);
    } else if (s < 3600.0) {
        long t = (long)(s + 0.5);
        snprintf(buf, size, "%ld min %02ld s", t / 60, t % 60);
    } else {
        long t = (long)(s / 60.0 + 0.5);
        snprintf(buf, size, "%ld h %02ld min", t / 60, t % 60);
    }
}

/* The host shows module text as it is printed only once it is flushed:
 * MATLAB's command window when it is drawn, our own host when its standard
 * output is.  Octave shows mexPrintf text at once.  Our host's mex.h (also
 * the stand-in for MATLAB's in a build test) has no evaluator to call. */
static void progress_flush(void)
{
#if defined(MATLAB_MEX_FILE) && !defined(GIBBS_HOST_MEX_H)
    mexEvalString("drawnow;");
#endif
    fflush(stdout);
}

/* Whether text is one of the words that switch the lines off, in any case. */
static int progress_refused(const char *text)
{
    static const char *const words[] = {"off", "no", "false"};
    for (int w = 0; w < 3; w++) {
        const char *a = text, *b = words[w];
        while (*a != '\0' && (*a == *b || *a - 'A' + 'a' == *b)) {
            a++;
            b++;
        }
        if (*a == '\0' && *b == '\0')
            return 1;
    }
    return 0;
}

static void progress_start(const char *module, int ndraws)
{
    progress_on = 0;
    const char *text = getenv("GIBBS_PROGRESS");
    if (text == NULL || *text == '\0' || ndraws <= 0)
        return;
    char *end = NULL;
    double every = strtod(text, &end);
    if (end == text) {
        if (progress_refused(text))
            return;
        every = 10.0;
    } else if (!(every > 0.0)) {
        return; /* 0, a negative number or NaN */
    }
    progress_module = module;
    /* the label with its separator, cut to the buffer */
    const char *label = getenv("GIBBS_PROGRESS_LABEL");
    if (label != NULL && *label != '\0')
        snprintf(progress_label, sizeof progress_label, " %.50s:", label);
    else
        progress_label[0] = '\0';
    progress_total = ndraws;
    progress_every = every;
    progress_begin = progress_clock();
    progress_next = progress_begin + every;
    progress_on = 1;
}

static void progress_report(int done)
{
    double now = progress_clock();
    double elapsed = now - progress_begin;
    char spent[32], left[32];
    if (done >= progress_total) {
        progress_duration(spent, sizeof spent, elapsed);
        mexPrintf("%s:%s %d draws done in %s\n", progress_module, progress_label, done, spent);
        progress_flush();
        progress_on = 0;
        return;
    }
    if (now < progress_next)
        return;
    /* The next line is due a whole interval after this one, however long
     * a single draw took. */
    progress_next = now + progress_every;
    progress_duration(spent, sizeof spent, elapsed);
    progress_duration(left, sizeof left, elapsed / done * (double)(progress_total - done));
    mexPrintf("%s:%s draw %d of %d (%d%%), %s elapsed, about %s left\n", progress_module,
              progress_label, done, progress_total, (int)(100.0 * done / progress_total), spent,
              left);
    progress_flush();
}

static inline void progress_draw(int done)
{
    if (progress_on)
        progress_report(done);
}

#endif /* GIBBS_PROGRESS_H */
