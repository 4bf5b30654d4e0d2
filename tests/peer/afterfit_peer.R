# The peers of the functions used after a fit, on one dataset:
#
#   Rscript afterfit_peer.R MODEL DATA PRIOR X0 OUT MCMC SEED
#
# MODEL "probit": MCMCprobit with Chib's (1995) log marginal likelihood,
# its kept draws transformed into the average partial effect of each
# regressor (derivative for column 2, difference for the 0/1 column 3)
# and into P(y = 1 | x0) for the rows of X0, and glm's probit with the
# delta-method standard errors of the same quantities.
# MODEL "regress": MCMCregress with Chib's log marginal likelihood.
# DATA: y then the k regressors (a column of ones first), one row per
# observation; PRIOR: b0 (k), B0 (k rows of k), then c0 and d0.
# OUT gets "name value" lines.
args <- commandArgs(trailingOnly = TRUE)
model <- args[1]
d <- as.matrix(read.table(args[2]))
prior <- scan(args[3], quiet = TRUE)
X0 <- as.matrix(read.table(args[4]))
mcmc <- as.integer(args[6])
seed <- as.integer(args[7])
suppressPackageStartupMessages(library(MCMCpack))
k <- ncol(d) - 1
y <- d[, 1]
X <- d[, 2:(k + 1)]
b0 <- prior[1:k]
B0 <- matrix(prior[(k + 1):(k + k * k)], k, k, byrow = TRUE)
frame <- data.frame(y = y, X[, 2:k, drop = FALSE])
names(frame) <- c("y", paste0("x", 2:k))
formula <- as.formula(paste("y ~", paste(paste0("x", 2:k), collapse = " + ")))
out <- c()
put <- function(name, v) out <<- c(out, sprintf("%s %.17g", name, v))
if (model == "regress") {
  c0 <- prior[k + k * k + 1]
  d0 <- prior[k + k * k + 2]
  fit <- MCMCregress(formula, data = frame, burnin = 1000, mcmc = mcmc, b0 = b0, B0 = B0,
                     c0 = c0, d0 = d0, seed = seed, marginal.likelihood = "Chib95")
  put("logml", attr(fit, "logmarglike"))
} else {
  fit <- MCMCprobit(formula, data = frame, burnin = 1000, mcmc = mcmc, b0 = b0, B0 = B0,
                    seed = seed, marginal.likelihood = "Chib95")
  put("logml", attr(fit, "logmarglike"))
  b <- as.matrix(fit)
  xb <- b %*% t(X)
  ape2 <- rowMeans(dnorm(xb)) * b[, 2]
  X1 <- X; X1[, 3] <- 1
  Xz <- X; Xz[, 3] <- 0
  ape3 <- rowMeans(pnorm(b %*% t(X1)) - pnorm(b %*% t(Xz)))
  p0 <- pnorm(b %*% t(X0))
  draws <- cbind(ape2, ape3, p0)
  # batch-means standard errors of the means (50 batches)
  len <- floor(nrow(draws) / 50)
  bm <- apply(draws[1:(50 * len), , drop = FALSE], 2,
              function(v) sd(colMeans(matrix(v, len, 50))) / sqrt(50))
  for (j in seq_len(ncol(draws))) {
    put(sprintf("draws_mean_%d", j), mean(draws[, j]))
    put(sprintf("draws_sd_%d", j), sd(draws[, j]))
    put(sprintf("draws_se_%d", j), bm[j])
  }
  g <- glm(formula, data = frame, family = binomial(link = "probit"))
  bh <- coef(g)
  V <- vcov(g)
  eta <- as.vector(X %*% bh)
  # the gradients of each quantity in beta, for the delta method
  a2 <- mean(dnorm(eta)) * bh[2]
  g2 <- colMeans(-eta * dnorm(eta) * X) * bh[2]
  g2[2] <- g2[2] + mean(dnorm(eta))
  e1 <- as.vector(X1 %*% bh)
  e0 <- as.vector(Xz %*% bh)
  a3 <- mean(pnorm(e1) - pnorm(e0))
  g3 <- colMeans(dnorm(e1) * X1 - dnorm(e0) * Xz)
  vals <- c(a2, a3)
  grads <- rbind(g2, g3)
  e0x <- as.vector(X0 %*% bh)
  vals <- c(vals, pnorm(e0x))
  grads <- rbind(grads, dnorm(e0x) * X0)
  for (j in seq_along(vals)) {
    put(sprintf("glm_value_%d", j), vals[j])
    put(sprintf("glm_se_%d", j), sqrt(drop(t(grads[j, ]) %*% V %*% grads[j, ])))
  }
}
writeLines(out, args[5])
