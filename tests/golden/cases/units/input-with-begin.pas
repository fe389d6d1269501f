unit Counter;
interface
var Count: Integer;
implementation
procedure Reset;
begin
Count := 0
end;
begin
Reset;
end.
