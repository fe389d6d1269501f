begin
  x := a + b - c;
  y  :=  f(a, b);
  if a <> b then z := 1;
end.
