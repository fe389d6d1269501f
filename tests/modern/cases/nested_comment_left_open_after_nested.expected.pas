{ x {y} z }
procedure p;
begin
  x := 1;
end;
{ a
{ b }
procedure q;
begin
  y := 2;
end;
