{$mode delphi}
begin
  var count: Integer := 1;
  var value := Count;
  const key = 2;
  for var item := 0 to Key do writeln(Item + Value);
  for var name in list do writeln(Name);
end.
