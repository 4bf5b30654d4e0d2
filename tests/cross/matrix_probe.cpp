// matrix_probe.cpp: a test-only module that runs the matrix library's
// factorisations on one square matrix, for comparing builds on different
// systems: nothing here calls an exponential or a logarithm, so every build
// must give the same bits.
//
//   [lu, inv, det, chol, x] = matrix_probe(A, b)
//
// lu: A after ludcmp (its L and U); inv: matinv(A); det: matdet(A);
// chol: the Cholesky factor L of A (lower triangle, zero above), empty
// when A is not positive definite; x: cholsolve(chol, b), or linsolve(A, b)
// when there is no factor.
#include "matrix.h"
#include "mex.h"
#include "mex_export.h"

#include <cstring>
#include <vector>

namespace {

// A zero-based row-pointer copy of the m-by-m column-major array.
struct rows {
    std::vector<double> data;
    std::vector<double *> ptr;
    rows(const double *colmajor, int m) : data((size_t)m * m), ptr(m)
    {
        for (int i = 0; i < m; i++) {
            ptr[i] = data.data() + (size_t)i * m;
            for (int j = 0; j < m; j++) ptr[i][j] = colmajor[i + (size_t)m * j];
        }
    }
    mxArray *out(bool lower_only) const
    {
        int m = (int)ptr.size();
        mxArray *a = mxCreateDoubleMatrix(m, m, mxREAL);
        for (int i = 0; i < m; i++)
            for (int j = 0; j < m; j++)
                mxGetPr(a)[i + (size_t)m * j] = lower_only && j > i ? 0.0 : ptr[i][j];
        return a;
    }
};

}  // namespace

MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    if (nrhs != 2 || nlhs != 5)
        mexErrMsgTxt("matrix_probe: [lu, inv, det, chol, x] = matrix_probe(A, b)");
    const int n = (int)mxGetM(prhs[0]);
    if (n < 1 || (int)mxGetN(prhs[0]) != n || (int)mxGetNumberOfElements(prhs[1]) != n)
        mexErrMsgTxt("matrix_probe: A must be square and b have as many elements");
    const double *A = mxGetPr(prhs[0]), *b = mxGetPr(prhs[1]);

    rows lu(A, n);
    std::vector<int> indx(n);
    double d = 0.0;
    if (ludcmp(lu.ptr.data(), n, indx.data(), &d) != 1) mexErrMsgTxt("matrix_probe: singular");
    plhs[0] = lu.out(false);

    rows inv(A, n);
    if (matinv(inv.ptr.data(), n) != 1) mexErrMsgTxt("matrix_probe: no inverse");
    plhs[1] = inv.out(false);

    rows det(A, n);
    plhs[2] = mxCreateDoubleScalar(matdet(det.ptr.data(), n));

    rows chol(A, n);
    std::vector<double> p(n), x(n);
    if (cholfact(chol.ptr.data(), n, p.data()) == 1) {
        cholsolve(chol.ptr.data(), p.data(), n, b, x.data());
        for (int i = 0; i < n; i++) chol.ptr[i][i] = p[i];
        plhs[3] = chol.out(true);
    } else {
        rows a(A, n);
        std::memcpy(x.data(), b, sizeof(double) * n);
        if (linsolve(a.ptr.data(), x.data(), n) != 1) mexErrMsgTxt("matrix_probe: singular");
        plhs[3] = mxCreateDoubleMatrix(0, 0, mxREAL);
    }
    plhs[4] = mxCreateDoubleMatrix(n, 1, mxREAL);
    std::memcpy(mxGetPr(plhs[4]), x.data(), sizeof(double) * n);
}
