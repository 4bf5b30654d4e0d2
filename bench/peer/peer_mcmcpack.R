# peer_mcmcpack.R: times MCMCpack's MCMCregress and MCMCprobit on the data
# the peer script wrote.  Arguments: data directory, n, k, draws, repeats.
# Prints one line per sampler: "<name> <n> <median seconds per 1000 draws>".
suppressPackageStartupMessages(library(MCMCpack))
args <- commandArgs(trailingOnly = TRUE)
dir <- args[1]
n <- as.integer(args[2]); k <- as.integer(args[3])
ndraws <- as.integer(args[4]); reps <- as.integer(args[5])
rd <- function(name, count) {
  con <- file(file.path(dir, name), "rb")
  on.exit(close(con))
  readBin(con, "double", count)
}
X <- matrix(rd("X.bin", n * k), n, k)
ylin <- rd("y_lin.bin", n)
ybin <- rd("y_bin.bin", n)
time_of <- function(f) {
  t <- numeric(reps)
  for (i in seq_len(reps)) t[i] <- system.time(f())[["elapsed"]]
  median(t) * 1000 / ndraws
}
treg <- time_of(function() MCMCregress(ylin ~ X - 1, burnin = 0, mcmc = ndraws,
                                       b0 = 0, B0 = 1e-4, verbose = 0, seed = 1))
tpro <- time_of(function() MCMCprobit(ybin ~ X - 1, burnin = 0, mcmc = ndraws,
                                      b0 = 0, B0 = 1e-4, verbose = 0, seed = 1))
cat(sprintf("MCMCregress %d %.6g\n", n, treg))
cat(sprintf("MCMCprobit %d %.6g\n", n, tpro))
