% dsyrk_loop.m: count products X'X, the BLAS symmetric rank-k update.
function A = dsyrk_loop(X, count)
  for i = 1:count
    A = X' * X;
  end
end
