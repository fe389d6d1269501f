program Nested;
procedure Outer(a: Integer);
const
  K = 2;
var
  x: Integer;
  procedure Inner;
  var
    y: Integer;
    function Deepest: Integer;
    begin
      Result := 1;
    end;
  begin
    y := Deepest;
  end;
begin
  Inner;
end;
begin
  Outer(1);
end.
