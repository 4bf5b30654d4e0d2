// stream_probe.cpp: a test-only module that draws from one generator of the
// support library and returns a digest of the values, built twice: against
// the support library and against its plain reference build (the same
// sources with the fast paths switched off).  The test loads both and
// compares.
//
//   [digest, first] = stream_probe(name, count, seed1, seed2, param [, threads])
//
// name: 'ignraw', 'unif01', 'stdnormal', 'stdexpo', 'stdgamma', 'genchisq',
// 'gengamma' (param is the shape, rate 1.5) or 'truncn' (count draws of the
// probit chain's latent kind in blocks of 1000 by truncn_fill, which is
// truncn_rnd in the plain build: means spread over [-6, 6], variance param,
// each outcome's half-line or a bounded interval; threads as for
// chisqfill).  The
// generators are seeded with setallsd(seed1, seed2).  digest: 1-by-4, the
// four 16-bit quarters of a 64-bit FNV-1a hash of the values' bit patterns,
// in draw order; first: the first (up to) 8 values.  'chisqfill' draws
// count chi-squares of df = param with genchisq_fill on a pool of threads
// (default 1), then one raw value, so that the digest also covers where
// the generator was left.
#include "matrix.h"
#include "mex.h"
#include "mex_export.h"
#include "random.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void *p, size_t len)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < len; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
};

}  // namespace

MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    if ((nrhs != 5 && nrhs != 6) || !mxIsChar(prhs[0]))
        mexErrMsgTxt("stream_probe: name, count, seed1, seed2, param [, threads]");
    char name[16];
    if (mxGetString(prhs[0], name, sizeof name) != 0) mexErrMsgTxt("stream_probe: unknown name");
    const long count = (long)mxGetScalar(prhs[1]);
    setallsd((int)mxGetScalar(prhs[2]), (int)mxGetScalar(prhs[3]));
    const double param = mxGetScalar(prhs[4]);
    const float fparam = (float)param;

    digest d;
    std::vector<double> first;
    auto keep = [&](double x) {
        if (first.size() < 8) first.push_back(x);
    };
    if (std::strcmp(name, "chisqfill") == 0) {
        const int threads = nrhs == 6 ? (int)mxGetScalar(prhs[5]) : 1;
        std::vector<float> out(count);
        par_pool *pool = par_start(threads);
        std::vector<char> work(genchisq_fill_worksize((int)count, par_count(pool)));
        genchisq_fill(fparam, (int)count, out.data(), pool, work.empty() ? nullptr : work.data());
        par_stop(pool);
        d.add(out.data(), sizeof(float) * out.size());
        for (float x : out) keep(x);
        int z = ignraw();
        d.add(&z, sizeof z);
    } else if (std::strcmp(name, "truncn") == 0) {
        const int block = 1000;
        std::vector<double> mu(block), var(block, param), lo(block), hi(block), out(block);
        for (int i = 0; i < block; i++) {
            mu[i] = -6.0 + 12.0 * (double)i / (block - 1);
            switch (i % 3) {
            case 0: lo[i] = 0.0; hi[i] = HUGE_VAL; break;
            case 1: lo[i] = -HUGE_VAL; hi[i] = 0.0; break;
            default: lo[i] = -1.0; hi[i] = 0.5; break;
            }
        }
        const int threads = nrhs == 6 ? (int)mxGetScalar(prhs[5]) : 1;
        par_pool *pool = par_start(threads);
        for (long done = 0; done < count; done += block) {
            truncn_fill(block, mu.data(), var.data(), lo.data(), hi.data(), out.data(), pool);
            d.add(out.data(), sizeof(double) * block);
            for (double x : out) keep(x);
        }
        par_stop(pool);
        int z = ignraw();
        d.add(&z, sizeof z);
    } else if (std::strcmp(name, "ignraw") == 0) {
        for (long i = 0; i < count; i++) {
            int z = ignraw();
            d.add(&z, sizeof z);
            keep(z);
        }
    } else {
        float (*one)(float) = nullptr;
        if (std::strcmp(name, "unif01") == 0) one = [](float) { return unif01(); };
        else if (std::strcmp(name, "stdnormal") == 0) one = [](float) { return stdnormal(); };
        else if (std::strcmp(name, "stdexpo") == 0) one = [](float) { return stdexpo(); };
        else if (std::strcmp(name, "stdgamma") == 0) one = [](float a) { return stdgamma(a); };
        else if (std::strcmp(name, "genchisq") == 0) one = [](float df) { return genchisq(df); };
        else if (std::strcmp(name, "gengamma") == 0) one = [](float r) { return gengamma(1.5f, r); };
        else mexErrMsgTxt("stream_probe: unknown name");
        for (long i = 0; i < count; i++) {
            float x = one(fparam);
            d.add(&x, sizeof x);
            keep(x);
        }
    }

    plhs[0] = mxCreateDoubleMatrix(1, 4, mxREAL);
    for (int q = 0; q < 4; q++) mxGetPr(plhs[0])[q] = (double)((d.h >> (16 * q)) & 0xffff);
    if (nlhs > 1) {
        plhs[1] = mxCreateDoubleMatrix(1, first.size(), mxREAL);
        for (size_t i = 0; i < first.size(); i++) mxGetPr(plhs[1])[i] = first[i];
    }
}
