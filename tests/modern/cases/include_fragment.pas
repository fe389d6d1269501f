x := 1;
if x > 0 then
begin y := 2;
end;
end;

procedure Next;
begin
try
Work;
