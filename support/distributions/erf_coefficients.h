/* Coefficients of the error function's rational approximations
 * (Didonato and Morris, ACM TOMS 12, 1986; as in ACM TOMS 708), shared by
 * errf (erf.cpp) and the complementary form erfcsc (gamma.cpp).  Internal
 * to the distribution package. */
#ifndef SUPPORT_DISTRIBUTIONS_ERF_COEFFICIENTS_H
#define SUPPORT_DISTRIBUTIONS_ERF_COEFFICIENTS_H

/* 1/sqrt(pi) */
static const double erf_c = 0.564189583547756;
/* |x| <= 0.5: x (1 + t P4(t)) / Q3(t), t = x^2 */
static const double erf_a[5] = {7.7105849500132e-05, -0.00133733772997339, 0.0323076579225834,
                                0.0479137145607681,  0.128379167095513};
static const double erf_b[3] = {0.00301048631703895, 0.0538971687740286, 0.375795757275549};
/* 0.5 < |x| <= 4: erfc(x) = exp(-x^2) P7(x) / Q7(x) */
static const double erf_p[8] = {-1.36864857382717e-07, 0.564195517478974, 7.21175825088309,
                                43.1622272220567,      152.98928504694,   339.320816734344,
                                451.918953711873,      300.459261020162};
static const double erf_q[8] = {1.0,              12.7827273196294, 77.0001529352295,
                                277.585444743988, 638.980264465631, 931.35409485061,
                                790.950925327898, 300.459260956983};
/* |x| > 4: erfc(x) = exp(-x^2) (c - P4(t) / (x^2 Q4(t))) / |x|, t = 1/x^2 */
static const double erf_r[5] = {2.10144126479064, 26.2370141675169, 21.3688200555087,
                                4.6580782871847,  0.282094791773523};
static const double erf_s[4] = {94.153775055546, 187.11481179959, 99.0191814623914,
                                18.0124575948747};

#endif
