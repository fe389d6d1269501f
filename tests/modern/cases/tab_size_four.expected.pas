procedure P;
var
    x: Integer;
begin
    if x > 0 then
    begin
        x := 0;
    end;
end;
begin
end.
