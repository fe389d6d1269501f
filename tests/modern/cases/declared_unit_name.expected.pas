unit myunit.parts;
interface
var
  count: Integer;
implementation
initialization
  MyUnit.Parts.Count := 1;
end.
