begin
  // before a statement
  x := 1; // after a statement
  { a brace comment
    that spans lines }
  if a then
    // before the else branch's if
    y := 2
  // before the else
  else
    z := 3;
  // before the end
end.
