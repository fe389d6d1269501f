unit Limits;
interface
const Max = 10;
implementation
uses Crt;
var
Count: Integer;
end.
