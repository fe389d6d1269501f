begin
repeat x := x + 1; repeat y until y > 2 until x > 10;
repeat until True;
end.
