label done, again;
begin
again: x;
if x then goto DONE else goto AGAIN;
case x of
count: ;
end;
done:
end.
