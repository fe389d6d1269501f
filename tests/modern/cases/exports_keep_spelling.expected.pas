library l;
function exp(x: double): double;
begin
  Exp := x
end;
exports
  exp, EXP name 'e2';
end.
