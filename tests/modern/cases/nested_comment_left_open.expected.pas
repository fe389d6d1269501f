{ a
{ b }
procedure p;
begin
  x := 1;
end;
