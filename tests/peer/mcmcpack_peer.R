# The peer chain for one dataset: MCMCpack's MCMCregress or MCMCprobit.
#
#   Rscript mcmcpack_peer.R MODEL DATA PRIOR OUT MCMC BURNIN SEED
#
# MODEL is "regress" or "probit".  DATA holds one row per observation: y,
# then the k regressors (the first a column of ones).  PRIOR holds b0 (k
# values), then B0 (k rows of k values), then for "regress" c0 and d0.
# OUT receives the kept draws, one row per draw: beta (k values), then
# sigma2 for "regress".
args <- commandArgs(trailingOnly = TRUE)
model <- args[1]
d <- as.matrix(read.table(args[2]))
prior <- scan(args[3], quiet = TRUE)
mcmc <- as.integer(args[5])
burnin <- as.integer(args[6])
seed <- as.integer(args[7])

suppressPackageStartupMessages(library(MCMCpack))
k <- ncol(d) - 1
b0 <- prior[1:k]
B0 <- matrix(prior[(k + 1):(k + k * k)], k, k, byrow = TRUE)
frame <- data.frame(y = d[, 1], d[, 3:(k + 1), drop = FALSE])
names(frame) <- c("y", paste0("x", 2:k))
formula <- as.formula(paste("y ~", paste(paste0("x", 2:k), collapse = " + ")))
if (model == "regress") {
  c0 <- prior[k + k * k + 1]
  d0 <- prior[k + k * k + 2]
  draws <- MCMCregress(formula, data = frame, burnin = burnin, mcmc = mcmc,
                       b0 = b0, B0 = B0, c0 = c0, d0 = d0, seed = seed)
} else {
  draws <- MCMCprobit(formula, data = frame, burnin = burnin, mcmc = mcmc,
                      b0 = b0, B0 = B0, seed = seed)
}
write.table(as.matrix(draws), args[4], row.names = FALSE, col.names = FALSE)
