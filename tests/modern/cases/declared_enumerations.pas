type
tkind = (red, green = 5, blue := 7);
tkinds = set of (key, item);
trec = record value: (done, name); end;
var count: (one, two);
begin
COUNT := ONE; writeln(RED, GREEN, BLUE, Ord(TWO), KEY in [ITEM]);
end.
