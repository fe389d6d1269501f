unit myunit.parts;
interface
uses sysutils;
var count: Integer;
implementation
initialization
MYUNIT.PARTS.COUNT := 1; SYSUTILS.Beep;
end.
