program Demo;
{ a program has no implementation part }
const Name = 'implementation';
var
i: Integer;
begin
i := 1;
end.
end.
i := 2;
