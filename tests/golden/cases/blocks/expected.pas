program Blocks;
var
  i: integer;
begin
  if i > 0 then
    begin
      i := 1;
    end
  else
    i := 2;
  for i := 1 to 3 do
    begin
      WriteLn(i)
    end;
  repeat
    i := i + 1;
  until i > 9;
  case i of
    1: x;
    else y;
  end;
  while i > 0 do
    i := i - 1;
end.
