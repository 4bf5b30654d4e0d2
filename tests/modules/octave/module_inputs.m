% module_inputs.m: valid inputs of one call of tembrik or nuvask (the same
% data as the tests through our own host), with the positions of the inputs
% the two modules share and their message prefix.
function m = module_inputs(name)
  X = [ones(6, 1), [-1.2; 0.3; 0.8; -0.4; 1.9; 0.1]];
  prec = [0.1 0; 0 0.1];
  pm = [0; 0.1];
  phrase = 'modules unit phrase';
  m.name = name;
  if strcmp(name, 'tembrik')
    m.inputs = {[0.5; 1.7; 2.2; 0.4; 3.9; 1.1], X, 4, 12, 3, 2, 1.5, 0.5, 2, prec, pm, phrase};
    m.nout = 4;
    m.prefix = 'tembol';
    m.pos = struct('y', 1, 'X', 2, 'r0', 3, 'ndraws', 4, 'nburn', 5, 'sig_df', 6, ...
                   'sig_ss', 7, 'r_rate', 8, 'r_shape', 9, 'prior_prec', 10, 'prior_pm', 11, ...
                   'seed', 12);
    m.count_message = 'tembol: 11 or 12 inputs required.';
    m.output_message = 'tembol: 4 output arguments needed';
    m.means = 3;
    m.draws = [1 2 4];
  else
    m.inputs = {[0; 1; 1; 0; 1; 0], X, 4, 12, 3, 0.5, 2, prec, pm, phrase};
    m.nout = 5;
    m.prefix = 'nuvor';
    m.pos = struct('y', 1, 'X', 2, 'r0', 3, 'ndraws', 4, 'nburn', 5, 'r_rate', 6, ...
                   'r_shape', 7, 'prior_prec', 8, 'prior_pm', 9, 'seed', 10);
    m.count_message = 'nuvor: 9 or 10 inputs required.';
    m.output_message = 'nuvor: 5 output arguments needed';
    m.means = [2 3 5];
    m.draws = [1 4];
  end
end
