begin
  x := 1;{ first
  second }
  y := 2;
  s := 'open
string'
  + 'more';
  (* star
     comment *)
  z := 4;
  {(*}
  w := 5;
  s := 'it''s {not} a comment';
end.
