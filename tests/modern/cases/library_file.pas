library Calc;
function Add(a, b: Integer): Integer; cdecl;
begin Result := a + b; end;
exports Add name 'add', Add index 2;
begin
end.
