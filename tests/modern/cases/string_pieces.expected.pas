const
  Guid =
    '{'#0'7'#0'F'#0'C'#0'2'#0'8'#0'9'#0'4'#0'0'#0'-'#0'9'#0'D'#0'3'#0'1'#0'-'#0;
  Crlf = #13#10;
  Tab = #9;
  Mixed = 'a'#9'b' + 'c';
  Html = '<a>'^M^J + 'x';
  Page =
    '<html><head><title>canonicalform01</title></head><body></body></html>'^m^j'x';
begin
end.
