unit Parts;
interface
uses Classes;
var Shared: Integer;
procedure Go;
implementation
uses SysUtils;
procedure Go;
begin Shared := 1; end;
initialization
Shared := 0;
Go;
finalization
Shared := -1;
end.
