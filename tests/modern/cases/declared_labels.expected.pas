label done, again;
begin
  again: x;
  if x then goto Done else goto Again;
  case x of
    Count: ;
  end;
  done:
end.
