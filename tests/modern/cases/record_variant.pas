type
TRec = packed record
a, b: Integer;
case Kind: Byte of
0: (x: Real);
1: (y, z: Char; case Boolean of True: (p: Pointer));
end;
TOuter = record inner: record v: Integer; end; end;
var r: record a: Integer end;
begin end.
