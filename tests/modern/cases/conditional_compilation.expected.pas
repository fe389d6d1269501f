procedure P;
begin
  {$IFDEF FPC}
  if a then
  begin
  {$ELSE}
  if b then
  begin
    {$ENDIF}
    x := 1;
  end;
  {$IF DEFINED(UNIX)}
  y := 1;
  {$ELSEIF DEFINED(WINDOWS)}
  y := 2;
  {$IFEND}
  {$IFNDEF X} z := 1; {$ENDIF}
  {$IFOPT R+} w := 1; {$ENDIF}
end;
begin
end.
