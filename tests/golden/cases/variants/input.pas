program Variants;
type
T = record
a: integer;
case k: byte of
1: (x: integer);
end;
V = integer;
Shape = packed record
kind: byte;
case round: boolean of
true: (radius: integer);
false: (case square: boolean of
true: (side: integer);
false: (w, h: integer));
end;
Item = record
case tag: byte of
1: (n: integer);
2: (r: record x, y: integer end);
3: (q: record
case b: boolean of
true: (z: integer);
end);
4: (s: string);
end;
var
sample: T;
begin
case sample.k of
1: sample.x := 0;
end;
repeat sample.a := 1 until true;
end.
