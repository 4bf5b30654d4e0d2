/* Powers: xpow. */
#include <math.h>

#include "distributions.h"

double xpow(double x, double y) { return pow(x, y); }
