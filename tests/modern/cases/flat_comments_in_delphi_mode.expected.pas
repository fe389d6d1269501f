{$mode delphi}
program Flat;
{ one { two }
begin
  x := 1;
end.
