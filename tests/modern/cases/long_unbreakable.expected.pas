begin
  Text :=
    'A string literal that is much longer than sixty characters and cannot be cut';
  x := 1; // a trailing comment that is long enough to go past sixty characters
end.
