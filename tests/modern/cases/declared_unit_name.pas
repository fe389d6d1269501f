unit myunit.parts;
interface
var count: Integer;
implementation
initialization
MYUNIT.PARTS.COUNT := 1;
end.
