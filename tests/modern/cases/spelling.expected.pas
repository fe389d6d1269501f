Begin
  WriteLn(counter);
  WriteLn(counter);
  counter := Integer(x);
  if x then
  Begin
  end;
  myVar := myVar + myVar;
  &Begin := 1;
  &BEGIN := 2;
end.
