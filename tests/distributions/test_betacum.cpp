// Beta-side cumulatives and the Student t routines against mpmath and
// exact sums (scripts/gen_incomplete_tables.py), with their closed forms
// and special values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "distributions.h"
#include "mexhost.h"
#include "tail_pair.h"

namespace {

struct TRow {
    double t, df, cum, ccum;
};
const TRow kTcum[] = {
#include "../data/tcum_table.inc"
};

struct FRow {
    double f, dfn, dfd, cum, ccum;
};
const FRow kFcum[] = {
#include "../data/fcum_table.inc"
};

struct BinRow {
    double s, n, pr, ompr, cum, ccum;
};
const BinRow kBincum[] = {
#include "../data/bincum_table.inc"
};
const BinRow kNbincum[] = {
#include "../data/nbincum_table.inc"
};

struct FncRow {
    double f, dfn, dfd, nc, cum, ccum;
};
const FncRow kFnccum[] = {
#include "../data/fnccum_table.inc"
};
struct FarRow {
    double x, df, dfd, nc, cum;  // dfd 0: the noncentral chi-square
};
const FarRow kFarTail[] = {
#include "../data/noncentral_far_tail.inc"
};

}  // namespace

TEST(betacum, t_f_binomial_and_negative_binomial_match_reference_to_1e13)
{
    TailWorst worst;
    double cum, ccum;
    for (const TRow &r : kTcum) {
        tcum(&r.t, &r.df, &cum, &ccum);
        double e = pair_error(cum, ccum, r.cum, r.ccum);
        EXPECT_LE(e, 1e-13) << "tcum" << args({r.t, r.df});
        worst.account(e, "tcum" + args({r.t, r.df}));
    }
    for (const FRow &r : kFcum) {
        fcum(&r.f, &r.dfn, &r.dfd, &cum, &ccum);
        double e = pair_error(cum, ccum, r.cum, r.ccum);
        EXPECT_LE(e, 1e-13) << "fcum" << args({r.f, r.dfn, r.dfd});
        worst.account(e, "fcum" + args({r.f, r.dfn, r.dfd}));
    }
    for (const BinRow &r : kBincum) {
        bincum(&r.s, &r.n, &r.pr, &r.ompr, &cum, &ccum);
        double e = pair_error(cum, ccum, r.cum, r.ccum);
        EXPECT_LE(e, 1e-13) << "bincum" << args({r.s, r.n, r.pr});
        worst.account(e, "bincum" + args({r.s, r.n, r.pr}));
    }
    for (const BinRow &r : kNbincum) {
        nbincum(&r.s, &r.n, &r.pr, &r.ompr, &cum, &ccum);
        double e = pair_error(cum, ccum, r.cum, r.ccum);
        EXPECT_LE(e, 1e-13) << "nbincum" << args({r.s, r.n, r.pr});
        worst.account(e, "nbincum" + args({r.s, r.n, r.pr}));
    }
    RecordProperty("worst", worst.report());
    std::printf("tcum, fcum, bincum, nbincum: %s\n", worst.report().c_str());
}

TEST(betacum, special_values)
{
    double cum, ccum;
    double x = 0.0, y = 1.0, a = 2.0, b = 3.0;
    betacum(&x, &y, &a, &b, &cum, &ccum);
    EXPECT_EQ(cum, 0.0);
    EXPECT_EQ(ccum, 1.0);
    x = 1.0;
    y = 0.0;
    betacum(&x, &y, &a, &b, &cum, &ccum);
    EXPECT_EQ(cum, 1.0);
    EXPECT_EQ(ccum, 0.0);

    double s = 3.0, n = 10.0, pr = 0.5, ompr = 0.5;
    bincum(&s, &n, &pr, &ompr, &cum, &ccum);
    EXPECT_NEAR(cum, 176.0 / 1024.0, 1e-16);
    EXPECT_NEAR(ccum, 848.0 / 1024.0, 1e-16);
    s = 10.0;
    bincum(&s, &n, &pr, &ompr, &cum, &ccum);
    EXPECT_EQ(cum, 1.0);
    EXPECT_EQ(ccum, 0.0);
    s = 2.0;
    n = 3.0;
    nbincum(&s, &n, &pr, &ompr, &cum, &ccum);
    EXPECT_NEAR(cum, 0.5, 1e-16);

    const double nus[] = {0.1, 1.0, 3.0, 47.0, 1e4};
    for (double nu : nus) {
        double f = 1.0;
        fcum(&f, &nu, &nu, &cum, &ccum);
        EXPECT_NEAR(cum, 0.5, 1e-15) << nu;
        EXPECT_NEAR(ccum, 0.5, 1e-15) << nu;
        f = 0.0;
        fcum(&f, &nu, &nu, &cum, &ccum);
        EXPECT_EQ(cum, 0.0);
        EXPECT_EQ(ccum, 1.0);
    }
    double nan = NAN;
    betacum(&nan, &y, &a, &b, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum));
    fcum(&nan, &a, &b, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum));
}

TEST(noncentral, far_lower_tails_match_the_fully_summed_mixture)
{
    // Points down to 1e-300 where the central Poisson term underflows or is
    // negligible and the mass sits at the first indices (down to 1e-89
    // here): the backward sum must reach them, not stop on terms that are
    // all 0 at the centre.  The tolerances are those of the outward sums'
    // relative stops (1e-5 and 1e-4 of the sum).
    TailWorst chi, f;
    for (const FarRow &r : kFarTail) {
        double cum, ccum;
        if (r.dfd == 0.0)
            chincum(&r.x, &r.df, &r.nc, &cum, &ccum);
        else
            fnccum(&r.x, &r.df, &r.dfd, &r.nc, &cum, &ccum);
        const double e = rel_err(cum, r.cum);
        EXPECT_LE(e, r.dfd == 0.0 ? 1e-4 : 5e-4)
            << (r.dfd == 0.0 ? "chincum" : "fnccum") << args({r.x, r.df, r.dfd, r.nc})
            << " got " << cum << " want " << r.cum;
        (r.dfd == 0.0 ? chi : f).account(e, args({r.x, r.df, r.dfd, r.nc}));
    }
    std::printf("far tails: chincum %s; fnccum %s\n", chi.report().c_str(), f.report().c_str());
}

TEST(fnccum, agrees_with_the_fully_summed_mixture_to_about_1e4)
{
    // The sum stops once a term adds less than 1e-4 of it; the neglected
    // terms add up to a few times that (2.7e-4 at nc = 150).
    TailWorst worst;
    for (const FncRow &r : kFnccum) {
        double cum, ccum;
        fnccum(&r.f, &r.dfn, &r.dfd, &r.nc, &cum, &ccum);
        double e = rel_err(cum, r.cum);
        EXPECT_LE(e, 5e-4) << args({r.f, r.dfn, r.dfd, r.nc}) << " got " << cum << " want "
                           << r.cum;
        EXPECT_EQ(ccum, 0.5 + (0.5 - cum));
        worst.account(e, args({r.f, r.dfn, r.dfd, r.nc}));
    }
    RecordProperty("worst", worst.report());
    std::printf("fnccum: %s\n", worst.report().c_str());

    double f = 2.0, dfn = 4.0, dfd = 10.0, nc = 3.0, cum, ccum;
    fnccum(&f, &dfn, &dfd, &nc, &cum, &ccum);
    EXPECT_NEAR(cum, 0.59862, 1e-5);
    EXPECT_LE(rel_err(cum, 0.59863060), 2e-5);  // the fully summed mixture

    // below 1e-10 the central value exactly
    nc = 5e-11;
    double c0, cc0;
    fnccum(&f, &dfn, &dfd, &nc, &cum, &ccum);
    fcum(&f, &dfn, &dfd, &c0, &cc0);
    EXPECT_EQ(cum, c0);
    EXPECT_EQ(ccum, cc0);
    double nan = NAN;
    fnccum(&f, &dfn, &dfd, &nan, &cum, &ccum);
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum));

    // far in the lower tail the mass sits many orders above the central
    // term: f = 0.05 with 2 and 4 degrees of freedom, nc = 40
    f = 0.05;
    dfn = 2.0;
    dfd = 4.0;
    nc = 40.0;
    fnccum(&f, &dfn, &dfd, &nc, &cum, &ccum);
    EXPECT_LE(rel_err(cum, 2.0073004089681214e-10), 1e-4);
}

TEST(tcum, symmetry_cauchy_and_centre)
{
    const double ts[] = {1e-12, 0.3, 1.0, 4.0, 55.0, 1e7};
    const double dfs[] = {0.5, 1.0, 2.0, 9.0, 120.0};
    for (double df : dfs) {
        double zero = 0.0, cum, ccum;
        tcum(&zero, &df, &cum, &ccum);
        EXPECT_EQ(cum, 0.5);
        EXPECT_EQ(ccum, 0.5);
        for (double t : ts) {
            double m = -t, c1, cc1, c2, cc2;
            tcum(&t, &df, &c1, &cc1);
            tcum(&m, &df, &c2, &cc2);
            EXPECT_EQ(c1, cc2) << args({t, df});
            EXPECT_EQ(cc1, c2) << args({t, df});
        }
    }
    for (double t : ts) {
        double one = 1.0, cum, ccum;
        tcum(&t, &one, &cum, &ccum);
        // upper tail of the Cauchy distribution: atan(1/t)/pi
        EXPECT_LE(rel_err(ccum, std::atan(1.0 / t) / M_PI), 1e-14) << t;
        EXPECT_LE(rel_err(cum, 0.5 + std::atan(t) / M_PI), 1e-14) << t;
    }
}

TEST(tstart, approximates_the_t_quantile)
{
    double p = 0.975, q = 0.025, df = 10.0;
    EXPECT_NEAR(tstart(&p, &q, &df), 2.22813, 1e-5);
    p = 0.025;
    q = 0.975;
    EXPECT_NEAR(tstart(&p, &q, &df), -2.22813, 1e-5);
    p = q = 0.5;
    EXPECT_NEAR(tstart(&p, &q, &df), 0.0, 1e-15);
}

TEST(dstrem, both_forms_agree_at_six_and_nonpositive_argument_stops)
{
    double z = 6.0, zp = std::nextafter(6.0, 7.0);
    double lo = dstrem(&z), hi = dstrem(&zp);  // lngamma form and series
    // mpmath: 0.013876128823070748 at 6.  The lngamma form cancels ln Gamma(6)
    // = 4.79 against its Stirling form (a factor 345); the series, cut after
    // nine terms, leaves 2.3e-15 of B(20) / (380 z^19) out at z = 6.
    EXPECT_LE(rel_err(lo, 0.013876128823070748), 2e-13);
    EXPECT_LE(rel_err(hi, 0.013876128823070748), 2e-13);
    EXPECT_LE(rel_err(lo, hi), 2e-13);
    // the series form against 1/(12 z) - 1/(360 z^3) + ... at large z
    z = 1e4;
    EXPECT_LE(rel_err(dstrem(&z), 1.0 / 12e4 - 1.0 / 360e12), 1e-15);

    const double bad[] = {0.0, -1.0};
    for (double b : bad) {
        host_result r = host_run([b] { dstrem(&b); });
        EXPECT_TRUE(r.failed) << b;
    }
    // ln B(a, b) minus its Stirling form
    double a = 7.5, b = 30.0;
    double want = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b) -
                  (0.5 * std::log(2 * M_PI) + (a - 0.5) * std::log(a) + (b - 0.5) * std::log(b) -
                   (a + b - 0.5) * std::log(a + b));
    EXPECT_NEAR(lnbetarem(&a, &b), want, 1e-13);
}

TEST(cumulatives, degrees_of_freedom_whose_half_underflows_take_their_limits)
{
    // 5e-324 halves to 0 in double.  The small tails of these limits lie
    // near 1e-321 (dfn -> 0 puts all the mass of F at 0, dfd -> 0 beyond
    // every finite f; t with df -> 0 has all its mass beyond every finite
    // |t|), so the limit is exact to the double range; with both F
    // degrees of freedom that small there is no value.
    const double tiny = 5e-324;
    struct Row {
        const char *what;
        double cum, ccum;  // the limit
        double got_cum, got_ccum;
    };
    double f = 0.4, big = 1e300, dfn = 0.6, dfd = 0.3, nc = 0.7, t = -3.0, inf = HUGE_VAL,
           minf = -HUGE_VAL;
    Row rows[] = {
        {"fcum, dfn", 1.0, 0.0, 0.0, 0.0},
        {"fcum, dfd", 0.0, 1.0, 0.0, 0.0},
        {"fcum, dfd at f = 1e300", 0.0, 1.0, 0.0, 0.0},
        {"fnccum, dfd", 0.0, 1.0, 0.0, 0.0},
        {"tcum, t = -3", 0.5, 0.5, 0.0, 0.0},
        {"tcum, t = -inf", 0.0, 1.0, 0.0, 0.0},
        {"tcum, t = inf", 1.0, 0.0, 0.0, 0.0},
    };
    fcum(&f, &tiny, &dfd, &rows[0].got_cum, &rows[0].got_ccum);
    fcum(&f, &dfn, &tiny, &rows[1].got_cum, &rows[1].got_ccum);
    fcum(&big, &dfn, &tiny, &rows[2].got_cum, &rows[2].got_ccum);
    fnccum(&f, &dfn, &tiny, &nc, &rows[3].got_cum, &rows[3].got_ccum);
    tcum(&t, &tiny, &rows[4].got_cum, &rows[4].got_ccum);
    tcum(&minf, &tiny, &rows[5].got_cum, &rows[5].got_ccum);
    tcum(&inf, &tiny, &rows[6].got_cum, &rows[6].got_ccum);
    for (const Row &r : rows) {
        EXPECT_EQ(r.got_cum, r.cum) << r.what;
        EXPECT_EQ(r.got_ccum, r.ccum) << r.what;
    }
    double c, cc;
    fcum(&f, &tiny, &tiny, &c, &cc);
    EXPECT_EQ(c + cc, 0.0);  // incbeta's "no value", which the front ends report
}

TEST(cumulatives, extreme_arguments_end_without_hanging)
{
    // NaN, infinities and magnitudes at the ends of the double range in
    // every argument: each call returns (a hang would end in the test's
    // timeout); the Poisson mixtures' loops end on their caps or a NaN sum
    const double v[] = {NAN, HUGE_VAL, -HUGE_VAL, 0.0, -1.0, 1e-300, 0.3, 7.5, 1e6, 1e300};
    double c, cc;
    for (double f : v) {
        for (double d1 : v) {
            for (double d2 : v) {
                for (double nc : v) {
                    fnccum(&f, &d1, &d2, &nc, &c, &cc);
                    bincum(&f, &d1, &d2, &nc, &c, &cc);
                    nbincum(&f, &d1, &d2, &nc, &c, &cc);
                }
                chincum(&f, &d1, &d2, &c, &cc);
                fcum(&f, &d1, &d2, &c, &cc);
            }
            tcum(&f, &d1, &c, &cc);
            chicum(&f, &d1, &c, &cc);
            poicum(&f, &d1, &c, &cc);
        }
    }
    double f = 2.0, dfn = 3.0, dfd = 5.0, nc = 1e300;
    fnccum(&f, &dfn, &dfd, &nc, &c, &cc);
    EXPECT_EQ(c, 0.0);  // no mass below f = 2 at that noncentrality
    EXPECT_EQ(cc, 1.0);
}
