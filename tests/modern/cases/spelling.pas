BEGIN
writeln(counter); WRITELN(COUNTER); Counter := integer(x);
IF x THEN begin END;
myVar := MYVAR + MyVar; &Begin := 1; &BEGIN := 2;
End.
