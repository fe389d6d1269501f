unit myunit.parts;
interface
uses sysutils;
var
  count: Integer;
implementation
initialization
  MyUnit.Parts.Count := 1;
  SysUtils.Beep;
end.
