program p;
type
  tkind = Integer;
  tcount = type Integer;
const
  value = 1;
  typed: TKind = 2;
resourcestring
  name = 'name';
var
  count, item: TCount;
  myName: Integer;
threadvar
  key: TKind;
label done, 10;
begin
  Count := Value + Item + Typed;
  Key := 0;
  writeln(Name);
  goto Done;
  myName := 1;
  DONE: ;
end.
