type
tcls = class
private
fvalue: Integer;
function getitem(key: Integer; const name: string): Integer;
published
property value: Integer read FVALUE write FVALUE;
property item[key: Integer; const name: string]: Integer read GETITEM;
class property count: Integer read FVALUE;
end;
begin
end.
