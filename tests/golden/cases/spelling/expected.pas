PROGRAM Spelling;
var
  Counter: Integer;
begin
  Counter := SizeOf(Counter);
  WriteLn('WRITELN keeps its case here');{ and writeln here }
  WriteLn(Counter);
  ReadLn
end.
