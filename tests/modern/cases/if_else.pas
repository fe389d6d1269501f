begin
if a then x := 1 else x := 2;
if a then
x := 1
else
x := 2;
if a then begin x := 1; end else begin x := 2; end;
if a then
  x := 1
else if b then
  x := 2
else if c then
  begin x := 3 end
else
  x := 4;
if a then if b then x else y;
end.
