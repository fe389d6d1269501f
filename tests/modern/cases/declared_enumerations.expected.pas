type
  tkind = (red, green = 5, blue := 7);
  tkinds = set of (key, item);
  trec = record
    value: (done, name);
  end;
var
  count: (one, two);
begin
  Count := One;
  writeln(Red, Green, Blue, Ord(Two), Key in [Item]);
end.
