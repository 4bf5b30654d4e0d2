// The thread count: GIBBS_THREADS when it holds a whole number from 1 to
// 64, else the processors the process may use (the hardware threads, the
// affinity mask, a cgroup CPU quota rounded up to whole processors), at
// most 8.  The rule is held on made-up machines through par_threads_given;
// par_threads must apply it to what this machine reports.
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include "matrix.h"

namespace {

// Feeds a table of machines to par_threads_given three times: with no setting, with each valid
// setting, and with settings that must be ignored. The table's expected count applies to the first
// and the last, while a valid setting wins on every machine. The final test collects this
// machine's figures itself and requires par_threads to agree with par_threads_given on them. It
// changes GIBBS_THREADS for the whole process and leaves it unset.
struct Machine {
    const char *what;
    unsigned hardware;
    int bound;            // processors in the affinity mask, 0: not known
    const char *cpu_max;  // text of the cgroup's cpu.max, NULL: none
    int expected;         // the default count on it
};

// The expected count is the smallest of the known limits and 8, and at least 1. For 16 processors
// with a quota of 160000 per period of 50000, the ratio 3.2 rounds up to 4. Text that does not
// parse as two usable numbers counts as no quota, hence 8 on the same machine.
const Machine kMachines[] = {
    {"hardware unknown", 0, 0, NULL, 1},
    {"one processor", 1, 0, NULL, 1},
    {"three processors", 3, 0, NULL, 3},
    {"eight processors", 8, 0, NULL, 8},
    {"nine processors: at most 8", 9, 0, NULL, 8},
    {"64 processors: at most 8", 64, 0, NULL, 8},
    {"bound to one of 16", 16, 1, NULL, 1},
    {"bound to 5 of 16", 16, 5, NULL, 5},
    {"bound to 12 of 16: at most 8", 16, 12, NULL, 8},
    {"mask larger than the hardware", 6, 20, NULL, 6},
    {"no quota", 16, 0, "max 100000\n", 8},
    {"no quota, bound to 3", 16, 3, "max 100000\n", 3},
    {"quota of two processors", 16, 0, "200000 100000\n", 2},
    {"quota of one processor", 16, 0, "100000 100000\n", 1},
    {"quota of 1.5 processors rounds up", 16, 0, "150000 100000\n", 2},
    {"quota just above one processor rounds up", 16, 0, "100001 100000\n", 2},
    {"quota just below one processor", 16, 0, "99999 100000\n", 1},
    {"quota of half a processor", 16, 0, "50000 100000\n", 1},
    {"quota of a hundredth of a processor", 16, 0, "1000 100000\n", 1},
    {"quota of 3.2 processors, other period", 16, 0, "160000 50000\n", 4},
    {"quota of ten processors: at most 8", 16, 0, "1000000 100000\n", 8},
    {"quota of 2.5 processors on two", 2, 0, "250000 100000\n", 2},
    {"quota below the mask", 16, 6, "300000 100000\n", 3},
    {"mask below the quota", 16, 2, "300000 100000\n", 2},
    {"quota without a newline", 16, 0, "300000 100000", 3},
    {"empty cpu.max", 16, 0, "", 8},
    {"quota without a period", 16, 0, "200000\n", 8},
    {"zero period", 16, 0, "200000 0\n", 8},
    {"negative quota", 16, 0, "-200000 100000\n", 8},
    {"quota not a number", 16, 0, "2e5 100000\n", 8},
};

TEST(ThreadCount, default_follows_the_processors_the_process_may_use)
{
    // A null first argument stands for an unset variable.
    for (const Machine &m : kMachines)
        EXPECT_EQ(par_threads_given(NULL, m.hardware, m.bound, m.cpu_max), m.expected) << m.what;
}

TEST(ThreadCount, every_whole_number_from_1_to_64_is_taken_on_any_machine)
{
    // A valid setting is bound neither by the machine nor by the default's limit of 8: 64 must be
    // returned even where the mask holds one processor.
    for (int v = 1; v <= 64; v++) {
        const std::string text = std::to_string(v);
        for (const Machine &m : kMachines)
            EXPECT_EQ(par_threads_given(text.c_str(), m.hardware, m.bound, m.cpu_max), v)
                << "GIBBS_THREADS=" << text << ", " << m.what;
    }
}

TEST(ThreadCount, other_settings_leave_the_default)
{
    // Several of these begin with a usable number, such as "2x" and "4 threads", so the whole text
    // has to be a number, not just its start. The twenty-digit entry does not fit in 64 bits.
    const char *bad[] = {"",    "0",   "-1",  "65",   "100", "99999999999999999999",
                         "4.0", "4.5", "2x",  "two",  "0x4", "4 threads", "-64"};
    for (const char *text : bad)
        for (const Machine &m : kMachines)
            EXPECT_EQ(par_threads_given(text, m.hardware, m.bound, m.cpu_max), m.expected)
                << "GIBBS_THREADS='" << text << "', " << m.what;
}

TEST(ThreadCount, par_threads_applies_the_rule_to_this_machine)
{
    // Stays 0, meaning not known, off Linux or when the mask cannot be read.
    int bound = 0;
    std::string cpu_max;
    // Kept apart from the text so that a file that opens but reads as empty is passed as "", while
    // a missing file is passed as NULL.
    bool quota = false;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) bound = CPU_COUNT(&set);
    if (FILE *f = fopen("/sys/fs/cgroup/cpu.max", "r")) {
        char buf[64];
        // fread adds no terminator, so one byte of the buffer is held back for it.
        const size_t got = fread(buf, 1, sizeof buf - 1, f);
        buf[got] = '\0';
        cpu_max = buf;
        quota = true;
        fclose(f);
    }
#endif
    const unsigned hw = std::thread::hardware_concurrency();
    // The environment the tests were started in may already set the variable, which would hide the
    // default.
    unsetenv("GIBBS_THREADS");
    EXPECT_EQ(par_threads(), par_threads_given(NULL, hw, bound, quota ? cpu_max.c_str() : NULL));
    // Accepted and rejected settings are mixed; the expected value comes from the same rule with
    // the same text, so neither kind needs a case of its own.
    for (const char *text : {"1", "7", "64", "65", "0", "3x"}) {
        setenv("GIBBS_THREADS", text, 1);
        EXPECT_EQ(par_threads(), par_threads_given(text, hw, bound, quota ? cpu_max.c_str() : NULL))
            << "GIBBS_THREADS='" << text << "'";
    }
    unsetenv("GIBBS_THREADS");
}

}  // namespace
