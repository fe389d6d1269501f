program Spacing;
const
  Limit = 10;
begin
  a := b + c , d;
  x := Limit - 1;
  if a = b then y := f(a, b  , c);
end.
