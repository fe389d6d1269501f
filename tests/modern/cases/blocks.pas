program Blocks;
begin
begin x := 1; begin y := 2 end end;
while a do begin b end;
with r do begin c := 1 end
end.
