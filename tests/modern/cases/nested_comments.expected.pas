{$mode objfpc}
program Nested;
{ outer { inner } still comment: begin }
begin
  x := 1; { a { b } c }
end.
