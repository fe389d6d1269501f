type
trec = record
count, value: Integer;
case kind: Byte of
0: (item: Integer);
1: (key: Char; case Boolean of True: (name: Pointer));
end;
tobj = object count: Integer; end;
tcls = class
private
value: Integer;
class var count: Integer;
public
const key = 1;
type tkind = (red, green);
end;
var r: trec;
begin
R.COUNT := R.VALUE + R.KIND + R.ITEM + Ord(R.KEY) + TCLS.KEY;
end.
