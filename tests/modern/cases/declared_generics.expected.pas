{$mode delphi}
type
  tlist<t, item: class> = class
    value: T;
  end;
  tpair<t>=class
  end;
function first<t>(const value: T): T;
begin
  First := Value;
end;
begin
end.
