PROGRAM Spelling;
VAR
  Counter: INTEGER;
BEGIN
  COUNTER := SIZEOF(counter);
  WRITELN('WRITELN keeps its case here'); { and writeln here }
  writeLN(Counter);
  readln
END.
