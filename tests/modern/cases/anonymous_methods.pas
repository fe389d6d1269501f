begin
List.Sort(function(const A, B: Integer): Integer
begin Result := A - B; end);
P := procedure begin Writeln('hi'); end;
end.
