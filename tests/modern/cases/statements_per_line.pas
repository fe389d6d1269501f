begin
x := 1; y := 2; z := 3; // note   
a := 1; { stays } b := 2;
end.
