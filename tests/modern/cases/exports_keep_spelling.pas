library l;
function exp(x: double): double; begin exp := x end;
exports
  exp, EXP name 'e2';
end.
