/* Package-internal access to the generator table of the uniform core, for
 * the seeding routines.  Generator numbers are 1..32; the constants are
 * meaningful only after initconst. */
#ifndef SUPPORT_RANDOM_GENERATOR_STATE_H
#define SUPPORT_RANDOM_GENERATOR_STATE_H

void rngconst(int *m1, int *m2, int *a1vw, int *a2vw);
void getinitsd(int g, int *seed1, int *seed2);
void putinitsd1(int g, int seed1);
void putinitsd2(int g, int seed2);

#endif
