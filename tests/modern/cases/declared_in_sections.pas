program p;
type tkind = Integer; tcount = type Integer;
const value = 1; typed: tkind = 2;
resourcestring name = 'name';
var count, item: tcount; myName: Integer;
threadvar key: TKIND;
label done, 10;
begin
COUNT := VALUE + ITEM + TYPED; KEY := 0; writeln(NAME);
goto DONE; MYNAME := 1;
DONE: ;
end.
