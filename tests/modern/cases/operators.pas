unit Ops;
interface
type
TVec = record
x, y: Real;
class operator Add(const a, b: TVec): TVec;
end;
operator + (const a, b: TVec) r: TVec;
implementation
operator + (const a, b: TVec) r: TVec;
begin r.x := a.x + b.x; end;
class operator TVec.Add(const a, b: TVec): TVec;
begin Result.x := a.x + b.x; end;
end.
