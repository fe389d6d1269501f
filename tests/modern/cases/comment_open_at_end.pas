program p;
begin
x := 1;
{ never closed { nested }
  

