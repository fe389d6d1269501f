library L;
procedure p;
begin
end;
exports p;
end.
