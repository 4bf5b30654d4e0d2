// The two chains under exhausted memory: every working-storage request in
// turn is refused, and each time the chain must end the call with its
// out-of-memory error having returned every block it had taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "matrix.h"
#include "mexhost.h"
#include "probit_gibbs.h"
#include "random.h"
#include "regress_gibbs.h"

namespace {

// An allocator that refuses request number fail_at (0-based) and keeps
// track of the blocks it handed out.
int requests = 0;
int fail_at = -1;
std::set<void *> live;

void *counting_alloc(size_t size) {
  if (requests++ == fail_at) return nullptr;
  void *p = std::malloc(size);
  live.insert(p);
  return p;
}

void counting_release(void *p) {
  live.erase(p);
  std::free(p);
}

struct chain_case {
  const char *name;
  const char *error;
  void (*run)();
  int own_requests;  // the chain's own storage: one per vector, 1 + rows per matrix
};

const int n = 3, k = 2, ndraws = 2;
const double y[n] = {0.0, 1.0, 1.0};
const double X[n * k] = {1.0, 1.0, 1.0, -0.5, 0.2, 1.3};
const double prec[k * k] = {1.0, 0.0, 0.0, 1.0};
const double pm[k] = {0.0, 0.0};

void run_regression() {
  double beta[ndraws * k] = {}, s2[ndraws] = {}, r[ndraws] = {}, vm[n] = {};
  regress_gibbs(y, X, n, k, 5.0, ndraws, 0, 1.0, 1.0, 0.0, 1.0, beta, s2, r, vm, prec, pm);
}

void run_probit() {
  double beta[ndraws * k] = {}, xb[n] = {}, zm[n] = {}, r[ndraws] = {}, vm[n] = {};
  probit_gibbs(y, X, n, k, 5.0, ndraws, 0, 0.0, 1.0, beta, xb, zm, r, vm, prec, pm);
}

const chain_case chains[] = {
    {"regress_gibbs", "tembol: out of memory.", run_regression, 4 * (1 + k) + 2 * (1 + n) + 7},
    {"probit_gibbs", "nuvor: out of memory.", run_probit, 3 * (1 + k) + 2 * (1 + n) + 11},
};

}  // namespace

TEST(chain_storage, every_refused_request_ends_the_call_and_releases_all_taken) {
  for (const chain_case &c : chains) {
    // A complete run first, counting the requests the chain makes itself
    // and those of the routines it calls.
    setallsd(1234567890, 123456789);
    mat_set_allocator(counting_alloc, counting_release);
    requests = 0;
    fail_at = -1;
    host_result whole = host_run(c.run);
    int total = requests;
    ASSERT_FALSE(whole.failed) << c.name << ": " << whole.error;
    EXPECT_TRUE(live.empty()) << c.name;
    ASSERT_GT(total, c.own_requests) << c.name;

    // The chain's own storage is taken before the first draw; refusing any
    // of those requests must stop the chain cleanly.  (Refusals inside the
    // routines it calls are theirs to handle.)
    for (int refuse = 0; refuse < c.own_requests; refuse++) {
      setallsd(1234567890, 123456789);
      requests = 0;
      fail_at = refuse;
      host_result r = host_run(c.run);
      EXPECT_TRUE(r.failed) << c.name << " refusing request " << refuse;
      EXPECT_EQ(r.error, c.error) << c.name << " refusing request " << refuse;
      EXPECT_TRUE(live.empty()) << c.name << " refusing request " << refuse << ": "
                                << live.size() << " blocks held";
    }
    mat_set_allocator(nullptr, nullptr);
  }
}
