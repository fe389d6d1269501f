{$mode delphi}
begin
var count: Integer := 1;
var value := COUNT;
const key = 2;
for var item := 0 to KEY do writeln(ITEM + VALUE);
for var name in list do writeln(NAME);
end.
